function S = blockdct_blocks(img)
%BLOCKDCT_BLOCKS  An image as a stack of 8-by-8 blocks, ready for DCT.
%
%   S = BLOCKDCT_BLOCKS(IMG) cuts the H-by-W image IMG into 8-by-8 blocks and returns
%   them as an 8-by-8-by-N double stack, N = ceil(H/8) * ceil(W/8). IMG is converted
%   to double first (a uint8 image keeps its values 0..255), then padded to a multiple
%   of 8 by repeating its last row and its last column. The blocks go down the block
%   grid's columns first, the order of im2col(IMG, [8 8], 'distinct'): S(:,:,k) is
%   the block in block row mod(k-1, ceil(H/8)) + 1, block column
%   floor((k-1) / ceil(H/8)) + 1.
%
%   An H-by-W-by-C image (an RGB image, say) gives an 8-by-8-by-N-by-C stack, which
%   DCT takes as it is; channel c is S(:,:,:,c). An image with no rows or no columns
%   gives a stack of no blocks, 8-by-8-by-0 (8-by-8-by-0-by-C), as BLOCKDCT_ENCODE does,
%   and BLOCKDCT_IMAGE takes it back.
%
%   Subtract 128 before DCT for a codec's level shift; do it on the double stack, as
%   a uint8 image would saturate at 0 (uint8(100) - 128 is 0).
%
%   IMG holds 8-bit samples, 0..255, as IDCT returns them: a uint8 image, or any
%   other numeric image whose values lie in 0..255. Images that cannot be such
%   samples as they stand are not passed on silently:
%     - an integer image of another class with values outside 0..255 is an error
%       (blockdct:not8BitImage): convert it first, with im2uint8(IMG) (in Octave, after
%       pkg load image) for a full-range unsigned image, such as uint16, or
%       uint8(double(IMG) + 128) for samples shifted to -128..127, such as int8; a
%       plane of quantised coefficients (int16, each 8-by-8 tile one block) is no
%       image: BLOCKDCT_FROM_PLANE gives its blocks, for BLOCKDCT_DECODE;
%     - a floating image with a NaN or an infinite value is an error
%       (blockdct:nonFiniteImage), since no 8-bit sample is either;
%     - a floating image whose values all lie in 0..1, with fractions (as im2double
%       gives), is scaled by 255 only if you do it: it gets a warning
%       (blockdct:unitRangeImage), since DCT would truncate every value to 0 or 1;
%       convert it as for BLOCKDCT_ENCODE, with im2uint8(IMG), which is
%       uint8(255 * IMG);
%     - a floating image with values below 0 or above 255 gets a warning
%       (blockdct:outOfRangeImage), since IDCT returns samples limited to 0..255;
%     - a floating image in 0..255 with fractions (a computed luma, say) gets a warning
%       (blockdct:fractionalImage), since DCT truncates each value toward zero: round
%       it first, with uint8(IMG);
%     - an image whose only values are 0 and 1, a logical image (imread reads a 1-bit
%       PNG as one) or a numeric one, gets a warning (blockdct:binaryImage), since
%       DCT takes it as the samples 0 and 1, near black: for a black and white
%       image, convert it first, with 255 * uint8(IMG) (im2uint8(IMG) too, for a
%       logical one);
%     - an image that looks channels-first, C-by-H-by-W with C of 1 to 4 and more than 4
%       columns, as a Python array can arrive, gets a warning (blockdct:channelsFirst):
%       it is taken as C rows by H columns of W channels; pass permute(IMG, [2 3 1]).
%   The conversions give the numbers of the Python package's hints, bit for bit.
%   warning('off', ID) silences a warning where such values are meant.
%
%   Example
%     img = uint8(reshape(0:255, 16, 16));
%     S = blockdct_blocks(img);        % 8x8x4
%     Y = DCT(S - 128);                % every block's coefficients
%     isequal(blockdct_image(S, size(img)), double(img))
%
%   See also BLOCKDCT_IMAGE, DCT, BLOCKDCT_QUANTISE.

  if nargin ~= 1
    error('blockdct:usage', 'blockdct_blocks: call as S = blockdct_blocks(IMG)');
  end
  if ischar(img)
    error('blockdct:badImage', ['blockdct_blocks: IMG is the text ''%s'', not an image; to cut the ' ...
          'picture of a file, read it first: blockdct_blocks(imread(FILE))'], img(1, :));
  end
  if ~(isnumeric(img) || islogical(img)) || ~isreal(img) || issparse(img) || ndims(img) > 3
    error('blockdct:badImage', ...
          'blockdct_blocks: IMG must be a real H-by-W or H-by-W-by-C numeric or logical array');
  end
  checkSamples(img);
  [h, w, c] = size(img);
  rows = [1:h, repmat(h, 1, mod(-h, 8))];
  cols = [1:w, repmat(w, 1, mod(-w, 8))];
  padded = double(img(rows, cols, :));
  H = numel(rows) / 8;
  W = numel(cols) / 8;
  S = reshape(permute(reshape(padded, 8, H, 8, W, c), [1 3 2 4 5]), 8, 8, H * W, c);
