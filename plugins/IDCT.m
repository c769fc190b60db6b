%IDCT  Dequantising inverse 2-D DCT of 8-by-8 blocks, in a block codec's fixed point.
%
%   S = IDCT(C, Q) multiplies the 8-by-8 coefficient block C by the quantisation
%   table Q element by element, takes the inverse two-dimensional DCT at the
%   orthonormal scale in 32-bit fixed point, adds 128 and limits the result to
%   0..255. S is a real double matrix of whole numbers, the same on every machine.
%   A block whose only non-zero dequantised value is the DC term D gives 64 samples
%   of D/8 rounded (halves up) plus 128.
%
%   S = IDCT(CS, Q), for an 8-by-8-by-N stack CS (any trailing dimensions, N may be
%   0), returns the stack of IDCT(CS(:,:,k), Q), all with the one table Q.
%
%   Arguments
%     C and Q may be of any real, full numeric class or logical, taken as double().
%     Q holds at least 64 values, of any shape; its first 64 in storage order
%     (column by column) are the table, Q(1) for the DC term. A table typed as 64
%     values row by row must be transposed: reshape(q, 8, 8)'.
%     IDCT truncates every table entry toward zero to a whole number: a table entry
%     of 1.5 is used as 1, 0.9 as 0, and NaN or Inf as -2^31, without a warning.
%     Give it whole tables (BLOCKDCT_QUANTISE refuses any other).
%     Coefficients are truncated the same way, and each is then reduced to its low
%     16 bits (-32768..32767); the table is not. Products and sums that leave 32 bits
%     wrap. No value is an error.
%     Exactly one output must be asked for: S = IDCT(C, Q).
%
%   Refusals (Octave shows "IDCT: " before each), checked in this order
%     "Two input arguments allowed."                    not two inputs
%     "Only one output argument allowed."               [a, b] = IDCT(C, Q), or none
%     "Input argument must be 8 by 8 array."            C not 8-by-8 (or a stack),
%                                                       a scalar struct or a handle
%     "Input argument must be a real, full numeric array."   an 8-by-8 C that is
%                                                       complex, sparse, char, cell
%                                                       or a struct array
%     "Quantisation table must be a real, full numeric array."   Q complex, sparse,
%                                                       char, cell, struct, ...
%     "Quantisation table must have at least 64 values."   Q too short
%     "Input argument is too large."                    a stack that cannot be addressed
%     "Output array could not be created."              the host's new array is not
%                                                       the one asked for
%
%   C is quantised, at the orthonormal scale: from DCT's result Y (8 times the
%   orthonormal DCT) it is round(Y ./ (8 * Q)), which BLOCKDCT_QUANTISE computes.
%   IDCT(DCT(A - 128), ones(8)) is therefore not A, but 8 times too strong.
%
%   Examples
%     C = zeros(8); C(1, 1) = 12;
%     S = IDCT(C, ones(8));
%     S(1, 1)          % 130: 12/8 rounded, plus 128
%
%     % A codec's round trip of one 8-bit block (double values 0..255):
%     A = round(128 + 90 * cos((0:7)' / 4) * cos((0:7) / 6));
%     Q = blockdct_table(75);
%     C = round(DCT(A - 128) ./ (8 * Q));   % or blockdct_quantise(DCT(A - 128), Q)
%     R = IDCT(C, Q);
%     max(abs(R(:) - A(:)))                 % A, to within a few grey levels
%
%   See also DCT, BLOCKDCT_QUANTISE, BLOCKDCT_TABLE, BLOCKDCT_IMAGE.

% The help above is this file's only code: the plug-in of the same name is called. The
% tests below run with "test IDCT" and in "pkg test blockdct".

%!test
%! C = zeros(8);
%! C(1) = 12;
%! S = IDCT(C, ones(8));
%! assert(class(S), 'double');
%! assert(S, 130 * ones(8));
%! C(1) = -12;
%! assert(IDCT(C, ones(8)), 127 * ones(8));
%! C(1) = 4;
%! assert(IDCT(C, 5 * ones(8)), 131 * ones(8));
%!test
%! % Limited to 0..255; table entries truncated; coefficients reduced to 16 bits.
%! C = zeros(8);
%! C(1) = 2000;
%! assert(IDCT(C, ones(8)), 255 * ones(8));
%! assert(IDCT(-C, ones(8)), zeros(8));
%! C(1) = 10;
%! assert(IDCT(C, 1.9 * ones(8)), IDCT(C, ones(8)));
%! assert(IDCT(C, 0.9 * ones(8)), 128 * ones(8));
%! C(1) = 65536 + 12;
%! assert(IDCT(C, ones(8)), 130 * ones(8));
%!test
%! % The inverse of 8 times the orthonormal DCT, quantised by 8 * Q: a round trip.
%! A = round(128 + 90 * cos((0:7)' / 4) * cos((0:7) / 6));
%! Q = 2 * ones(8);
%! R = IDCT(round(DCT(A - 128) ./ (8 * Q)), Q);
%! assert(max(abs(R(:) - A(:))) <= 2);
%!test
%! % Tables of any shape and class give their first 64 values; stacks block by block.
%! C = reshape(mod(0:255, 7) - 3, 8, 8, 4);
%! Q = magic(8);
%! S = IDCT(C, Q);
%! assert(size(S), [8 8 4]);
%! assert(S(:, :, 2), IDCT(C(:, :, 2), Q));
%! assert(IDCT(C, [Q(:); 1]'), S);
%! assert(IDCT(C, uint8(Q)), S);
%!error <Two input arguments allowed.> S = IDCT(ones(8))
%!error <Two input arguments allowed.> S = IDCT(ones(8), ones(8), ones(8))
%!error <Only one output argument allowed.> [a, b] = IDCT(ones(8), ones(8))
%!error <Only one output argument allowed.> IDCT(ones(8), ones(8))
%!error <Input argument must be 8 by 8 array.> S = IDCT(ones(8, 7), ones(8))
%!error <Input argument must be a real, full numeric array.> S = IDCT(complex(ones(8), 1), ones(8))
%!error <Quantisation table must be a real, full numeric array.> S = IDCT(ones(8), {})
%!error <Quantisation table must be a real, full numeric array.> S = IDCT(ones(8), sparse(ones(8)))
%!error <Quantisation table must have at least 64 values.> S = IDCT(ones(8), [1 2])
