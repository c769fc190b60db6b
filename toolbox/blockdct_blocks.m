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
%   DCT takes as it is; channel c is S(:,:,:,c).
%
%   Subtract 128 before DCT for a codec's level shift; do it on the double stack, as
%   a uint8 image would saturate at 0 (uint8(100) - 128 is 0).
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
  if ~(isnumeric(img) || islogical(img)) || ~isreal(img) || issparse(img) || ndims(img) > 3 || isempty(img)
    error('blockdct:badImage', ...
          'blockdct_blocks: IMG must be a non-empty real H-by-W or H-by-W-by-C numeric or logical array');
  end
  [h, w, c] = size(img);
  rows = [1:h, repmat(h, 1, mod(-h, 8))];
  cols = [1:w, repmat(w, 1, mod(-w, 8))];
  padded = double(img(rows, cols, :));
  H = numel(rows) / 8;
  W = numel(cols) / 8;
  S = reshape(permute(reshape(padded, 8, H, 8, W, c), [1 3 2 4 5]), 8, 8, H * W, c);
end

%!test
%! img = reshape(1:16 * 24, 16, 24);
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
%!error <non-empty real> blockdct_blocks(zeros(0, 8))
%!error <non-empty real> blockdct_blocks(ones(8, 8, 2, 2))
%!error <non-empty real> blockdct_blocks(complex(ones(8), 1))
%!error <non-empty real> blockdct_blocks('abc')
%!error <call as> blockdct_blocks()