end

% Refuses, or warns about, an image whose values cannot be 8-bit samples as they stand.
function checkSamples(img)
  if ndims(img) == 3 && size(img, 1) <= 4 && size(img, 3) > 4
    warning('blockdct:channelsFirst', ['blockdct_blocks: IMG of %d-by-%d-by-%d looks channels-first, ' ...
            'and is taken as an image of %d rows and %d channels; images are H-by-W-by-C: pass ' ...
            'permute(IMG, [2 3 1])'], size(img), size(img, 1), size(img, 3));
  end
  values = img(:);
  if any(values == 1) && all(values == 0 | values == 1)
    warning('blockdct:binaryImage', ['blockdct_blocks: IMG is %s with only the values 0 and 1, ' ...
            'which DCT takes as the samples 0 and 1, near black; if it is a black and white image, ' ...
            'convert it first: 255 * uint8(IMG)'], class(img));
    return;
  end
  if islogical(img) || isa(img, 'uint8')
    return;
  end
  if isinteger(img)
    low = min(values);
    high = max(values);
    if low < 0 || high > 255
      if intmin(class(img)) < 0
        hint = ['uint8(double(IMG) + 128) for samples shifted to -128..127, or ' ...
                'blockdct_from_plane(IMG) for a plane of quantised coefficients, to decode'];
      else
        hint = 'im2uint8(IMG) for a full-range image (in Octave after pkg load image)';
      end
      error('blockdct:not8BitImage', ['blockdct_blocks: IMG is %s with values from %d to %d, ' ...
            'not 8-bit samples 0..255; convert it first: %s'], class(img), low, high, hint);
    end
    return;
  end
  bad = find(~isfinite(values), 1);
  if ~isempty(bad)
    [r, c, k] = ind2sub(size(img), bad);
    error('blockdct:nonFiniteImage', ['blockdct_blocks: IMG has a value that is not finite, %g at ' ...
          '(%d,%d,%d), which no 8-bit sample is; replace such values first'], values(bad), r, c, k);
  end
  low = min(values);
  high = max(values);
  fractions = any(values ~= fix(values));
  if low >= 0 && high <= 1 && fractions
    warning('blockdct:unitRangeImage', ['blockdct_blocks: IMG is %s with all its values in 0..1, ' ...
            'which DCT truncates to 0 or 1; if it is an image of 0..1 (im2double), ' ...
            'convert it first: im2uint8(IMG), which is uint8(255 * IMG)'], class(img));
  elseif low < 0 || high > 255
    warning('blockdct:outOfRangeImage', ['blockdct_blocks: IMG has values from %g to %g, ' ...
            'outside the 8-bit samples 0..255 that IDCT returns'], low, high);
  elseif fractions
    warning('blockdct:fractionalImage', ['blockdct_blocks: IMG is %s with fractions, which DCT ' ...
            'truncates toward zero; round it first: uint8(IMG)'], class(img));
  end
end

