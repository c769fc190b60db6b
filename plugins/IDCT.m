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
%     values row by row must be transposed: reshape(q, 8, 8)'. Values truncate
%     toward zero to 32-bit integers (NaN and Inf become -2^31); each coefficient is
%     then reduced to its low 16 bits, the table is not.
%     Products and sums that leave 32 bits wrap. No value is an error.
%     Exactly one output must be asked for: S = IDCT(C, Q).
%
%   Refusals (Octave shows "IDCT: " before each)
%     "Two input arguments allowed."                    not two inputs
%     "Only one output argument allowed."               [a, b] = IDCT(C, Q), or none
%     "Input argument must be 8 by 8 array."            C not 8-by-8 (or a stack)
%     "Input argument must be a real, full numeric array."   C or Q complex, sparse,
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
%     % A codec's round trip of an 8-bit block A (double values 0..255):
%     Q = blockdct_table(75);
%     C = round(DCT(A - 128) ./ (8 * Q));     % or blockdct_quantise(DCT(A - 128), Q)
%     R = IDCT(C, Q);                          % A, to within the quantisation
%
%   See also DCT, BLOCKDCT_QUANTISE, BLOCKDCT_TABLE, BLOCKDCT_IMAGE.
