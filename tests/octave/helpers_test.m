% The toolbox helpers' own %!test and %!error blocks, and the round trip they make with
% the plug-ins. Run with the plug-ins and the toolbox on the path.
helpers = {'blockdct_blocks', 'blockdct_image', 'blockdct_table', 'blockdct_quantise', 'blockdct_zigzag', ...
           'blockdct_rgb2ycbcr', 'blockdct_ycbcr2rgb', 'blockdct_from_plane', 'blockdct_to_plane'};
for k = 1:numel(helpers)
  [passed, total] = test(helpers{k}, 'quiet', stdout);
  check(total > 0 && passed == total, sprintf('%s: %d of %d blocks pass', helpers{k}, passed, total));
end

% An odd-sized colour image: blocks, the codec round trip per channel, and back.
state = rand('state');
rand('state', 11);
rgb = uint8(255 * rand(37, 29, 3));
rand('state', state);
S = blockdct_blocks(rgb);
check(isequal(size(S), [8 8 20 3]), 'an RGB image of 37 x 29 gives 8x8x20x3');
Q = blockdct_table(90);
R = IDCT(blockdct_quantise(DCT(S - 128), Q), Q);
back = blockdct_image(R, size(rgb));
check(isequal(size(back), size(rgb)), 'the round trip keeps the size');
check(isequal(blockdct_image(S, size(rgb)), double(rgb)), 'blocks and back is the identity');
% Each block of the stack is what the same block cut by hand gives.
blk = double(rgb(33:37, 25:29, 2));
blk = blk([1:5, 5 5 5], [1:5, 5 5 5]);
check(isequal(S(:, :, 20, 2), blk), 'the last block is padded by repeating the edge');
% Each helper's demonstrations run as demo NAME K runs them, without an error or a warning.
for k = 1:numel(helpers)
  [~, idx] = test(helpers{k}, 'grabdemo');
  check(numel(idx) > 1, sprintf('%s has a demonstration', helpers{k}));
  for d = 1:numel(idx) - 1
    lastwarn('');
    text = evalc(sprintf('demo(''%s'', %d)', helpers{k}, d));
    check(isempty(strfind(text, 'failed')) && isempty(lastwarn()), sprintf('demo %s %d runs', helpers{k}, d));
  end
end
check();
