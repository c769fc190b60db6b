%BLOCKDCT_RECOMPRESS  Quantised DCT coefficients requantised through their image, in one pass.
%
%   E2 = BLOCKDCT_RECOMPRESS(E1, Q1, Q2, SZ) decodes the int16 stack E1 of an image of
%   size SZ, quantised by the table Q1, to its 8-bit samples and encodes them again,
%   quantised by Q2: what recompressing a decoded image at another quality does to its
%   coefficients. E2 equals, bit for bit and on every machine,
%
%     blockdct_encode(blockdct_decode(E1, Q1, SZ), Q2)
%
%   without the decoded image: each block is decoded, cropped to the image, padded
%   again by repeating its last row and column and encoded, a block row at a time, and
%   only E2 is allocated. It differs from requantising the coefficients alone,
%   round(double(E1) .* Q1 ./ Q2), wherever the decoded samples were rounded or
%   limited to 0..255.
%
%   E2 = BLOCKDCT_RECOMPRESS(E1, Q1, Q2, SZ, SUB), SUB '4:2:2' or '4:2:0', takes and
%   gives the 1-by-3 cell {Y, Cb, Cr} of a subsampled image's planes, as
%   BLOCKDCT_ENCODE(IMG, Q, SUB) returns it, SZ being the image's [H W] or [H W 3].
%   Each plane is recompressed at its own size: equal to
%   blockdct_encode(blockdct_decode(E1, Q1, SZ, SUB), Q2, SUB), since upsampling
%   repeats each chroma sample and downsampling averages the repeats back. SUB '4:4:4'
%   is the form without a cell.
%
%   Arguments
%     E1 is int16, 8-by-8-by-N or 8-by-8-by-N-by-C, N = ceil(H/8) * ceil(W/8), as
%     BLOCKDCT_ENCODE returns it, or, with SUB, a 1-by-3 cell of such stacks, plane p
%     of the size SIZES(p, :) of [C, SIZES] = BLOCKDCT_ENCODE(IMG, Q, SUB).
%     Q1 and Q2 are each one 8-by-8 table of whole numbers 1..65535 for every channel
%     or plane, or 8-by-8-by-C (with SUB, 8-by-8-by-3), one for each; either may be
%     one table while the other is one per channel.
%     SZ is the image's [H W] or [H W C], as for BLOCKDCT_DECODE.
%     Exactly one output must be asked for. E2 has the form of E1.
%
%   Refusals, each with its error identifier, then its sentence
%     blockdct:blockdct_recompress:nargin      not four inputs, nor five with SUB
%       "Four input arguments allowed, or five with the subsampling '4:4:4', '4:2:2'
%        or '4:2:0'."
%     blockdct:blockdct_recompress:badSubsampling   SUB text of another kind ('420')
%       "Subsampling must be '4:4:4', '4:2:2' or '4:2:0'."
%     blockdct:blockdct_recompress:notInt16    E1 of another class (double, say)
%       "Coefficients must be of class int16, as blockdct_encode returns them."
%     blockdct:blockdct_recompress:cellNeedsSubsampling   a cell without SUB
%     blockdct:blockdct_recompress:planesNotCell   SUB with E1 not a 1-by-3 cell of int16
%     blockdct:blockdct_recompress:planeStack  a plane of another size than SZ gives it
%     blockdct:blockdct_recompress:subsamplingChannels   SUB with SZ of other than 3
%                                              channels
%     and those of BLOCKDCT_DECODE for Q1, Q2 and SZ (tableShape, tableValues,
%     tableCount, badSize, badStack, tooLarge, nargout).
%
%   Example
%     img = uint8(mod(reshape(0:(20 * 28 - 1), 20, 28) * 7, 256));
%     Q1 = blockdct_table(90);
%     Q2 = blockdct_table(50);
%     E1 = blockdct_encode(img, Q1);
%     E2 = blockdct_recompress(E1, Q1, Q2, size(img));
%     isequal(E2, blockdct_encode(blockdct_decode(E1, Q1, size(img)), Q2))  % true
%     plain = int16(round(double(E1) .* Q1 ./ Q2));   % requantising the coefficients alone
%     differ = mean(E2(:) ~= plain(:))                % the share of them it gets wrong
%
%   See also BLOCKDCT_ENCODE, BLOCKDCT_DECODE, BLOCKDCT_TABLE.

%!test
%! % The composition, bit for bit: one table, one per channel, mixed.
%! img = uint8(mod(reshape(0:(13 * 21 * 3 - 1), 13, 21, 3) * 37, 256));
%! Q1 = cat(3, blockdct_table(90), blockdct_table(80, 'chroma'), blockdct_table(70));
%! Q2 = blockdct_table(40);
%! E1 = blockdct_encode(img, Q1);
%! E2 = blockdct_recompress(E1, Q1, Q2, size(img));
%! assert(E2, blockdct_encode(blockdct_decode(E1, Q1, size(img)), Q2));
%! assert(blockdct_recompress(E1(:, :, :, 1), Q1(:, :, 1), Q2, [13 21]), E2(:, :, :, 1));
%!test
%! % The subsampled form, plane by plane.
%! img = uint8(mod(reshape(0:(11 * 19 * 3 - 1), 11, 19, 3) * 29, 256));
%! Q1 = blockdct_table(85); Q2 = cat(3, blockdct_table(50), blockdct_table(30, 'chroma'), blockdct_table(30, 'chroma'));
%! E1 = blockdct_encode(img, Q1, '4:2:0');
%! E2 = blockdct_recompress(E1, Q1, Q2, size(img), '4:2:0');
%! assert(E2, blockdct_encode(blockdct_decode(E1, Q1, size(img), '4:2:0'), Q2, '4:2:0'));
%!error <Four input arguments allowed> E2 = blockdct_recompress(zeros(8, 'int16'), ones(8), ones(8))
%!error <Coefficients must be of class int16> E2 = blockdct_recompress(zeros(8), ones(8), ones(8), [8 8])
%!error <Subsampling must be> E2 = blockdct_recompress(zeros(8, 'int16'), ones(8), ones(8), [8 8], '420')
