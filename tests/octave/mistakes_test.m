% A newcomer's mistakes with the plug-ins and the helpers, one case a row, each with what
% meets it:
%   refused     an error whose message holds the text (and, where an identifier is
%               given, with that identifier);
%   warned      a warning of that identifier whose message holds the text;
%   documented  the call goes through, and the help (or page) named holds the text;
%   taken       the call does what was meant: it returns true.
% The plug-ins' sentences are theirs, word for word; the helpers' name the fix. Run with
% the plug-ins and the toolbox on the path.
1;

% The text of a help or page, its white space as single spaces.
function text = flat(source)
  if any(source == '/')
    text = fileread(fullfile(fileparts(fileparts(which('blockdct_blocks'))), source));
  else
    text = get_help_text(source);
  end
  text = regexprep(text, '\s+', ' ');
end

img = uint8(mod((1:20)' * (1:30), 256));     % 20 x 30: 3 by 4 blocks
rgb = cat(3, img, 255 - img, img / 2);
S = blockdct_blocks(img);
Y = DCT(S - 128);
Q = blockdct_table(75);
C = blockdct_quantise(Y, Q);
coded = blockdct_encode(img, Q);
A = double(img(1:8, 1:8));
blk8 = img(1:8, 1:8);
ycc = blockdct_rgb2ycbcr(rgb);
[P, SIZES] = blockdct_encode(ycc, Q, '4:2:0');   % Y 20 x 30 (12 blocks), Cb and Cr 10 x 15 (4)

table = {
  % mistake, call, outcome, identifier or help/page, text
  'an RGB picture from imread straight to DCT', @() DCT(rgb), ...
      'refused', '', 'DCT: Input argument must be an 8 by 8 array.'
  'DCT of a whole grey image, not of its blocks', @() DCT(double(img) - 128), ...
      'refused', '', 'DCT: Input argument must be an 8 by 8 array.'
  'and where the blocks come from', @() DCT(A - 128), ...
      'documented', 'DCT', 'A whole image: blockdct_blocks gives the stack, blockdct_image the image.'
  'IDCT without the table', @() IDCT(C), ...
      'refused', '', 'IDCT: Two input arguments allowed.'
  'IDCT with the quality for the table', @() IDCT(C, 75), ...
      'refused', '', 'IDCT: Quantisation table must have at least 64 values.'
  'blockdct_encode with the quality for the table', @() blockdct_encode(img, 75), ...
      'refused', '', 'blockdct_encode: Quantisation table must be an 8 by 8 array.'
  'blockdct_encode of a file name', @() blockdct_encode('photo.png', Q), ...
      'refused', '', 'blockdct_encode: Image must be of class uint8'
  'blockdct_decode without the image size', @() blockdct_decode(coded, Q), ...
      'refused', '', 'blockdct_decode: Three input arguments allowed, or four with the subsampling'
  'a cell of blocks to DCT', @() DCT({A}), ...
      'refused', '', 'DCT: Input argument must be an 8 by 8 array.'
  'a struct to DCT', @() DCT(struct('block', A)), ...
      'refused', '', 'DCT: Input argument must be an 8 by 8 array.'
  'a char block to DCT', @() DCT(char(65 * ones(8))), ...
      'refused', '', 'DCT: Input argument must be a real, full numeric array.'
  'an 8x8x3 RGB block to DCT: a stack of its three channels', ...
      @() isequal(DCT(double(rgb(1:8, 1:8, :))), cat(3, DCT(double(rgb(1:8, 1:8, 1))), ...
                  DCT(double(rgb(1:8, 1:8, 2))), DCT(double(rgb(1:8, 1:8, 3))))), 'taken', '', ''
  'int16 coefficients to IDCT', @() isequal(IDCT(int16(C), Q), IDCT(C, Q)), 'taken', '', ''
  'the level shift on a uint8 block, which saturates', @() DCT(blk8 - 128), ...
      'documented', 'DCT', 'On a uint8 block, A - 128 saturates at 0 before DCT sees it.'
  'a file name to blockdct_blocks', @() blockdct_blocks('photo.png'), ...
      'refused', 'blockdct:badImage', 'read it first: blockdct_blocks(imread(FILE))'
  'an im2double picture, 0..1, to blockdct_blocks', @() blockdct_blocks(double(img) / 255), ...
      'warned', 'blockdct:unitRangeImage', 'im2uint8(IMG), which is uint8(255 * IMG)'
  'a uint16 picture to blockdct_blocks', @() blockdct_blocks(uint16(img) * 257), ...
      'refused', 'blockdct:not8BitImage', 'im2uint8(IMG) for a full-range image'
  'an int16 image of 0..255 to blockdct_blocks', @() isequal(blockdct_blocks(int16(img)), S), 'taken', '', ''
  'a block size to blockdct_blocks', @() blockdct_blocks(img, 8), ...
      'refused', 'Octave:invalid-fun-call', 'called with too many inputs'
  'forgetting the level shift before DCT', @() blockdct_quantise(DCT(S), Q), ...
      'warned', 'blockdct:levelShift', 'shift the samples once before DCT: DCT(S - 128)'
  'shifting twice', @() blockdct_quantise(DCT(S - 256), Q), ...
      'warned', 'blockdct:levelShift', 'which 8-bit samples shifted by -128 cannot give'
  'quantising by Q alone, without the 8', @() round(Y ./ Q), ...
      'documented', 'blockdct_quantise', 'Quantising by Q alone, without the 8, gives coefficients 8 times too large.'
  'blockdct_quantise with the quality for the table', @() blockdct_quantise(Y, 75), ...
      'refused', 'blockdct:badTable', 'pass blockdct_table(QUALITY)'
  'a table typed as 64 values row by row', @() blockdct_quantise(Y, reshape(Q', 1, 64)), ...
      'refused', 'blockdct:badTable', 'pass reshape(q, 8, 8)'''
  'the table transposed', @() blockdct_quantise(Y, Q'), ...
      'documented', 'blockdct_quantise', 'in the orientation of a coefficient block (Q(1,1) for the DC term)'
  'the arguments of blockdct_quantise swapped', @() blockdct_quantise(Q, Y), ...
      'refused', 'blockdct:badTable', 'Q has a table for each of 12 channels'
  'the blocks as im2col columns, 64-by-N, to blockdct_quantise', @() blockdct_quantise(reshape(Y, 64, []), Q), ...
      'refused', 'blockdct:badCoefficients', 'pass reshape(Y, 8, 8, [])'
  'blockdct_table(0)', @() blockdct_table(0), ...
      'refused', 'blockdct:badQuality', 'QUALITY must be a whole number from 1 to 100'
  'blockdct_table(101)', @() blockdct_table(101), ...
      'refused', 'blockdct:badQuality', 'QUALITY must be a whole number from 1 to 100'
  'blockdct_table(75.5)', @() blockdct_table(75.5), ...
      'refused', 'blockdct:badQuality', 'QUALITY must be a whole number from 1 to 100'
  'blockdct_table(''chroma''), the kind alone', @() blockdct_table('chroma'), ...
      'refused', 'blockdct:badQuality', 'QUALITY comes first, then KIND: blockdct_table(QUALITY, ''chroma'')'
  'a kind spelt otherwise', @() blockdct_table(75, 'chrominance'), ...
      'refused', 'blockdct:badKind', 'KIND must be ''luma'' or ''chroma'''
  'blockdct_image without the size', @() blockdct_image(S), ...
      'refused', 'blockdct:usage', 'call as IMG = blockdct_image(S, SZ)'
  'blockdct_image with the size of another image', @() blockdct_image(S, size(img) + [8 0]), ...
      'refused', 'blockdct:badStack', 'S must be 8-by-8-by-16-by-1 for an image of 28 by 30 by 1'
  'blockdct_image with the size of the stack', @() blockdct_image(S, size(S)), ...
      'refused', 'blockdct:badSize', 'pass the size of the image that S was cut from, size(IMG)'
  'blockdct_image with the size as [W H]', @() blockdct_image(S, [30 20]), ...
      'documented', 'blockdct_image', '[W H] of the same number of blocks (16-by-24 for a 24-by-16 image, say) is taken'
  'blockdct_image of im2col columns, 64-by-N', @() blockdct_image(reshape(S, 64, []), size(img)), ...
      'refused', 'blockdct:badStack', 'pass reshape(S, 8, 8, [])'
  'blockdct_image of the decoded image', @() blockdct_image(blockdct_decode(coded, Q, size(img)), size(img)), ...
      'refused', 'blockdct:badStack', 'S must be 8-by-8-by-12-by-1'
  'blockdct_zigzag(C), to reorder a block', @() blockdct_zigzag(C(:, :, 1)), ...
      'refused', 'blockdct:usage', 'C(blockdct_zigzag()) gives the coefficients of the block C in zig-zag order'
  'blockdct_to_plane with the image''s own size', @() blockdct_to_plane(coded, size(img)), ...
      'refused', 'blockdct:badSize', 'the plane of the blocks of an image IMG is 8 * ceil(size(IMG) / 8)'
  'an image-sized plane to blockdct_from_plane', @() blockdct_from_plane(double(img)), ...
      'refused', 'blockdct:badPlane', 'not 20-by-30'
  'the image package''s rgb2ycbcr for the codec''s colour', @() blockdct_rgb2ycbcr(rgb), ...
      'documented', 'blockdct_rgb2ycbcr', 'It is not the image package''s rgb2ycbcr either'
  'blockdct_rgb2ycbcr of a double image', @() blockdct_rgb2ycbcr(double(rgb) / 255), ...
      'refused', 'blockdct:notUint8Image', 'convert an image of 0..1 with im2uint8(RGB)'
  'blockdct_ycbcr2rgb of a grey image', @() blockdct_ycbcr2rgb(img), ...
      'refused', 'blockdct:badImage', 'YCC must be an H-by-W-by-3 image, not 20-by-30'
  'the subsampling written 420', @() blockdct_encode(ycc, Q, '420'), ...
      'refused', 'blockdct:blockdct_encode:badSubsampling', 'Subsampling must be ''4:4:4'', ''4:2:2'' or ''4:2:0''.'
  'the subsampling as the number 420', @() blockdct_encode(ycc, Q, 420), ...
      'refused', 'blockdct:blockdct_encode:nargin', 'or three with the subsampling'
  '4:2:0 of a grey image', @() blockdct_encode(img, Q, '4:2:0'), ...
      'refused', 'blockdct:blockdct_encode:subsamplingChannels', 'is for images of 3 channels (Y, Cb, Cr)'
  '4:2:0 of an RGB image, not converted to YCbCr first', @() blockdct_encode(rgb, Q, '4:2:0'), ...
      'documented', 'blockdct_encode', 'an RGB image is subsampled as it is, without a word'
  '4:2:0 gives a cell of planes, not a stack', @() iscell(blockdct_encode(ycc, Q, '4:2:0')), 'taken', '', ''
  'a cell of two planes to blockdct_decode', @() blockdct_decode(P(1:2), Q, size(img), '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:planesNotCell', 'must be a 1 by 3 cell {Y, Cb, Cr} of int16 stacks'
  'a cell of double planes', @() blockdct_decode(cellfun(@double, P, 'UniformOutput', false), Q, size(img), '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:planesNotCell', 'must be a 1 by 3 cell {Y, Cb, Cr} of int16 stacks'
  'a struct of planes', @() blockdct_decode(struct('Y', P{1}, 'Cb', P{2}, 'Cr', P{3}), Q, size(img), '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:planesNotCell', 'must be a 1 by 3 cell {Y, Cb, Cr} of int16 stacks'
  'the planes in the wrong order', @() blockdct_decode(P([2 1 3]), Q, size(img), '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:planeStack', 'for its plane of [h w] (the SIZES of blockdct_encode)'
  'the size of a chroma plane for the image''s', @() blockdct_decode(P, Q, SIZES(2, :), '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:planeStack', 'and SZ the image''s [H W] or [H W 3]'
  'the subsampling forgotten on decode', @() blockdct_decode(P, Q, size(img)), ...
      'refused', 'blockdct:blockdct_decode:cellNeedsSubsampling', 'needs its subsampling, ''4:2:2'' or ''4:2:0'''
  'decoded at 4:2:2 what was coded at 4:2:0', @() blockdct_decode(P, Q, size(img), '4:2:2'), ...
      'refused', 'blockdct:blockdct_decode:planeStack', 'for its plane of [h w]'
  'a grey image''s size for the planes', @() blockdct_decode(P, Q, [size(img) 1], '4:2:0'), ...
      'refused', 'blockdct:blockdct_decode:subsamplingChannels', 'is for images of 3 channels'
  'blockdct_recompress with one table', @() blockdct_recompress(coded, Q, size(img)), ...
      'refused', 'blockdct:blockdct_recompress:nargin', 'Four input arguments allowed'
  'blockdct_recompress of double coefficients', @() blockdct_recompress(double(coded), Q, Q, size(img)), ...
      'refused', 'blockdct:blockdct_recompress:notInt16', 'Coefficients must be of class int16'
  'blockdct_recompress of planes without the subsampling', @() blockdct_recompress(P, Q, Q, size(img)), ...
      'refused', 'blockdct:blockdct_recompress:cellNeedsSubsampling', 'needs its subsampling'
  'requantising the coefficients alone for a recompression', @() round(double(coded) * 2), ...
      'documented', 'blockdct_recompress', 'It differs from requantising the coefficients alone'
};

for k = 1:size(table, 1)
  [what, f, outcome, where, text] = table{k, :};
  switch outcome
    case 'refused'
      try
        r = f(); %#ok<NASGU>
        ok = false;
        got = 'no error';
      catch err
        ok = !isempty(strfind(err.message, text)) && (isempty(where) || strcmp(err.identifier, where));
        got = sprintf('[%s] %s', err.identifier, err.message);
      end
    case 'warned'
      state = warning();
      warning('error', where);
      try
        r = f(); %#ok<NASGU>
        ok = false;
        got = 'no warning';
      catch err
        ok = strcmp(err.identifier, where) && !isempty(strfind(err.message, text));
        got = sprintf('[%s] %s', err.identifier, err.message);
      end
      warning(state);
    case 'documented'
      lastwarn('');
      r = f(); %#ok<NASGU>
      ok = isempty(lastwarn()) && !isempty(strfind(flat(where), text));
      got = sprintf('%s says so: %d', where, ok);
    case 'taken'
      lastwarn('');
      ok = f() && isempty(lastwarn());
      got = 'a different result';
  end
  if !ok
    outcome = [outcome ' expected, got ' got];
  end
  check(ok, sprintf('%s: %s', what, outcome));
end
check(size(table, 1) >= 30, sprintf('%d mistakes', size(table, 1)));
check();
