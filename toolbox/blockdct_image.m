function img = blockdct_image(S, sz)
%BLOCKDCT_IMAGE  An image from its stack of 8-by-8 blocks.
%
%   IMG = BLOCKDCT_IMAGE(S, SZ) is the inverse of BLOCKDCT_BLOCKS: it puts the blocks
%   of the 8-by-8-by-N stack S back in their places, down the block grid's columns
%   first, and crops the result to SZ = [H W], the image's own size. For an
%   8-by-8-by-N-by-C stack, SZ is [H W C] (or [H W], C being size(S, 4)). N must be
%   ceil(H/8) * ceil(W/8). IMG is double, as S is; uint8(IMG) gives an 8-bit image.
%
%   Example
%     img = uint8(mod((1:50)' * (1:70), 256));   % any 8-bit image, here 50 by 70
%     S = blockdct_blocks(img);
%     isequal(blockdct_image(S, size(img)), double(img))
%
%   See also BLOCKDCT_BLOCKS, IDCT.

  if nargin ~= 2
    error('blockdct:usage', 'blockdct_image: call as IMG = blockdct_image(S, SZ)');
  end
  if ~isnumeric(sz) || ~any(numel(sz) == [2 3]) || any(sz ~= round(sz)) || any(sz < 1)
    error('blockdct:badSize', 'blockdct_image: SZ must be [H W] or [H W C] of positive whole numbers');
  end
  h = sz(1);
  w = sz(2);
  c = size(S, 4);
  if numel(sz) == 3
    c = sz(3);
  end
  H = ceil(h / 8);
  W = ceil(w / 8);
  if ~(isnumeric(S) || islogical(S)) || size(S, 1) ~= 8 || size(S, 2) ~= 8 || ndims(S) > 4 ...
     || size(S, 3) ~= H * W || size(S, 4) ~= c
    error('blockdct:badStack', ...
          'blockdct_image: S must be 8-by-8-by-%d-by-%d for an image of %d by %d by %d', H * W, c, h, w, c);
  end
  img = reshape(permute(reshape(S, 8, 8, H, W, c), [1 3 2 4 5]), 8 * H, 8 * W, c);
  img = img(1:h, 1:w, :);
end

%!test
%! img = magic(21) / 2;
%! assert(blockdct_image(blockdct_blocks(img), size(img)), img);
%!test
%! rgb = 255 * rand(13, 30, 3);
%! assert(blockdct_image(blockdct_blocks(rgb), size(rgb)), rgb);
%! assert(blockdct_image(blockdct_blocks(rgb), [13 30]), rgb);
%!test
%! assert(blockdct_image(blockdct_blocks(7), [1 1]), 7);
%!error <S must be 8-by-8-by-4-by-1> blockdct_image(zeros(8, 8, 3), [16 16])
%!error <S must be> blockdct_image(zeros(8, 8, 4, 2), [16 16 3])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), [16 0])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), 16)
%!error <call as> blockdct_image(zeros(8))
