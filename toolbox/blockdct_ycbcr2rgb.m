function RGB = blockdct_ycbcr2rgb(YCC)
%BLOCKDCT_YCBCR2RGB  RGB of a full-range YCbCr image, as JFIF defines it.
%
%   RGB = BLOCKDCT_YCBCR2RGB(YCC) converts the H-by-W-by-3 uint8 image YCC, Y, Cb, Cr in
%   full range as BLOCKDCT_RGB2YCBCR makes them (and BLOCKDCT_DECODE gives them back),
%   to RGB with the inverse that JFIF gives: for each pixel, in double precision and in
%   this order,
%
%     R = Y + 1.402    (Cr - 128)
%     G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128)
%     B = Y + 1.772    (Cb - 128)
%
%   each rounded to a whole number, halves away from zero, and limited to 0..255, as
%   uint8() does. RGB is H-by-W-by-3 uint8.
%
%   This is the standard's formula in double precision, not the fixed-point conversion of
%   any particular decoder, and not the image package's ycbcr2rgb, which undoes the
%   studio-range form. The Python package's ycbcr_to_rgb gives the same values, bit for
%   bit.
%
%   Example
%     ycc = uint8(cat(3, [76 128], [85 128], [255 128]));
%     rgb = blockdct_ycbcr2rgb(ycc);
%     squeeze(rgb)                       % 254 0 0, and grey 128 128 128
%
%   See also BLOCKDCT_RGB2YCBCR, BLOCKDCT_DECODE.

  if nargin ~= 1
    error('blockdct:usage', 'blockdct_ycbcr2rgb: call as RGB = blockdct_ycbcr2rgb(YCC)');
  end
  if ~isa(YCC, 'uint8')
    error('blockdct:notUint8Image', ['blockdct_ycbcr2rgb: YCC must be uint8: convert an image of 0..1 with ' ...
          'im2uint8(YCC), which is uint8(255 * YCC), and one of 0..255 with uint8(YCC)']);
  end
  if ndims(YCC) ~= 3 || size(YCC, 3) ~= 3
    error('blockdct:badImage', 'blockdct_ycbcr2rgb: YCC must be an H-by-W-by-3 image, not %s', ...
          strjoin(arrayfun(@num2str, size(YCC), 'UniformOutput', false), '-by-'));
  end
  Y = double(YCC(:, :, 1));
  Cb = double(YCC(:, :, 2));
  Cr = double(YCC(:, :, 3));
  RGB = uint8(cat(3, Y + 1.402 * (Cr - 128), ...
                  Y - 0.344136 * (Cb - 128) - 0.714136 * (Cr - 128), ...
                  Y + 1.772 * (Cb - 128)));
end

%!demo
%! % Y alone, chroma at 128: grey. Cr above 128 adds red, Cb above 128 adds blue.
%! ycc = uint8(cat(3, [128 128 128], [128 128 200], [128 200 128]));
%! squeeze(blockdct_ycbcr2rgb(ycc))'
%!test
%! ycc = uint8(cat(3, [76 128 0 255], [85 128 0 255], [255 128 0 255]));
%! assert(double(squeeze(blockdct_ycbcr2rgb(ycc)))', [254 128 0 255; 0 128 135 121; 0 128 0 255]);
%!test
%! % Every colour of a grid comes back within 2 of itself in each channel.
%! [r, g, b] = ndgrid(0:15:255);
%! rgb = uint8(cat(3, r(:), g(:), b(:)));
%! back = blockdct_ycbcr2rgb(blockdct_rgb2ycbcr(rgb));
%! assert(max(abs(double(back(:)) - double(rgb(:)))) <= 2);
%!error id=blockdct:notUint8Image blockdct_ycbcr2rgb(ones(2, 2, 3))
%!error <YCC must be an H-by-W-by-3 image> blockdct_ycbcr2rgb(uint8(ones(2, 2)))
%!error <YCC must be an H-by-W-by-3 image, not 2-by-2-by-4> blockdct_ycbcr2rgb(uint8(ones(2, 2, 4)))
%!error <not 2-by-2-by-3-by-2> blockdct_ycbcr2rgb(uint8(ones(2, 2, 3, 2)))
%!error <YCC must be uint8> blockdct_ycbcr2rgb(true(2, 2, 3))
%!error <call as> blockdct_ycbcr2rgb()
