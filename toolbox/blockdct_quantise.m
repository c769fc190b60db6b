function C = blockdct_quantise(Y, Q)
%BLOCKDCT_QUANTISE  Quantise DCT coefficients as IDCT expects them.
%
%   C = BLOCKDCT_QUANTISE(Y, Q) returns round(Y ./ (8 * Q)) for the coefficients Y
%   that DCT returns, of one 8-by-8 block or of an 8-by-8-by-N... stack, with the
%   8-by-8 table Q shared by every block. The factor 8 undoes DCT's scale (8 times
%   the orthonormal DCT), so C times Q is at the orthonormal scale at which IDCT
%   dequantises: IDCT(BLOCKDCT_QUANTISE(DCT(S - 128), Q), Q) is a codec's round trip
%   of the samples S. Quantising by Q alone, without the 8, gives coefficients 8
%   times too large.
%
%   C = BLOCKDCT_QUANTISE(Y, Q) with an 8-by-8-by-K Q quantises with a table per
%   channel: Q(:,:,k) for the blocks Y(:,:,:,k) of the 8-by-8-by-N-by-K stack Y (as
%   BLOCKDCT_BLOCKS gives it for an H-by-W-by-K image): the luma table for Y and the
%   chroma one for Cb and Cr, say, cat(3, blockdct_table(75), blockdct_table(75,
%   'chroma'), blockdct_table(75, 'chroma')).
%
%   Q is an 8-by-8 matrix in the orientation of a coefficient block (Q(1,1) for the
%   DC term), as BLOCKDCT_TABLE returns it, of any real numeric class or logical, as
%   BLOCKDCT_ENCODE takes it. A table typed as 64 values row by row must be reshaped
%   and transposed first: reshape(q, 8, 8)'. Every entry must be a whole number from
%   1 to 65535: IDCT truncates table entries to whole numbers, so with any other entry
%   (1.5, NaN, Inf, or false) it would dequantise with another table than the one
%   quantised with, and give wrong samples without a warning.
%
%   The DC terms of 8-bit samples shifted by -128, as DCT(S - 128) gives them, lie in
%   -8192..8128: a DC term beyond that gets a warning (blockdct:levelShift), since the
%   samples were not shifted, or were shifted twice, and IDCT adds 128 once.
%
%   Y must be finite: IDCT reads a NaN or an infinite coefficient as 0, so such a
%   value is an error here (blockdct:nonFiniteCoefficients); replace it first, for
%   example Y(~isfinite(Y)) = 0.
%
%   Every quantised coefficient must lie in -32768..32767, since IDCT keeps only the
%   low 16 bits of each; coefficients of 8-bit samples always do.
%
%   Example
%     img = uint8(128 + 100 * sin((1:64)' / 6) * cos((1:48) / 9));
%     Q = blockdct_table(50);
%     S = blockdct_blocks(img);
%     R = IDCT(blockdct_quantise(DCT(S - 128), Q), Q);
%     out = uint8(blockdct_image(R, size(img)));
%
%   See also BLOCKDCT_TABLE, DCT, IDCT.

  if nargin ~= 2
    error('blockdct:usage', 'blockdct_quantise: call as C = blockdct_quantise(Y, Q)');
  end
  if ~isnumeric(Y) || ~isreal(Y) || issparse(Y) || size(Y, 1) ~= 8 || size(Y, 2) ~= 8
    if isnumeric(Y) && size(Y, 1) == 64 && ndims(Y) == 2
      error('blockdct:badCoefficients', ['blockdct_quantise: Y must be a real 8-by-8 block or 8-by-8-by-N ' ...
            'stack, not 64-by-%d; for a block per column (as im2col gives them), pass reshape(Y, 8, 8, [])'], size(Y, 2));
    end
    error('blockdct:badCoefficients', 'blockdct_quantise: Y must be a real 8-by-8 block or 8-by-8-by-N stack');
  end
  bad = find(~isfinite(Y), 1);
  if ~isempty(bad)
    error('blockdct:nonFiniteCoefficients', ['blockdct_quantise: Y has a value that is not finite, %g at ' ...
          '%s, which IDCT would read as 0; replace NaN and Inf first, for example Y(~isfinite(Y)) = 0'], ...
          Y(bad), subscripts(size(Y), bad));
  end
  if ~(isnumeric(Q) || islogical(Q)) || ~isreal(Q) || issparse(Q) || size(Q, 1) ~= 8 || size(Q, 2) ~= 8 || ndims(Q) > 3
    if isnumeric(Q) && isscalar(Q)
      error('blockdct:badTable', ['blockdct_quantise: Q must be a real 8-by-8 table, not the number %g; ' ...
            'for the table of a quality from 1 to 100, pass blockdct_table(QUALITY)'], double(Q));
    end
    if (isnumeric(Q) || islogical(Q)) && numel(Q) == 64 && isvector(Q)
      error('blockdct:badTable', ['blockdct_quantise: Q must be a real 8-by-8 table, not %d-by-%d; ' ...
            'for 64 values typed row by row, pass reshape(q, 8, 8)'''], size(Q, 1), size(Q, 2));
    end
    error('blockdct:badTable', ['blockdct_quantise: Q must be a real 8-by-8 table ' ...
          '(64 values typed row by row: reshape(q, 8, 8)''), or 8-by-8-by-K for a table per channel']);
  end
  K = size(Q, 3);
  if K == 0
    error('blockdct:badTable', ['blockdct_quantise: Q is 8-by-8-by-0, no table; pass one 8-by-8 ' ...
          'table, or 8-by-8-by-K, one for each of Y''s K channels']);
  end
  if K > 1 && (ndims(Y) > 4 || size(Y, 4) ~= K)
    error('blockdct:badTable', ['blockdct_quantise: Q has a table for each of %d channels, and Y ' ...
          'is not 8-by-8-by-N-by-%d'], K, K);
  end
  bad = find(~(Q >= 1 & Q <= 65535 & Q == fix(Q)), 1);
  if ~isempty(bad)
    [r, c, k] = ind2sub(size(Q), bad);
    if K > 1
      at = sprintf('Q(%d,%d,%d)', r, c, k);
    else
      at = sprintf('Q(%d,%d)', r, c);
    end
    error('blockdct:badTable', ['blockdct_quantise: every entry of Q must be a whole number from 1 to ' ...
          '65535, and %s is %g: IDCT truncates table entries to whole numbers, so it would ' ...
          'dequantise with another table than this one'], at, double(Q(bad)));
  end
  dc = reshape(Y, 64, []);
  far = find(dc(1, :) > 8128 | dc(1, :) < -8192, 1);
  if ~isempty(far)
    warning('blockdct:levelShift', ['blockdct_quantise: the DC term Y%s is %g, beyond -8192..8128, ' ...
            'which 8-bit samples shifted by -128 cannot give; shift the samples once before DCT: ' ...
            'DCT(S - 128)'], subscripts(size(Y), 64 * (far - 1) + 1), dc(1, far));
  end
  Q = reshape(double(Q), 8, 8, 1, K);
  C = round(double(Y) ./ (8 * Q));
  wide = find(C < -32768 | C > 32767, 1);
  if ~isempty(wide)
    error('blockdct:coefficientRange', ['blockdct_quantise: a quantised coefficient is %g, outside ' ...
          '-32768..32767, and IDCT keeps only its low 16 bits; are the samples 8-bit, 0..255, ' ...
          'level-shifted by 128?'], C(wide));
  end
end

% The subscripts of element k of an array of size sz, as (i,j,...), one per dimension.
function s = subscripts(sz, k)
  at = cell(1, numel(sz));
  [at{:}] = ind2sub(sz, k);
  s = ['(' strjoin(cellfun(@num2str, at, 'UniformOutput', false), ',') ')'];
end

%!demo
%! % A flat block of 100: its DC term only, (100 - 128) * 64 = -1792 from DCT.
%! Y = DCT(100 * ones(8) - 128);
%! Y(1, 1)
%! % Quantised by 8 * Q(1,1), 8 * 16 at quality 50: -1792 / 128 = -14.
%! C = blockdct_quantise(Y, blockdct_table(50));
%! C(1, 1)
%! % IDCT dequantises and gives the block back, 100 everywhere.
%! unique(IDCT(C, blockdct_table(50)))'
%!test
%! Y = DCT(100 * ones(8));
%! assert(blockdct_quantise(Y, ones(8)), [800, zeros(1, 7); zeros(7, 8)]);
%! assert(blockdct_quantise(Y, 16 * ones(8))(1, 1), 50);
%! assert(IDCT(blockdct_quantise(Y, ones(8)), ones(8)), 228 * ones(8));
%!test
%! Q = blockdct_table(50);
%! S = repmat(round(100 + 10 * (1:8)' + 5 * (1:8)), [1 1 5]);
%! C = blockdct_quantise(DCT(S - 128), Q);
%! assert(size(C), [8 8 5]);
%! assert(C(:, :, 3), round(DCT(S(:, :, 3) - 128) ./ (8 * Q)));
%! R = IDCT(C, Q);
%! assert(max(abs(R(:) - S(:))) < 10);
%!test
%! assert(blockdct_quantise(12 * ones(8), ones(8)), 2 * ones(8));
%! assert(blockdct_quantise(-12 * ones(8), ones(8)), -2 * ones(8));
%!test
%! % Whole tables of any numeric class up to 65535 are taken.
%! warning('off', 'blockdct:levelShift', 'local');
%! Y = DCT(200 * ones(8));
%! assert(blockdct_quantise(Y, uint16(65535 * ones(8))), zeros(8));
%! assert(blockdct_quantise(Y, int32(ones(8))), blockdct_quantise(Y, ones(8)));
%! assert(blockdct_quantise(Y, single(2 * ones(8))), blockdct_quantise(Y, 2 * ones(8)));
%!shared Z, T
%! Z = zeros(8);
%! T = ones(8);
%!error <Q\(1,1\) is 0: IDCT truncates> blockdct_quantise(Z, zeros(8))
%!error <Q\(1,1\) is 1.5: IDCT truncates> blockdct_quantise(Z, 1.5 * ones(8))
%!error <Q\(2,1\) is NaN> blockdct_quantise(Z, [1 NaN 1 1 1 1 1 1]' * ones(1, 8))
%!error <Q\(1,2\) is Inf> blockdct_quantise(Z, [ones(8, 1), Inf(8, 7)])
%!error <Q\(8,8\) is 65536> blockdct_quantise(Z, [T(:, 1:7), [ones(7, 1); 65536]])
%!error <Q\(3,3\) is -2> blockdct_quantise(Z, diag([1 1 -3 1 1 1 1 1]) + 1)
%!error <not 1-by-64; for 64 values typed row by row, pass reshape\(q, 8, 8\)'> blockdct_quantise(Z, ones(1, 64))
%!error <not 64-by-1> blockdct_quantise(Z, ones(64, 1))
%!error <real 8-by-8 table \(64 values typed row by row: reshape\(q, 8, 8\)'\)> blockdct_quantise(Z, ones(4, 16))
%!error <real 8-by-8 table> blockdct_quantise(Z, {})
%!error <real 8-by-8 table> blockdct_quantise(Z, 'abcdefgh')
%!error <real 8-by-8 table> blockdct_quantise(Z, sparse(T))
%!error id=blockdct:badTable blockdct_quantise(Z, T + 0.3)
%!error id=blockdct:coefficientRange blockdct_quantise(DCT(65535 * ones(8)), T)
%!error id=blockdct:nonFiniteCoefficients blockdct_quantise(NaN(8), T)
%!error <Y has a value that is not finite, NaN at \(2,1\), which IDCT would read as 0; replace NaN and Inf first, for example Y\(~isfinite\(Y\)\) = 0> blockdct_quantise([0; NaN; zeros(6, 1)] * ones(1, 8), T)
%!error <not finite, -Inf at \(1,1,2,3\)> blockdct_quantise(cat(4, zeros(8, 8, 2), zeros(8, 8, 2), cat(3, Z, -Inf(8))), T)
%!error <not finite, Inf> blockdct_quantise(single(Inf(8)), T)
%!error <Q is 8-by-8-by-0, no table> blockdct_quantise(Z, zeros(8, 8, 0))
%!error <Q is 8-by-8-by-0> blockdct_quantise(zeros(8, 8, 0), zeros(8, 8, 0))
%!error <Q\(1,1\) is 0> blockdct_quantise(Z, false(8))
%!error <Y must be> blockdct_quantise(sparse(Z), T)
%!test
%! % A logical table is a table of 0s and 1s, as the plug-ins take it: all true is all ones.
%! Y = DCT(reshape(0:63, 8, 8) - 128);
%! assert(blockdct_quantise(Y, true(8)), blockdct_quantise(Y, T));
%! assert(blockdct_quantise(zeros(8, 8, 1, 2), true(8, 8, 2)), zeros(8, 8, 1, 2));
%! assert(double(blockdct_encode(uint8(7), true(8))), blockdct_quantise(DCT(7 * ones(8) - 128), T));
%!error <coefficient is -32769, outside -32768..32767> blockdct_quantise(-262152 * ones(8), T)
%!assert (blockdct_quantise(cat(3, -262144 * T, 262136 * T), T), cat(3, -32768 * T, 32767 * T))
%!test
%! % A table per channel: each channel's blocks as with its table alone.
%! Y = DCT(reshape(mod(7 * (1:8 * 8 * 5 * 3), 256), 8, 8, 5, 3) - 128);
%! Q = cat(3, blockdct_table(75), blockdct_table(75, 'chroma'), 3 * ones(8));
%! C = blockdct_quantise(Y, Q);
%! assert(size(C), [8 8 5 3]);
%! for k = 1:3
%!   assert(C(:, :, :, k), blockdct_quantise(Y(:, :, :, k), Q(:, :, k)));
%! end
%! assert(blockdct_quantise(Y, cat(3, T, T, T)), blockdct_quantise(Y, T));
%! assert(blockdct_quantise(Y(:, :, 1, :), uint8(Q)), C(:, :, 1, :));
%!error <Q has a table for each of 3 channels, and Y is not 8-by-8-by-N-by-3> blockdct_quantise(zeros(8, 8, 3), ones(8, 8, 3))
%!error <Q has a table for each of 2 channels> blockdct_quantise(zeros(8, 8, 1, 3), ones(8, 8, 2))
%!error <Q\(2,3,2\) is 0> blockdct_quantise(zeros(8, 8, 1, 2), cat(3, T, T - ((1:8)' == 2) * ((1:8) == 3)))
%!error <or 8-by-8-by-K for a table per channel> blockdct_quantise(Z, ones(8, 8, 2, 2))
%!error <Y must be> blockdct_quantise(zeros(8, 7), ones(8))
%!error <Y must be> blockdct_quantise(zeros(7, 8), ones(8))
%!error <not 64-by-5; for a block per column \(as im2col gives them\), pass reshape\(Y, 8, 8, \[\]\)> blockdct_quantise(zeros(64, 5), ones(8))
%!error <Q must be a real 8-by-8 table, not the number 75; for the table of a quality from 1 to 100, pass blockdct_table\(QUALITY\)> blockdct_quantise(Z, 75)
%!warning <the DC term Y\(1,1,2\) is 8136, beyond -8192..8128, which 8-bit samples shifted by -128 cannot give; shift the samples once before DCT: DCT\(S - 128\)> blockdct_quantise(DCT(cat(3, 127 * T, [128 * ones(1, 8); 127 * ones(7, 8)])), T);
%!warning id=blockdct:levelShift blockdct_quantise(DCT(zeros(8, 8, 1, 2) - 129), T);
%!test
%! % The DC terms of 8-bit samples shifted by -128, at both ends, get no warning.
%! lastwarn('');
%! blockdct_quantise(DCT(cat(3, -128 * T, 127 * T)), T);
%! assert(lastwarn(), '');
%!error <Y must be> blockdct_quantise(complex(zeros(8), 1), ones(8))
%!error <Y must be> blockdct_quantise(char(zeros(8)), ones(8))
%!error <Y must be> blockdct_quantise({zeros(8)}, ones(8))
%!error <real 8-by-8 table \(64> blockdct_quantise(Z, ones(8, 7))
%!error <real 8-by-8 table \(64> blockdct_quantise(Z, complex(T, 1))
%!error <and Y is not 8-by-8-by-N-by-3> blockdct_quantise(zeros(8, 8, 1, 3, 2), ones(8, 8, 3))
%!error <call as> blockdct_quantise(zeros(8))
