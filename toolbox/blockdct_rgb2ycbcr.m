function YCC = blockdct_rgb2ycbcr(RGB)
%BLOCKDCT_RGB2YCBCR  Full-range YCbCr of an RGB image, as JFIF defines it.
%
%   YCC = BLOCKDCT_RGB2YCBCR(RGB) converts the H-by-W-by-3 uint8 image RGB to full-range
%   YCbCr with the ITU-R BT.601 coefficients, as JFIF defines it: for each pixel, in
%   double precision and in this order,
%
%     Y  =       0.299    R + 0.587    G + 0.114    B
%     Cb = 128 - 0.168736 R - 0.331264 G + 0.5      B
%     Cr = 128 + 0.5      R - 0.418688 G - 0.081312 B
%
%   each rounded to a whole number, halves away from zero, and limited to 0..255, as
%   uint8() does. YCC is H-by-W-by-3 uint8: Y, Cb, Cr, all three spanning 0..255 with the
%   chroma centred on 128, the form that BLOCKDCT_TABLE(Q, 'chroma') is made for.
%
%   This is the standard's formula in double precision, not the fixed-point conversion of
%   any particular decoder, which may differ from it by one here and there. It is not the
%   image package's rgb2ycbcr either: that is the studio-range form of BT.601, Y in
%   16..235 and chroma in 16..240. The Python package's rgb_to_ycbcr gives the same
%   values, bit for bit.
%
%   RGB must be uint8, as for BLOCKDCT_ENCODE: convert an image of 0..1 with
%   im2uint8(RGB), which is uint8(255 * RGB), and one of 0..255 with uint8(RGB).
%
%   Example
%     rgb = uint8(cat(3, [255 0; 128 10], [0 255; 128 200], [0 0; 128 30]));
%     ycc = blockdct_rgb2ycbcr(rgb);
%     squeeze(ycc(1, 1, :))'             % pure red: 76 85 255
%     back = blockdct_ycbcr2rgb(ycc);    % within 1 or 2 of rgb in each channel
%
%   See also BLOCKDCT_YCBCR2RGB, BLOCKDCT_TABLE, BLOCKDCT_ENCODE.

  if nargin ~= 1
    error('blockdct:usage', 'blockdct_rgb2ycbcr: call as YCC = blockdct_rgb2ycbcr(RGB)');
  end
  [R, G, B] = colourPlanes(RGB, 'blockdct_rgb2ycbcr', 'RGB');
  YCC = uint8(cat(3, 0.299 * R + 0.587 * G + 0.114 * B, ...
                  128 - 0.168736 * R - 0.331264 * G + 0.5 * B, ...
                  128 + 0.5 * R - 0.418688 * G - 0.081312 * B));
end

% The three channels of an H-by-W-by-3 uint8 image, as doubles, or the refusal.
function [a, b, c] = colourPlanes(img, name, arg)
  if ~isa(img, 'uint8')
    error('blockdct:notUint8Image', ['%s: %s must be uint8: convert an image of 0..1 with ' ...
          'im2uint8(%s), which is uint8(255 * %s), and one of 0..255 with uint8(%s)'], name, arg, arg, arg, arg);
  end
  if ndims(img) ~= 3 || size(img, 3) ~= 3
    error('blockdct:badImage', '%s: %s must be an H-by-W-by-3 image, not %s', name, arg, ...
          strjoin(arrayfun(@num2str, size(img), 'UniformOutput', false), '-by-'));
  end
  a = double(img(:, :, 1));
  b = double(img(:, :, 2));
  c = double(img(:, :, 3));
end

%!demo
%! % Red, green, blue, white and grey: their Y, Cb and Cr.
%! rgb = uint8(cat(3, [255 0 0 255 128], [0 255 0 255 128], [0 0 255 255 128]));
%! ycc = blockdct_rgb2ycbcr(rgb);
%! squeeze(ycc)'
%! % And back, each channel within 2 of where it started.
%! squeeze(blockdct_ycbcr2rgb(ycc))'
%!test
%! rgb = uint8(cat(3, [255 0 0 255], [0 255 0 255], [0 0 255 255]));
%! assert(class(blockdct_rgb2ycbcr(rgb)), 'uint8');
%! assert(double(squeeze(blockdct_rgb2ycbcr(rgb)))', [76 150 29 255; 85 44 255 128; 255 21 107 128]);
%!test
%! % Against the formula written out, pixel by pixel, and halves away from zero.
%! rand('seed', 3);
%! rgb = uint8(floor(256 * rand(5, 7, 3)));
%! ycc = blockdct_rgb2ycbcr(rgb);
%! for i = 1:5
%!   for j = 1:7
%!     p = double(squeeze(rgb(i, j, :)));
%!     y = [0.299 * p(1) + 0.587 * p(2) + 0.114 * p(3), ...
%!          128 - 0.168736 * p(1) - 0.331264 * p(2) + 0.5 * p(3), ...
%!          128 + 0.5 * p(1) - 0.418688 * p(2) - 0.081312 * p(3)];
%!     assert(double(squeeze(ycc(i, j, :)))', min(255, max(0, sign(y) .* floor(abs(y) + 0.5))));
%!   end
%! end
%!error id=blockdct:notUint8Image blockdct_rgb2ycbcr(rand(4, 4, 3))
%!error <RGB must be uint8: convert an image of 0..1 with im2uint8\(RGB\), which is uint8\(255 \* RGB\)> blockdct_rgb2ycbcr(rand(4, 4, 3))
%!error <RGB must be an H-by-W-by-3 image, not 4-by-4> blockdct_rgb2ycbcr(uint8(zeros(4)))
%!error <not 3-by-4-by-5> blockdct_rgb2ycbcr(uint8(zeros(3, 4, 5)))
%!error <not 2-by-2-by-3-by-2> blockdct_rgb2ycbcr(uint8(ones(2, 2, 3, 2)))
%!error <RGB must be uint8> blockdct_rgb2ycbcr(int16(ones(2, 2, 3)))
%!error <call as> blockdct_rgb2ycbcr()
