%DCT  Forward 2-D DCT of 8-by-8 blocks, in a block codec's 32-bit fixed point.
%
%   Y = DCT(A) returns the forward two-dimensional discrete cosine transform of the
%   8-by-8 block A: 8 times the orthonormal DCT-II, to within rounding, as whole
%   numbers in a real double matrix. Y(1,1) is the DC term, exactly the sum of the
%   64 inputs after truncation; the vertical frequency runs down the rows and the
%   horizontal frequency along the columns. No level shift is subtracted and no
%   quantisation is applied. The result is the same, bit for bit, on every machine.
%
%   Y = DCT(S), for an 8-by-8-by-N stack S (any trailing dimensions, N may be 0),
%   returns the stack of the blocks' transforms, of S's size: Y(:,:,k) is
%   DCT(S(:,:,k)). One call on a whole image's blocks is much faster than a loop.
%
%   Arguments
%     A may be of any real, full numeric class (double, single, int8 ... uint64) or
%     logical; it is taken exactly as double(A). Each value is truncated toward zero
%     to a 32-bit integer; NaN, Inf and values beyond that range become -2^31. Sums
%     and products that leave 32 bits wrap. No value is an error.
%     Exactly one output must be asked for: Y = DCT(A) or disp(DCT(A)).
%
%   Refusals (Octave shows "DCT: " before each)
%     "Only one input argument allowed."          DCT() or DCT(A, B)
%     "Only one output argument allowed."         [a, b] = DCT(A), or no output
%     "Input argument must be an 8 by 8 array."   A not 8-by-8 (or 8-by-8-by-...)
%     "Input argument must be a real, full numeric array."   complex, sparse, char,
%                                                 cell, struct, function handle
%     "Input argument is too large."              a stack that cannot be addressed
%     "Output array could not be created."        the host's new array is not the one
%                                                 asked for
%
%   For a codec's level shift, subtract 128 from 8-bit samples first, in double:
%   DCT(double(A) - 128). On a uint8 block, A - 128 saturates at 0 before DCT sees it.
%
%   Examples
%     A = reshape(0:63, 8, 8);
%     Y = DCT(A);
%     Y(1, 1)          % 2016, the sum of 0..63
%
%     % A codec's round trip of an 8-bit block A (double values 0..255):
%     Q = blockdct_table(75);
%     C = round(DCT(A - 128) ./ (8 * Q));     % or blockdct_quantise(DCT(A - 128), Q)
%     R = IDCT(C, Q);                          % A, to within the quantisation
%
%     % A whole image: blockdct_blocks(img) gives the stack, blockdct_image the image.
%
%   See also IDCT, BLOCKDCT_BLOCKS, BLOCKDCT_QUANTISE, BLOCKDCT_TABLE.
