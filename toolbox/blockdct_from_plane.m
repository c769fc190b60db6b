function S = blockdct_from_plane(P)
%BLOCKDCT_FROM_PLANE  The stack of 8-by-8 blocks of a coefficient plane.
%
%   S = BLOCKDCT_FROM_PLANE(P) cuts the coefficient plane P, (8 R)-by-(8 C), into its
%   8-by-8 tiles and returns them as the 8-by-8-by-N stack that BLOCKDCT_ENCODE returns
%   and BLOCKDCT_DECODE takes, N = R * C, in the project's block order: down the block
%   grid's columns first, S(:,:,k) the tile in block row mod(k-1, R) + 1, block column
%   floor((k-1) / R) + 1.
%
%   A coefficient plane holds each block of coefficients in place: P(8*(i-1) + u,
%   8*(j-1) + v) is coefficient (u, v) (the DC term at (1, 1)) of the block in block row
%   i, block column j. It is the layout in which tools that read the coefficients out of
%   compressed files give them, one plane per component. An (8 R)-by-(8 C)-by-K array,
%   K planes of one size, gives an 8-by-8-by-N-by-K stack. P may be of any numeric or
%   logical class, which S keeps; BLOCKDCT_TO_PLANE goes back.
%
%   To decode a plane P, quantised with the table Q, to the pixels of an H-by-W image
%   (P being 8 * ceil([H W] / 8) in size, as the plane of such an image is):
%     img = blockdct_decode(blockdct_from_plane(P), Q, [H W]);
%
%   Example
%     img = uint8(mod((1:20)' * (1:30), 256));
%     Q = blockdct_table(50);
%     P = blockdct_to_plane(blockdct_encode(img, Q), [24 32]);
%     isequal(blockdct_decode(blockdct_from_plane(P), Q, [20 30]), ...
%             blockdct_decode(blockdct_encode(img, Q), Q, size(img)))
%
%   See also BLOCKDCT_TO_PLANE, BLOCKDCT_DECODE, BLOCKDCT_BLOCKS.

  if nargin ~= 1
    error('blockdct:usage', 'blockdct_from_plane: call as S = blockdct_from_plane(P)');
  end
  if ~(isnumeric(P) || islogical(P)) || ~isreal(P) || issparse(P) || ndims(P) > 3 ...
     || mod(size(P, 1), 8) || mod(size(P, 2), 8)
    error('blockdct:badPlane', ['blockdct_from_plane: P must be a real (8 R)-by-(8 C) or ' ...
          '(8 R)-by-(8 C)-by-K numeric array, not %s'], sizeText(P));
  end
  R = size(P, 1) / 8;
  C = size(P, 2) / 8;
  K = size(P, 3);
  S = reshape(permute(reshape(P, 8, R, 8, C, K), [1 3 2 4 5]), 8, 8, R * C, K);
end

function s = sizeText(a)
  s = strjoin(arrayfun(@num2str, size(a), 'UniformOutput', false), '-by-');
end

%!demo
%! % A 16-by-24 coefficient plane of 2 by 3 tiles: the tile in block row 2, block
%! % column 1 is block 2 of the stack, down the block grid's columns first.
%! P = int16(reshape(1:16 * 24, 16, 24));
%! S = blockdct_from_plane(P);
%! size(S)
%! isequal(S(:, :, 2), P(9:16, 1:8))
%!test
%! P = int16(reshape(1:16 * 24, 16, 24));
%! S = blockdct_from_plane(P);
%! assert(class(S), 'int16');
%! assert(size(S), [8 8 6]);
%! assert(S(:, :, 1), P(1:8, 1:8));
%! assert(S(:, :, 2), P(9:16, 1:8));
%! assert(S(:, :, 3), P(1:8, 9:16));
%! assert(S(:, :, 6), P(9:16, 17:24));
%!test
%! P = single(rand(8, 16, 3));
%! S = blockdct_from_plane(P);
%! assert(size(S), [8 8 2 3]);
%! assert(S(:, :, 2, 3), P(:, 9:16, 3));
%! assert(blockdct_to_plane(S, [8 16]), P);
%!test
%! assert(size(blockdct_from_plane(zeros(0, 8))), [8 8 0]);
%!test
%! P = rand(16, 8) > 0.5;
%! assert(blockdct_from_plane(P), cat(3, P(1:8, :), P(9:16, :)));
%!error id=blockdct:badPlane blockdct_from_plane(zeros(8, 12))
%!error <P must be a real .* not 8-by-8-by-2-by-2> blockdct_from_plane(zeros(8, 8, 2, 2))
%!error <P must be a real .* not 8-by-8> blockdct_from_plane(sparse(zeros(8)))
%!error <P must be a real> blockdct_from_plane(char(zeros(8)))
%!error <not 12-by-8> blockdct_from_plane(zeros(12, 8))
%!error <P must be a real> blockdct_from_plane(complex(ones(8), 1))
%!error <P must be a real> blockdct_from_plane({})
%!error <call as> blockdct_from_plane()
