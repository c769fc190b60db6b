%BLOCKDCT_ENCODE  An 8-bit image to its quantised DCT coefficients, in one pass.
%
%   C = BLOCKDCT_ENCODE(IMG, Q) cuts the H-by-W uint8 image IMG into 8-by-8 blocks,
%   padding it to a multiple of 8 by repeating its last row and its last column,
%   subtracts 128, takes each block's DCT and quantises it by the 8-by-8 table Q:
%   round(Y ./ (8 * Q)), halves away from zero. C is an 8-by-8-by-N int16 stack,
%   N = ceil(H/8) * ceil(W/8), in the block order of BLOCKDCT_BLOCKS (down the block
%   grid's columns first). It equals, value for value and on every machine,
%
%     blockdct_quantise(DCT(blockdct_blocks(IMG) - 128), Q)
%
%   without the chain's full-size double arrays: the image is worked through a block
%   row at a time, and only C is allocated.
%
%   An H-by-W-by-C image (an RGB image, say) gives an 8-by-8-by-N-by-C stack; channel
%   c is C(:,:,:,c). An image with no rows or no columns gives a stack of 0 blocks.
%
%   [C, SIZES] = BLOCKDCT_ENCODE(IMG, Q, SUB) subsamples the chroma of a YCbCr image
%   (H-by-W-by-3, Y, Cb, Cr, as BLOCKDCT_RGB2YCBCR gives it) first. SUB is '4:2:0'
%   (chroma halved both ways), '4:2:2' (halved across) or '4:4:4' (none: C is then
%   the stack above). Chroma sample (i, j) is the mean of its 2-by-1 group (4:2:2:
%   columns 2j-1 and 2j of row i, counted from 1) or 2-by-2 group (4:2:0: rows 2i-1
%   and 2i of those columns) of the plane, rounded half up in integers,
%   floor((a + b + 1) / 2) or floor((a + b + c + d + 2) / 4); at an odd last row or
%   column, the missing one repeats it. Y is never subsampled. Each plane is padded to
%   its own block grid and coded with its own table: C is the 1-by-3 cell {Y, Cb, Cr}
%   of 8-by-8-by-N_p int16 stacks, each in the block order above for its plane, and
%   SIZES the 3-by-2 planes' sizes [h w]: [H W; ceil(H/2) ceil(W/2); ...] for 4:2:0,
%   [H W; H ceil(W/2); ...] for 4:2:2. BLOCKDCT_DECODE(C, Q, size(IMG), SUB) and
%   BLOCKDCT_RECOMPRESS take the cell back. IMG must be YCbCr: an RGB image is
%   subsampled as it is, without a word, its green and blue halved.
%
%   Arguments
%     IMG must be uint8. Convert other images first: im2uint8(IMG) for images scaled
%     to 0..1 (double or single) or 0..65535 (uint16); uint8(IMG) for values that
%     are already whole numbers 0..255. A black and white image (logical, as imread
%     reads a 1-bit PNG, or uint8 of only 0 and 1) becomes 0 and 255 with
%     255 * uint8(IMG): uint8(IMG) alone is encoded, without a word, as the samples
%     0 and 1, near black.
%     IMG is H-by-W or H-by-W-by-C, channels last: a channels-first C-by-H-by-W
%     array (as a Python array can arrive) is encoded, without a word, as an image
%     of C rows, H columns and W channels; pass permute(IMG, [2 3 1]). BLOCKDCT_BLOCKS
%     warns of both.
%     Q is a real 8-by-8 table of whole numbers 1..65535, in the orientation of a
%     coefficient block (Q(1,1) for the DC term), as BLOCKDCT_TABLE returns it, used
%     for every channel; or an 8-by-8-by-C array of them, Q(:,:,c) for channel c (the
%     luminance table for Y and the chrominance one for Cb and Cr, say). A table
%     typed as 64 values row by row must be transposed: reshape(q, 8, 8)'.
%     SUB is one of the texts '4:4:4', '4:2:2' and '4:2:0'; with '4:2:2' or '4:2:0',
%     IMG has 3 channels, and Q is one table or 8-by-8-by-3.
%     Exactly one output must be asked for; with SUB, one or two.
%
%   Refusals, each with its error identifier (err.identifier in a catch, or
%   lasterror), then its sentence, which Octave shows after "blockdct_encode: "
%     blockdct:blockdct_encode:nargin          not two inputs, nor three with SUB text
%       "Two input arguments allowed, or three with the subsampling '4:4:4', '4:2:2'
%        or '4:2:0'."
%     blockdct:blockdct_encode:badSubsampling  SUB text of another kind ('420', '4:1:1')
%       "Subsampling must be '4:4:4', '4:2:2' or '4:2:0'."
%     blockdct:blockdct_encode:subsamplingChannels   '4:2:2' or '4:2:0' for an image
%       "Subsampling '4:2:2' or '4:2:0' is for images of 3   of other than 3 channels
%        channels (Y, Cb, Cr); convert with blockdct_rgb2ycbcr, or use '4:4:4'."
%     blockdct:blockdct_encode:nargout         with SUB, no output or three
%       "One or two output arguments allowed with a subsampling: C, or [C, SIZES]."
%     blockdct:blockdct_encode:nargout         no output, or two
%       "Only one output argument allowed."
%     blockdct:blockdct_encode:notUint8Image   IMG not uint8
%       "Image must be of class uint8: convert it with im2uint8, or with uint8 if its
%        values are 0..255."
%     blockdct:blockdct_encode:badImage        IMG complex, or of more than 3
%       "Image must be a real H by W or H by W by C array."    dimensions
%     blockdct:blockdct_encode:notRealNumeric  Q complex, sparse, char, cell, struct, ...
%       "Input argument must be a real, full numeric array."
%     blockdct:blockdct_encode:tableShape      Q neither 8-by-8 nor 8-by-8-by-C
%       "Quantisation table must be an 8 by 8 array."
%     blockdct:blockdct_encode:tableValues     an entry of Q not a whole number 1..65535
%       "Quantisation table entries must be whole numbers from 1 to 65535."
%     blockdct:blockdct_encode:tableCount      Q 8-by-8-by-K, K not 1 nor IMG's channels
%       "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of
%        the image's C channels."
%     blockdct:blockdct_encode:tooLarge        a stack that cannot be addressed
%       "Input argument is too large."
%     blockdct:blockdct_encode:badOutput       the host's new array is not the one
%       "Output array could not be created."   asked for
%
%   Example
%     img = uint8(reshape(0:255, 16, 16));
%     Q = blockdct_table(75);
%     C = blockdct_encode(img, Q);            % 8x8x4 int16
%     R = blockdct_decode(C, Q, size(img));   % uint8, img to within the quantisation
%
%     rgb = uint8(cat(3, repmat(0:8:255, 20, 1), repmat((0:19)' * 12, 1, 32), 90 * ones(20, 32)));
%     ycc = blockdct_rgb2ycbcr(rgb);
%     Q3 = cat(3, blockdct_table(75), blockdct_table(75, 'chroma'), blockdct_table(75, 'chroma'));
%     [P, SIZES] = blockdct_encode(ycc, Q3, '4:2:0');   % {8x8x12, 8x8x4, 8x8x4}; [20 32; 10 16; 10 16]
%     R = blockdct_ycbcr2rgb(blockdct_decode(P, Q3, size(ycc), '4:2:0'));
%
%   See also BLOCKDCT_DECODE, BLOCKDCT_BLOCKS, BLOCKDCT_QUANTISE, BLOCKDCT_TABLE, DCT.

%!test
%! % The composed chain's values, for grey and colour images of odd sizes.
%! img = uint8(mod(reshape(0:(13 * 21 * 3 - 1), 13, 21, 3) * 37, 256));
%! Q = blockdct_table(50);
%! C = blockdct_encode(img, Q);
%! assert(class(C), 'int16');
%! assert(size(C), [8 8 6 3]);
%! assert(double(C), blockdct_quantise(DCT(blockdct_blocks(img) - 128), Q));
%! assert(blockdct_encode(img(:, :, 2), Q), C(:, :, :, 2));
%!test
%! % A flat image has only DC terms: (v - 128) * 64 / (8 * Q(1,1)), rounded.
%! C = blockdct_encode(uint8(200 * ones(8)), ones(8));
%! assert(C(1), int16(576));
%! assert(nnz(C), 1);
%! assert(size(blockdct_encode(zeros(0, 5, 'uint8'), ones(8))), [8 8 0]);
%!error <Two input arguments allowed, or three> C = blockdct_encode(uint8(1))
%!error <Subsampling must be> C = blockdct_encode(zeros(8, 8, 3, 'uint8'), ones(8), '420')
%!error <is for images of 3 channels> C = blockdct_encode(uint8(1), ones(8), '4:2:0')
%!test
%! % 4:2:0 of a 3 by 3 image: the chroma 2 by 2, its odd edge repeated, means rounded half up.
%! ycc = zeros(3, 3, 3, 'uint8'); ycc(:, :, 2) = [10 11 50; 12 14 60; 100 101 200];
%! [C, SIZES] = blockdct_encode(ycc, ones(8), '4:2:0');
%! assert(SIZES, [3 3; 2 2; 2 2]);
%! cb = [12 55; 101 200];  % (10+11+12+14+2)/4 = 12.25, (50+60+50+60+2)/4 = 55.5, ...
%! assert(C{2}, blockdct_encode(uint8(cb), ones(8)));
%!error <Only one output argument allowed.> [a, b] = blockdct_encode(uint8(1), ones(8))
%!error <Image must be of class uint8> C = blockdct_encode(ones(8), ones(8))
%!error <Quantisation table must be an 8 by 8 array.> C = blockdct_encode(uint8(1), ones(1, 64))
%!error <Quantisation table entries must be whole numbers from 1 to 65535.> C = blockdct_encode(uint8(1), 1.5 * ones(8))
%!test
%! % A table per channel: each channel quantised with its own table.
%! img = uint8(mod(reshape(0:(13 * 21 * 3 - 1), 13, 21, 3) * 53, 256));
%! Q = cat(3, blockdct_table(50), blockdct_table(50, 'chroma'), blockdct_table(90));
%! C = blockdct_encode(img, Q);
%! for k = 1:3
%!   assert(C(:, :, :, k), blockdct_encode(img(:, :, k), Q(:, :, k)));
%! end
%! assert(blockdct_encode(img, repmat(Q(:, :, 2), [1 1 3])), blockdct_encode(img, Q(:, :, 2)));
%!error <Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image's C channels.> C = blockdct_encode(zeros(8, 8, 3, 'uint8'), ones(8, 8, 2))
%!test
%! % blockdct_quantise states the table rule in Octave; the plug-ins take it from the library.
%! for v = [1 2 255 65535 0 -1 65536 0.5 1.5 65534.5 1-eps 1+eps 65535+2^-37 -0 2^53 NaN Inf -Inf]
%!   Q = ones(8); Q(4, 6) = v;
%!   try, C = blockdct_encode(uint8(1), Q); plugin = true; catch, plugin = false; end
%!   try, Y = blockdct_quantise(zeros(8), Q); helper = true; catch, helper = false; end
%!   assert(helper == plugin, sprintf('table entry %g: the helper and the plug-in disagree', v));
%! end
