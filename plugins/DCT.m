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
%   Refusals, checked in this order, each with its error identifier (err.identifier
%   in a catch, or lasterror), then its sentence, which Octave shows after "DCT: "
%     blockdct:DCT:nargin               DCT() or DCT(A, B)
%       "Only one input argument allowed."
%     blockdct:DCT:nargout              [a, b] = DCT(A), or no output
%       "Only one output argument allowed."
%     blockdct:DCT:blockShape           A not 8-by-8 (or 8-by-8-by-...), a scalar
%       "Input argument must be an 8 by 8 array."       struct or a function handle
%                                       (1-by-1) among them
%     blockdct:DCT:notRealNumeric       an 8-by-8 A that is complex, sparse, char,
%       "Input argument must be a real, full numeric array."      cell or a struct array
%     blockdct:DCT:tooLarge             a stack that cannot be addressed
%       "Input argument is too large."
%     blockdct:DCT:badOutput            the host's new array is not the one asked for
%       "Output array could not be created."
%
%   For a codec's level shift, subtract 128 from 8-bit samples first, in double:
%   DCT(double(A) - 128). On a uint8 block, A - 128 saturates at 0 before DCT sees it.
%
%   Examples
%     A = reshape(0:63, 8, 8);
%     Y = DCT(A);
%     Y(1, 1)          % 2016, the sum of 0..63
%
%     % A codec's round trip of one 8-bit block (double values 0..255):
%     A = round(128 + 90 * cos((0:7)' / 4) * cos((0:7) / 6));
%     Q = blockdct_table(75);
%     C = round(DCT(A - 128) ./ (8 * Q));   % or blockdct_quantise(DCT(A - 128), Q)
%     R = IDCT(C, Q);
%     max(abs(R(:) - A(:)))                 % A, to within a few grey levels
%
%     % A whole image: blockdct_blocks gives the stack, blockdct_image the image.
%     img = uint8(repmat(0:4:252, 40, 1));
%     Y = DCT(blockdct_blocks(img) - 128);  % 8x8x40, one block per 8x8 tile
%     size(Y)
%
%   See also IDCT, BLOCKDCT_BLOCKS, BLOCKDCT_QUANTISE, BLOCKDCT_TABLE.

% The help above is this file's only code: the plug-in of the same name is called. The
% tests below run with "test DCT" and in "pkg test blockdct".

%!test
%! A = reshape(0:63, 8, 8);
%! Y = DCT(A);
%! assert(size(Y), [8 8]);
%! assert(class(Y), 'double');
%! assert(Y(1, 1), 2016);
%! assert(Y(2, 1), -146);
%! assert(Y(1, 2), -1166);
%! assert(Y, round(Y));
%!test
%! % 8 times the orthonormal DCT, to within rounding, on a block of 8-bit samples.
%! n = (0:7)';
%! T = sqrt(2 / 8) * cos(pi * (2 * n' + 1) .* n / 16);
%! T(1, :) = sqrt(1 / 8);
%! A = mod(37 * reshape(0:63, 8, 8) + 11, 256) - 128;
%! assert(max(max(abs(DCT(A) - 8 * T * A * T'))) <= 8);
%!test
%! % The DC term is the sum of the truncated inputs; other classes are their doubles.
%! assert(DCT(2.9 * ones(8))(1), 128);
%! assert(DCT(-2.9 * ones(8))(1), -128);
%! A = magic(8);
%! assert(DCT(uint8(A)), DCT(A));
%! assert(DCT(single(A)), DCT(A));
%! assert(DCT(A > 30), DCT(double(A > 30)));
%!test
%! S = reshape(0:255, 8, 8, 4);
%! Y = DCT(S);
%! assert(size(Y), [8 8 4]);
%! assert(Y(:, :, 3), DCT(S(:, :, 3)));
%! assert(size(DCT(zeros(8, 8, 0))), [8 8 0]);
%!error <Only one input argument allowed.> Y = DCT()
%!error <Only one input argument allowed.> Y = DCT(ones(8), ones(8))
%!error <Only one output argument allowed.> [a, b] = DCT(ones(8))
%!error <Only one output argument allowed.> DCT(ones(8))
%!error <Input argument must be an 8 by 8 array.> Y = DCT(ones(8, 7))
%!error <Input argument must be an 8 by 8 array.> Y = DCT(ones(1, 64))
%!error <Input argument must be an 8 by 8 array.> Y = DCT(@sin)
%!error <Input argument must be a real, full numeric array.> Y = DCT(complex(ones(8), 1))
%!error <Input argument must be a real, full numeric array.> Y = DCT(cell(8))
%!error id=blockdct:DCT:nargin Y = DCT()
%!error id=blockdct:DCT:nargout [a, b] = DCT(ones(8))
%!error id=blockdct:DCT:blockShape Y = DCT(ones(8, 7))
%!error id=blockdct:DCT:notRealNumeric Y = DCT(complex(ones(8), 1))
