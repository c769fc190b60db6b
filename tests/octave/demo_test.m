% The demo on its synthetic image and on an RGB image whose sides are not multiples of 8.
out = [tempname() '.png'];
r = blockdct_demo('', out);
check(isequal([r.quality], [10 25 50 75 90 100]), 'the six qualities');
check(all(diff([r.psnr]) > 0) && r(end).psnr > 45, 'PSNR rises with quality');
check(all(diff([r.zeros]) < 0), 'fewer zero coefficients at higher quality');
m = imread(out);
check(isequal(size(m), [250, 5 * 375 + 4 * 8]), 'mosaic of five tiles');
delete(out);

rand('seed', 3);
rgb = uint8(rand(37, 53, 3) * 255);
r = blockdct_demo(rgb, out);
m = imread(out);
check(isequal(size(m), [37, 5 * 53 + 4 * 8]), 'RGB image of 37 x 53');
gray = uint8(round(0.299 * double(rgb(:, :, 1)) + 0.587 * double(rgb(:, :, 2)) + 0.114 * double(rgb(:, :, 3))));
check(isequal(m(:, 1:53), gray), 'the first tile is the luma');
delete(out);
check();
