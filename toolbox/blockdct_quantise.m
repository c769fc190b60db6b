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
%   Q is an 8-by-8 matrix in the orientation of a coefficient block (Q(1,1) for the
%   DC term), as BLOCKDCT_TABLE returns it; every entry must be at least 1. A table
%   typed as 64 values row by row must be reshaped and transposed first:
%   reshape(q, 8, 8)'.
%
%   Example
%     Q = blockdct_table(50);
%     S = blockdct_blocks(img);
%     R = IDCT(blockdct_quantise(DCT(S - 128), Q), Q);
%
%   See also BLOCKDCT_TABLE, DCT, IDCT.

  if nargin ~= 2
    error('blockdct:usage', 'blockdct_quantise: call as C = blockdct_quantise(Y, Q)');
  end
  if ~isnumeric(Y) || ~isreal(Y) || size(Y, 1) ~= 8 || size(Y, 2) ~= 8
    error('blockdct:badCoefficients', 'blockdct_quantise: Y must be a real 8-by-8 block or 8-by-8-by-N stack');
  end
  if ~isnumeric(Q) || ~isreal(Q) || ~isequal(size(Q), [8 8])
    error('blockdct:badTable', 'blockdct_quantise: Q must be a real 8-by-8 table');
  end
  if ~all(Q(:) >= 1)
    error('blockdct:badTable', 'blockdct_quantise: every entry of Q must be at least 1');
  end
  C = round(double(Y) ./ (8 * double(Q)));
end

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
%!error <at least 1> blockdct_quantise(zeros(8), zeros(8))
%!error <at least 1> blockdct_quantise(zeros(8), [NaN, ones(1, 7); ones(7, 8)])
%!error <real 8-by-8 table> blockdct_quantise(zeros(8), ones(1, 64))
%!error <Y must be> blockdct_quantise(zeros(8, 7), ones(8))
%!error <call as> blockdct_quantise(zeros(8))
