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
%   S = IDCT(CS, QS), for an 8-by-8-by-N-by-K stack CS of K channels and an
%   8-by-8-by-K array QS of K > 1 tables, takes table QS(:,:,k) for channel k:
%   S(:,:,:,k) is IDCT(CS(:,:,:,k), QS(:,:,k)), as BLOCKDCT_DECODE takes its tables.
%   An 8-by-8-by-K QS with a stack of any other shape (8-by-8-by-N, other channels)
%   is refused. One 8-by-8 block C takes the first 64 values of any table, QS(:,:,1)
%   of such an array.
%
%   Arguments
%     C and Q may be of any real, full numeric class or logical, taken as double().
%     Q, unless it is 8-by-8-by-K with K > 1 for a stack, holds at least 64 values of any shape
%     (8-by-8, 1-by-64, 65 values, ...); its first 64 in storage order (column by
%     column) are the table, Q(1) for the DC term. A table typed as 64 values row by
%     row must be transposed: reshape(q, 8, 8)'.
%     IDCT truncates every table entry toward zero to a whole number: a table entry
%     of 1.5 is used as 1, 0.9 as 0, and NaN or Inf as -2^31, without a warning.
%     Give it whole tables (BLOCKDCT_QUANTISE refuses any other).
%     Coefficients are truncated the same way, and each is then reduced to its low
%     16 bits (-32768..32767); the table is not. Products and sums that leave 32 bits
%     wrap. No value is an error.
%     Exactly one output must be asked for: S = IDCT(C, Q).
%
%   Refusals, checked in this order, each with its error identifier (err.identifier
%   in a catch, or lasterror), then its sentence, which Octave shows after "IDCT: "
%     blockdct:IDCT:nargin              not two inputs
%       "Two input arguments allowed."
%     blockdct:IDCT:nargout             [a, b] = IDCT(C, Q), or none
%       "Only one output argument allowed."
%     blockdct:IDCT:blockShape          C not 8-by-8 (or a stack), a scalar struct
%       "Input argument must be 8 by 8 array."          or a handle
%     blockdct:IDCT:notRealNumeric      an 8-by-8 C that is complex, sparse, char,
%       "Input argument must be a real, full numeric array."      cell or a struct array
%     blockdct:IDCT:tableNotRealNumeric Q complex, sparse, char, cell, struct, ...
%       "Quantisation table must be a real, full numeric array."
%     blockdct:IDCT:shortTable          Q too short
%       "Quantisation table must have at least 64 values."
%     blockdct:IDCT:tableCount          Q 8-by-8-by-K, K > 1, and a stack C not
%                                       8-by-8-by-N-by-K
%       "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of
%        the stack's C channels."
%     blockdct:IDCT:tooLarge            a stack that cannot be addressed
%       "Input argument is too large."
%     blockdct:IDCT:badOutput           the host's new array is not the one asked for
%       "Output array could not be created."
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
%! assert(IDCT(C, cat(4, Q, 2 * Q)), S);
%!test
%! % An 8x8xNxK stack and an 8x8xK table: page k for channel k.
%! C = reshape(mod(0:383, 11) - 5, 8, 8, 3, 2);
%! Q = cat(3, magic(8), 2 * ones(8));
%! S = IDCT(C, Q);
%! assert(size(S), [8 8 3 2]);
%! assert(S(:, :, :, 1), IDCT(C(:, :, :, 1), magic(8)));
%! assert(S(:, :, :, 2), IDCT(C(:, :, :, 2), 2 * ones(8)));
%! assert(IDCT(C, uint8(Q)), S);
%! % One block takes the first page, as it takes the first 64 values of any table.
%! assert(IDCT(C(:, :, 1, 2), Q), IDCT(C(:, :, 1, 2), magic(8)));
%!error <Two input arguments allowed.> S = IDCT(ones(8))
%!error <Two input arguments allowed.> S = IDCT(ones(8), ones(8), ones(8))
%!error <Only one output argument allowed.> [a, b] = IDCT(ones(8), ones(8))
%!error <Only one output argument allowed.> IDCT(ones(8), ones(8))
%!error <Input argument must be 8 by 8 array.> S = IDCT(ones(8, 7), ones(8))
%!error <Input argument must be a real, full numeric array.> S = IDCT(complex(ones(8), 1), ones(8))
%!error <Quantisation table must be a real, full numeric array.> S = IDCT(ones(8), {})
%!error <Quantisation table must be a real, full numeric array.> S = IDCT(ones(8), sparse(ones(8)))
%!error <Quantisation table must have at least 64 values.> S = IDCT(ones(8), [1 2])
%!error <Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the stack's C channels.> S = IDCT(ones(8, 8, 3), ones(8, 8, 3))
%!error <one for each of the stack's C channels.> S = IDCT(ones(8, 8, 2, 2), ones(8, 8, 3))
%!error id=blockdct:IDCT:nargin S = IDCT(ones(8))
%!error id=blockdct:IDCT:nargout [a, b] = IDCT(ones(8), ones(8))
%!error id=blockdct:IDCT:blockShape S = IDCT(ones(8, 7), ones(8))
%!error id=blockdct:IDCT:notRealNumeric S = IDCT(complex(ones(8), 1), ones(8))
%!error id=blockdct:IDCT:tableNotRealNumeric S = IDCT(ones(8), {})
%!error id=blockdct:IDCT:shortTable S = IDCT(ones(8), [1 2])
%!error id=blockdct:IDCT:tableCount S = IDCT(ones(8, 8, 3), ones(8, 8, 3))
