function P = blockdct_to_plane(S, sz)
%BLOCKDCT_TO_PLANE  The coefficient plane of a stack of 8-by-8 blocks.
%
%   P = BLOCKDCT_TO_PLANE(S, SZ) is the inverse of BLOCKDCT_FROM_PLANE: it lays the blocks
%   of the 8-by-8-by-N stack S (as BLOCKDCT_ENCODE returns them, down the block grid's
%   columns first) out in place, as the SZ(1)-by-SZ(2) coefficient plane P, each 8-by-8
%   tile one block. SZ = [H W] is the plane's size, H and W multiples of 8 with
%   N = H/8 * W/8; the plane of the blocks of an h-by-w image is
%   8 * ceil([h w] / 8). An 8-by-8-by-N-by-K stack gives an H-by-W-by-K array, one plane
%   per channel. P keeps the class of S.
%
%   Example
%     img = uint8(mod((1:20)' * (1:30), 256));
%     C = blockdct_encode(img, blockdct_table(75));   % 8x8x12 int16
%     P = blockdct_to_plane(C, 8 * ceil(size(img) / 8));
%     isequal(P(9:16, 1:8), C(:, :, 2))
%
%   See also BLOCKDCT_FROM_PLANE, BLOCKDCT_ENCODE.

  if nargin ~= 2
    error('blockdct:usage', 'blockdct_to_plane: call as P = blockdct_to_plane(S, SZ)');
  end
  if ~isnumeric(sz) || ~isreal(sz) || numel(sz) ~= 2 || any(sz ~= round(sz)) || any(sz < 0) || any(mod(sz, 8))
    error('blockdct:badSize', ['blockdct_to_plane: SZ must be [H W], whole multiples of 8; the plane of ' ...
          'the blocks of an image IMG is 8 * ceil(size(IMG) / 8)']);
  end
  R = sz(1) / 8;
  C = sz(2) / 8;
  if ~(isnumeric(S) || islogical(S)) || size(S, 1) ~= 8 || size(S, 2) ~= 8 || ndims(S) > 4 ...
     || size(S, 3) ~= R * C
    error('blockdct:badStack', ['blockdct_to_plane: S must be 8-by-8-by-%d, or 8-by-8-by-%d-by-K, ' ...
          'for a plane of %d by %d'], R * C, R * C, sz(1), sz(2));
  end
  K = size(S, 4);
  P = reshape(permute(reshape(S, 8, 8, R, C, K), [1 3 2 4 5]), 8 * R, 8 * C, K);
end

%!demo
%! % An image's coefficients as a plane, one 8-by-8 tile per block, and back.
%! img = uint8(mod((1:20)' * (1:30), 256));
%! C = blockdct_encode(img, blockdct_table(75));
%! P = blockdct_to_plane(C, 8 * ceil(size(img) / 8));
%! size(P)
%! isequal(blockdct_from_plane(P), C)
%!test
%! S = int16(reshape(1:8 * 8 * 6, 8, 8, 6));
%! P = blockdct_to_plane(S, [16 24]);
%! assert(class(P), 'int16');
%! assert(P(9:16, 1:8), S(:, :, 2));
%! assert(P(1:8, 9:16), S(:, :, 3));
%! assert(blockdct_from_plane(P), S);
%!test
%! img = uint8(mod((1:20)' * (1:30), 256));
%! Q = blockdct_table(50);
%! P = blockdct_to_plane(blockdct_encode(img, Q), [24 32]);
%! assert(blockdct_decode(blockdct_from_plane(P), Q, size(P))(1:20, 1:30), blockdct_decode(blockdct_encode(img, Q), Q, size(img)));
%!error id=blockdct:badStack blockdct_to_plane(zeros(8, 8, 5), [16 24])
%!error <S must be 8-by-8-by-6> blockdct_to_plane(zeros(8, 8, 5), [16 24])
%!error id=blockdct:badSize blockdct_to_plane(zeros(8, 8, 6), [16 20])
%!error <SZ must be> blockdct_to_plane(zeros(8, 8, 6), 48)
%!error <the plane of the blocks of an image IMG is 8 \* ceil\(size\(IMG\) / 8\)> blockdct_to_plane(zeros(8, 8, 12), [20 30])
%!error <SZ must be> blockdct_to_plane(zeros(8, 8, 0), [-8 0])
%!error <SZ must be> blockdct_to_plane(zeros(8, 8, 1), complex([8 8], 1))
%!error <SZ must be> blockdct_to_plane(zeros(8, 8, 1), '88')
%!error <SZ must be> blockdct_to_plane(zeros(8, 8, 1), [8 8 1])
%!error <S must be 8-by-8-by-6> blockdct_to_plane(zeros(7, 8, 6), [16 24])
%!error <S must be 8-by-8-by-6> blockdct_to_plane(zeros(8, 7, 6), [16 24])
%!error <S must be 8-by-8-by-6> blockdct_to_plane(zeros(8, 8, 6, 1, 2), [16 24])
%!error <S must be 8-by-8-by-1> blockdct_to_plane({zeros(8)}, [8 8])
%!assert (size(blockdct_to_plane(zeros(8, 8, 0, 3), [0 16])), [0 16 3])
%!error <call as> blockdct_to_plane(zeros(8))
