function img = blockdct_image(S, sz)
%BLOCKDCT_IMAGE  An image from its stack of 8-by-8 blocks.
%
%   IMG = BLOCKDCT_IMAGE(S, SZ) is the inverse of BLOCKDCT_BLOCKS: it puts the blocks
%   of the 8-by-8-by-N stack S back in their places, down the block grid's columns
%   first, and crops the result to SZ = [H W], the image's own size. For an
%   8-by-8-by-N-by-C stack, SZ is [H W C] (or [H W], C being size(S, 4)). N must be
%   ceil(H/8) * ceil(W/8); an H or W of 0 takes a stack of 0 blocks and gives an empty
%   image. Pass size(IMG) of the image that S was cut from: the rows come first, and
%   [W H] of the same number of blocks (16-by-24 for a 24-by-16 image, say) is taken,
%   and gives the blocks in the wrong places. IMG is double, as S is; uint8(IMG) gives an 8-bit image.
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
  if ~isnumeric(sz) || ~isreal(sz) || ~any(numel(sz) == [2 3]) || ~all(isfinite(sz)) || any(sz ~= round(sz)) ...
     || any(sz < 0)
    error('blockdct:badSize', 'blockdct_image: SZ must be [H W] or [H W C] of whole numbers, as size(IMG) gives it');
  end
  sz = double(sz);
  h = sz(1);
  w = sz(2);
  c = size(S, 4);
  if numel(sz) == 3
    c = sz(3);
  end
  H = ceil(h / 8);
  W = ceil(w / 8);
  stack = (isnumeric(S) || islogical(S)) && isreal(S) && ~issparse(S) && size(S, 1) == 8 && size(S, 2) == 8 ...
          && ndims(S) <= 4;
  if ~stack || size(S, 3) ~= H * W || size(S, 4) ~= c
    if stack && isequal(sz, size(S))
      error('blockdct:badSize', ['blockdct_image: SZ is the size of S; pass the size of the image that ' ...
            'S was cut from, size(IMG), [H W] or [H W C]']);
    end
    hint = '';
    if isnumeric(S) && size(S, 1) == 64 && ismatrix(S)
      hint = sprintf(', not 64-by-%d; for a block per column (as im2col gives them), pass reshape(S, 8, 8, [])', ...
                     size(S, 2));
    end
    error('blockdct:badStack', 'blockdct_image: S must be 8-by-8-by-%d-by-%d for an image of %d by %d by %d%s', ...
          H * W, c, h, w, c, hint);
  end
  img = reshape(permute(reshape(S, 8, 8, H, W, c), [1 3 2 4 5]), 8 * H, 8 * W, c);
  img = img(1:h, 1:w, :);
end

%!demo
%! % Blocks and back: the padding is cropped, and the image is the same.
%! img = uint8(mod((1:50)' * (1:70), 256));
%! S = blockdct_blocks(img);
%! size(S)
%! back = blockdct_image(S, size(img));
%! isequal(back, double(img))
%! % A codec's round trip on the way: quality 75, then the largest error.
%! Q = blockdct_table(75);
%! out = uint8(blockdct_image(IDCT(blockdct_quantise(DCT(S - 128), Q), Q), size(img)));
%! max(abs(double(out(:)) - double(img(:))))
%!test
%! img = magic(21) / 2;
%! assert(blockdct_image(blockdct_blocks(img), size(img)), img);
%!test
%! rgb = 255 * rand(13, 30, 3);
%! assert(blockdct_image(blockdct_blocks(rgb), size(rgb)), rgb);
%! assert(blockdct_image(blockdct_blocks(rgb), [13 30]), rgb);
%!test
%! assert(blockdct_image(blockdct_blocks(7), [1 1]), 7);
%!test
%! % An image of no rows or no columns: a stack of no blocks, of its channels.
%! assert(size(blockdct_image(zeros(8, 8, 0), [0 5])), [0 5]);
%! assert(size(blockdct_image(zeros(8, 8, 0, 3), [17 0 3])), [17 0 3]);
%! assert(size(blockdct_image(zeros(8, 8, 0, 2), int16([0 0]))), [0 0 2]);
%!error <S must be 8-by-8-by-0-by-1 for an image of 0 by 9> blockdct_image(zeros(8, 8, 1), [0 9])
%!error <S must be 8-by-8-by-4-by-1> blockdct_image(zeros(8, 8, 3), [16 16])
%!error <S must be> blockdct_image(zeros(8, 8, 4, 2), [16 16 3])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), 16)
%!error <SZ is the size of S; pass the size of the image that S was cut from, size\(IMG\)> blockdct_image(zeros(8, 8, 12), [8 8 12])
%!error <not 64-by-12; for a block per column \(as im2col gives them\), pass reshape\(S, 8, 8, \[\]\)> blockdct_image(zeros(64, 12), [20 30])
%!error <SZ must be \[H W\] or \[H W C\] of whole numbers, as size\(IMG\) gives it> blockdct_image(zeros(8, 8, 4), [16 Inf])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), [16 -16])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), [16 15.5])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), [16 NaN])
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), complex([16 16], 1))
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), true(1, 2))
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), '16')
%!error <SZ must be> blockdct_image(zeros(8, 8, 4), [16 16 1 1])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image(complex(zeros(8), 1), [8 8])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image(sparse(zeros(8)), [8 8])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image({zeros(8)}, [8 8])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image(zeros(8, 8, 1, 1, 2), [8 8])
%!error <S must be 8-by-8-by-2-by-1> blockdct_image(zeros(8, 8), [8 9])
%!error <S must be 8-by-8-by-2-by-2> blockdct_image(zeros(8, 8, 2), [9 8 2])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image(zeros(8, 7), [8 8])
%!error <S must be 8-by-8-by-1-by-1> blockdct_image(zeros(7, 8), [8 8])
%!error <call as> blockdct_image(zeros(8))
