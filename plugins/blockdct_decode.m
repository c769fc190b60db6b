%BLOCKDCT_DECODE  Quantised DCT coefficients back to an 8-bit image, in one pass.
%
%   IMG = BLOCKDCT_DECODE(C, Q, SZ) dequantises every 8-by-8 block of the stack C by
%   the table Q and takes its inverse DCT as IDCT does (plus 128, limited to 0..255),
%   puts the blocks back in their places, down the block grid's columns first, and
%   crops to SZ = [H W], the image's own size. IMG is an H-by-W uint8 image. It equals,
%   value for value and on every machine,
%
%     uint8(blockdct_image(IDCT(C, Q), SZ))
%
%   without the chain's full-size double arrays: the stack is worked through a block
%   row at a time, and only IMG is allocated. BLOCKDCT_DECODE(BLOCKDCT_ENCODE(IMG, Q),
%   Q, SIZE(IMG)) is a codec's whole round trip.
%
%   For an 8-by-8-by-N-by-C stack, SZ is [H W C] (or [H W], C being size(C, 4)), and
%   IMG is H-by-W-by-C. N must be ceil(H/8) * ceil(W/8); an H or W of 0 takes a stack
%   of 0 blocks and gives an empty image.
%
%   IMG = BLOCKDCT_DECODE(C, Q, SZ, SUB), SUB '4:2:2' or '4:2:0', decodes the 1-by-3
%   cell {Y, Cb, Cr} of a subsampled image's planes, as [C, SIZES] =
%   BLOCKDCT_ENCODE(IMG, Q, SUB) gives it, SZ being the image's own size, [H W] or
%   [H W 3]: each plane is decoded at its own size, and each chroma sample repeated
%   into its 2-by-1 or 2-by-2 group, cropped to H-by-W. IMG is H-by-W-by-3 YCbCr
%   (BLOCKDCT_YCBCR2RGB gives RGB). SUB '4:4:4' is the form without a cell.
%
%   Arguments
%     C may be of any real, full numeric class or logical, taken as double() (int16,
%     as BLOCKDCT_ENCODE returns it, and double are read in place; other classes are
%     converted into a copy first). As in IDCT, values truncate toward zero to 32-bit
%     integers and are then reduced to their low 16 bits; no value is an error.
%     Q is a real 8-by-8 table of whole numbers 1..65535, the one C was quantised by,
%     or the 8-by-8-by-C tables, one per channel, that BLOCKDCT_ENCODE was given.
%     SZ holds 2 or 3 whole numbers, of any real numeric class but logical: size(IMG)
%     will do.
%     Exactly one output must be asked for.
%
%   Refusals, each with its error identifier (err.identifier in a catch, or
%   lasterror), then its sentence, which Octave shows after "blockdct_decode: "
%     blockdct:blockdct_decode:nargin          not three inputs, nor four with SUB text
%       "Three input arguments allowed, or four with the subsampling '4:4:4', '4:2:2'
%        or '4:2:0'."
%     blockdct:blockdct_decode:badSubsampling  SUB text of another kind ('420')
%       "Subsampling must be '4:4:4', '4:2:2' or '4:2:0'."
%     blockdct:blockdct_decode:cellNeedsSubsampling   a cell, SUB forgotten
%       "A cell of coefficient planes needs its subsampling, '4:2:2' or '4:2:0', as
%        the last input."
%     blockdct:blockdct_decode:planesNotCell   with SUB, C not a 1-by-3 cell of int16
%       "Coefficients of a subsampled image must be a 1 by 3 cell {Y, Cb, Cr} of int16
%        stacks, as blockdct_encode(IMG, Q, SUB) returns them."
%     blockdct:blockdct_decode:planeStack      a plane of another size: planes in
%       "Each coefficient plane must be 8 by 8 by N, ...   another order, SZ of a plane,
%        for its plane of [h w] (the SIZES of blockdct_encode),   another SUB
%        and SZ the image's [H W] or [H W 3]."
%     blockdct:blockdct_decode:subsamplingChannels   with SUB, SZ of other than 3
%                                              channels
%     blockdct:blockdct_decode:nargout         no output, or two
%       "Only one output argument allowed."
%     blockdct:blockdct_decode:notRealNumeric  C or Q complex, sparse, char, cell,
%       "Input argument must be a real, full numeric array."   struct, ...
%     blockdct:blockdct_decode:tableShape      Q neither 8-by-8 nor 8-by-8-by-C
%       "Quantisation table must be an 8 by 8 array."
%     blockdct:blockdct_decode:tableValues     an entry of Q not a whole number 1..65535
%       "Quantisation table entries must be whole numbers from 1 to 65535."
%     blockdct:blockdct_decode:badSize         SZ of another length, logical, or with
%       "Image size must be [H W] or [H W C], in whole numbers."   negative, fractional
%                                              or non-finite values
%     blockdct:blockdct_decode:badStack        C of another size
%       "Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image
%        of size [H W C]."
%     blockdct:blockdct_decode:tableCount      Q 8-by-8-by-K, K not 1 nor the channels
%       "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of
%        the image's C channels."
%     blockdct:blockdct_decode:tooLarge        an image that cannot be addressed (a size
%       "Input argument is too large."         of 2^53 or more, say)
%     blockdct:blockdct_decode:noMemory        no memory to convert C to double
%       "Not enough memory to convert the coefficients to double."
%     blockdct:blockdct_decode:badOutput       the host's new array is not the one
%       "Output array could not be created."   asked for
%
%   Example
%     img = uint8(reshape(0:255, 16, 16));
%     Q = blockdct_table(75);
%     R = blockdct_decode(blockdct_encode(img, Q), Q, size(img));
%     max(abs(double(R(:)) - double(img(:))))   % small: the quantisation's error
%
%     Q = blockdct_table(75);
%     ycc = uint8(cat(3, repmat(0:8:255, 24, 1), 128 + repmat((0:23)' * 4, 1, 32), 100 * ones(24, 32)));
%     [P, SIZES] = blockdct_encode(ycc, Q, '4:2:0');  % SIZES [24 32; 12 16; 12 16]
%     R = blockdct_decode(P, Q, size(ycc), '4:2:0');    % 24x32x3 uint8
%
%   See also BLOCKDCT_ENCODE, BLOCKDCT_IMAGE, IDCT, BLOCKDCT_TABLE.

%!test
%! % The composed chain's image, for grey and colour images of odd sizes.
%! img = uint8(mod(reshape(0:(13 * 21 * 3 - 1), 13, 21, 3) * 37, 256));
%! Q = blockdct_table(50);
%! C = blockdct_encode(img, Q);
%! out = blockdct_decode(C, Q, size(img));
%! assert(class(out), 'uint8');
%! assert(out, uint8(blockdct_image(IDCT(C, Q), size(img))));
%! assert(blockdct_decode(double(C), Q, size(img)), out);
%! assert(blockdct_decode(C(:, :, :, 3), Q, [13 21]), out(:, :, 3));
%!test
%! % Only a DC term: every sample is D/8 rounded, plus 128.
%! C = zeros(8, 8, 'int16'); C(1) = 12;
%! assert(blockdct_decode(C, ones(8), [5 3]), uint8(130 * ones(5, 3)));
%!error <Three input arguments allowed, or four> img = blockdct_decode(zeros(8), ones(8))
%!error <needs its subsampling> img = blockdct_decode({zeros(8, 'int16')}, ones(8), [8 8])
%!error <must be a 1 by 3 cell> img = blockdct_decode(zeros(8, 'int16'), ones(8), [8 8], '4:2:0')
%!test
%! % Upsampling repeats each chroma sample into its group, cropped to the image.
%! P = {zeros(8, 8, 'int16'), zeros(8, 8, 'int16'), zeros(8, 8, 'int16')};
%! P{2}(1) = 8;  % a flat chroma plane of 129
%! img = blockdct_decode(P, ones(8), [5 3], '4:2:2');
%! assert(size(img), [5 3 3]);
%! assert(img(:, :, 2), uint8(129 * ones(5, 3)));
%!error <Only one output argument allowed.> [a, b] = blockdct_decode(zeros(8), ones(8), [8 8])
%!error <Coefficients must be 8 by 8 by N by C> img = blockdct_decode(zeros(8, 8, 2), ones(8), [8 8])
%!error <Image size must be \[H W\] or \[H W C\], in whole numbers.> img = blockdct_decode(zeros(8), ones(8), [8 8.5])
%!error <Quantisation table entries must be whole numbers from 1 to 65535.> img = blockdct_decode(zeros(8), zeros(8), [8 8])
%!test
%! % A table per channel: each channel decoded with its own table.
%! img = uint8(mod(reshape(0:(13 * 21 * 3 - 1), 13, 21, 3) * 53, 256));
%! Q = cat(3, blockdct_table(50), blockdct_table(50, 'chroma'), blockdct_table(90));
%! C = blockdct_encode(img, Q);
%! out = blockdct_decode(C, Q, size(img));
%! for k = 1:3
%!   assert(out(:, :, k), blockdct_decode(C(:, :, :, k), Q(:, :, k), [13 21]));
%! end
%! assert(blockdct_decode(C, Q, [13 21]), out);
%!error <Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image's C channels.> img = blockdct_decode(zeros(8, 8, 1, 3), ones(8, 8, 2), [8 8 3])