%!demo
%! % A 20-by-30 image: 3 block rows, 4 block columns, 12 blocks, the edges repeated.
%! img = uint8(mod((1:20)' * (1:30), 256));
%! S = blockdct_blocks(img);
%! size(S)
%! % Block 2 is the second block row of the first block column.
%! isequal(S(:, :, 2), double(img(9:16, 1:8)))
%! % The last block row holds rows 17..20, then row 20 four times.
%! isequal(S(5:8, 1, 3), repmat(double(img(20, 1)), 4, 1))
%!test
%! img = reshape(1:16 * 24, 16, 24) / 2;
%! S = blockdct_blocks(img);
%! assert(size(S), [8 8 6]);
%! assert(S(:, :, 1), img(1:8, 1:8));
%! assert(S(:, :, 2), img(9:16, 1:8));
%! assert(S(:, :, 3), img(1:8, 9:16));
%!test
%! img = magic(10);
%! S = blockdct_blocks(img);
%! assert(size(S), [8 8 4]);
%! assert(S(:, :, 4)(1:2, 1:2), img(9:10, 9:10));
%! assert(S(:, :, 4)(3:8, 1), repmat(img(10, 9), 6, 1));
%! assert(S(:, :, 4)(:, 8), S(:, :, 4)(:, 2));
%!test
%! rgb = uint8(reshape(0:3 * 17 * 9 - 1, 17, 9, 3));
%! S = blockdct_blocks(rgb);
%! assert(class(S), 'double');
%! assert(size(S), [8 8 6 3]);
%! assert(S(:, :, 2, 3), double(rgb(9:16, 1:8, 3)));
%! assert(size(DCT(S)), [8 8 6 3]);
%!test
%! % Images whose values are 8-bit samples, in any class, pass without a warning.
%! lastwarn('');
%! for img = {uint8(magic(8)), magic(15), int16(magic(15)), single(0:255), false(9), [0 2; 1 0], uint8([0 1 255]), ...
%!            round(255 * rand(9)), uint8(zeros(3, 4, 3)), zeros(5, 9, 9), int16([0 255]), uint16([0 255]), [0 255], ...
%!            zeros(5, 20, 30), zeros(4, 20, 4), zeros(20, 30, 3)}
%!   blockdct_blocks(img{1});
%! end
%! assert(lastwarn(), '');
%!warning <im2uint8\(IMG\), which is uint8\(255 \* IMG\)> blockdct_blocks(rand(9, 10));
%!warning <blockdct_blocks: IMG has values from -3 to 300> blockdct_blocks([-3 300; 0 0]);
%!error <IMG is uint16 with values from 0 to 65535.*im2uint8> blockdct_blocks(uint16([0 65535]))
%!error <IMG is int8 with values from -128 to 127, not 8-bit samples 0..255; convert it first: uint8\(double\(IMG\) \+ 128\) for samples shifted> blockdct_blocks(int8([-128 127]))
%!error <IMG is int16 with values from 0 to 256> blockdct_blocks(int16([0 256]))
%!error <or blockdct_from_plane\(IMG\) for a plane of quantised coefficients> blockdct_blocks(int16([-40 3]))
%!error id=blockdct:not8BitImage blockdct_blocks(uint16(1000))
%!warning id=blockdct:unitRangeImage blockdct_blocks(single([0.5 1]));
%!warning id=blockdct:outOfRangeImage blockdct_blocks(-1);
%!warning id=blockdct:fractionalImage blockdct_blocks([0.5 2]);
%!warning <IMG is single with fractions, which DCT truncates toward zero; round it first: uint8\(IMG\)> blockdct_blocks(single(100.25));
%!warning id=blockdct:channelsFirst blockdct_blocks(zeros(3, 20, 30));
%!warning id=blockdct:channelsFirst blockdct_blocks(uint8(zeros(4, 20, 5)));
%!warning id=blockdct:channelsFirst blockdct_blocks(2 * ones(1, 6, 7));
%!warning id=blockdct:unitRangeImage blockdct_blocks([0 0.5]);
%!warning <permute\(IMG, \[2 3 1\]\)> blockdct_blocks(uint8(zeros(3, 20, 30)));
%!error id=blockdct:nonFiniteImage blockdct_blocks(Inf);
%!error <not finite, NaN at \(2,1,1\)> blockdct_blocks([1; NaN]);
%!error <not finite, -Inf> blockdct_blocks(single([1 -Inf]));
%!test
%! warning('off', 'blockdct:unitRangeImage', 'local');
%! lastwarn('');
%! blockdct_blocks(rand(8));
%! assert(lastwarn(), '');
%!test
%! % Images of no samples give stacks of no blocks, and come back.
%! for sz = {[0 5], [5 0], [0 0], [0 17 3], [9 0 2]}
%!   img = zeros(sz{1}, 'uint8');
%!   S = blockdct_blocks(img);
%!   shape = [size(S, 1), size(S, 2), size(S, 3), size(S, 4)];
%!   assert(isequal(shape, [8 8 0 size(img, 3)]), 'blocks of %s', mat2str(sz{1}));
%!   assert(isequal(size(S), size(blockdct_encode(img, ones(8)))), 'encode of %s', mat2str(sz{1}));
%!   assert(isequal(size(blockdct_image(S, size(img))), size(img)), 'image of %s', mat2str(sz{1}));
%! end
%!test
%! % Black and white images, logical or of the numbers 0 and 1 in any class, are warned of.
%! for img = {true(9), [true false], [0 1; 1 0], uint8([0 1 1]), single(ones(8)), int16(eye(9)), ...
%!            logical(eye(8, 8, 'uint8')), repmat(uint8(eye(10)), [1 1 3])}
%!   warning('error', 'blockdct:binaryImage', 'local');
%!   id = '';
%!   try
%!     blockdct_blocks(img{1});
%!   catch err
%!     id = err.identifier;
%!   end
%!   assert(strcmp(id, 'blockdct:binaryImage'), 'a %s image', class(img{1}));
%! end
%!warning <IMG is logical with only the values 0 and 1, which DCT takes as the samples 0 and 1, near black; if it is a black and white image, convert it first: 255 \* uint8\(IMG\)> blockdct_blocks(true(3));
%!warning <IMG is uint8 with only the values 0 and 1> blockdct_blocks(uint8([0 1]));
%!test
%! % The conversion that the warning gives makes white of 1, for logical and numeric images.
%! for img = {logical([1 0; 0 1]), uint8([1 0; 0 1]), [1 0; 0 1]}
%!   assert(255 * uint8(img{1}), uint8([255 0; 0 255]));
%! end
%!error <real H-by-W> blockdct_blocks(ones(8, 8, 2, 2))
%!error <real H-by-W> blockdct_blocks(complex(ones(8), 1))
%!error <IMG is the text 'photo.png', not an image; to cut the picture of a file, read it first: blockdct_blocks\(imread\(FILE\)\)> blockdct_blocks('photo.png')
%!error <real H-by-W> blockdct_blocks({uint8(1)})
%!error <real H-by-W> blockdct_blocks(struct('img', 1))
%!error <real H-by-W> blockdct_blocks(sparse(ones(8)))
%!error id=blockdct:badImage blockdct_blocks(@sin)
%!error <call as> blockdct_blocks()
