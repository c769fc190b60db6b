% The colour page's Octave examples run as they stand, each in a fresh scope, without an
% error or a warning; the hints' conversions are the image package's; and a colour image
% makes the round trip through every channel with its own table. BLOCKDCT_COLOUR_PAGE
% names the page.
1;

function ok = runExample(code)
  lastwarn('');
  try
    evalc(code);
    ok = isempty(lastwarn());
  catch err
    printf('%s\n', err.message);
    ok = false;
  end
end

text = fileread(getenv('BLOCKDCT_COLOUR_PAGE'));
examples = regexp(text, '```octave\n(.*?)```', 'tokens');
check(numel(examples) >= 3, sprintf('the page has %d Octave examples', numel(examples)));
for k = 1:numel(examples)
  check(runExample(examples{k}{1}), sprintf('the page''s Octave example %d runs', k));
end

% The conversions that the hints give are the image package's im2uint8, which the
% plug-ins' refusal names.
pkg('load', 'image');
state = rand('state');
rand('state', 5);
u = [rand(1, 5000), (0:255) / 255, ((0:254) + 0.5) / 255];
rand('state', state);
check(isequal(im2uint8(u), uint8(255 * u)), 'im2uint8 of an image of 0..1 is uint8(255 * IMG)');
check(isequal(im2uint8(single(u)), uint8(255 * single(u))), 'and of a single one');
every = uint16(0:65535);
check(isequal(im2uint8(every), uint8(double(every) / 257)), 'im2uint8 of every uint16 is uint8(double(IMG) / 257)');
check(isequal(im2uint8(uint8(0:255)), uint8(0:255)), 'im2uint8 keeps a uint8 image');

% A table per channel: each channel's coefficients are those of its own table, and the
% colour conversion keeps grey.
grey = uint8(repmat(reshape(0:255, 16, 16), [1 1 3]));
ycc = blockdct_rgb2ycbcr(grey);
check(isequal(ycc(:, :, 1), grey(:, :, 1)) && all(all(ycc(:, :, 2:3) == 128)), 'grey is Y alone');
check(isequal(blockdct_ycbcr2rgb(ycc), grey), 'and comes back as it was');
Q = cat(3, blockdct_table(50), blockdct_table(50, 'chroma'), blockdct_table(20, 'chroma'));
S = blockdct_blocks(blockdct_rgb2ycbcr(uint8(mod(reshape(1:40 * 24 * 3, 40, 24, 3) * 7, 256))));
C = blockdct_quantise(DCT(S - 128), Q);
same = true;
for k = 1:3
  same = same && isequal(C(:, :, :, k), blockdct_quantise(DCT(S(:, :, :, k) - 128), Q(:, :, k)));
end
check(same, 'blockdct_quantise with a table per channel quantises each channel with its own');
check();
