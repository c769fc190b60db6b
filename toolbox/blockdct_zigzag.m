function z = blockdct_zigzag(varargin)
%BLOCKDCT_ZIGZAG  The zig-zag order of an 8-by-8 coefficient block.
%
%   Z = BLOCKDCT_ZIGZAG() returns the 64 storage indices (1-based, column-major) of an
%   8-by-8 coefficient block in zig-zag order, as a 1-by-64 row, so that C(Z) runs
%   from the DC term to the highest frequency. It starts 1, 9, 2, 3, 10, 17: the DC
%   term C(1,1), the first horizontal frequency C(1,2), then the first vertical C(2,1),
%   and so on along the anti-diagonals. For a stack, reshape(C, 64, []) then (Z, :)
%   gives one block per column in zig-zag order; C(Z) = V puts a zig-zag vector back.
%
%   Example
%     Y = DCT(magic(8));
%     v = Y(blockdct_zigzag());      % the coefficients, DC first
%     nnz(v(33:end))                 % how many of the upper half are not zero
%
%   See also BLOCKDCT_QUANTISE, DCT.

  if nargin > 0
    error('blockdct:usage', ['blockdct_zigzag: call as Z = blockdct_zigzag(), with no argument; ' ...
          'C(blockdct_zigzag()) gives the coefficients of the block C in zig-zag order']);
  end
  [r, c] = ndgrid(0:7, 0:7);
  d = r + c;
  % Along each anti-diagonal: upward (row falling) on even ones, downward on odd ones.
  along = r;
  along(mod(d, 2) == 0) = 7 - r(mod(d, 2) == 0);
  [~, order] = sort(d(:) * 8 + along(:));
  z = order(:)';
end

%!demo
%! % The first ten storage indices, and where they sit in the block.
%! z = blockdct_zigzag();
%! z(1:10)
%! order = zeros(8);
%! order(z) = 1:64;
%! order(1:4, 1:4)     % the zig-zag rank of each of the block's first 16 coefficients
%!test
%! z = blockdct_zigzag();
%! assert(size(z), [1 64]);
%! assert(sort(z), 1:64);
%! assert(z(1:10), [1 9 2 3 10 17 25 18 11 4]);
%! assert(z(end - 2:end), [63 56 64]);
%!error <with no argument; C\(blockdct_zigzag\(\)\) gives the coefficients of the block C in zig-zag order> blockdct_zigzag(magic(8))
%!test
%! [r, c] = ind2sub([8 8], blockdct_zigzag());
%! assert(all(diff(r + c) >= 0));
%! assert(all(abs(diff(r)) <= 1 | diff(r + c) == 1));
