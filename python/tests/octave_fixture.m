% Writes generated images and blocks, and what the Octave plug-ins and helpers make of them,
% into BLOCKDCT_FIXTURE_DIR, for the Python suite to compare with. Each array is one file,
% NAME.f64: little-endian doubles, first the number of dimensions and the dimensions, then
% the values in Octave's (column-major) order. Run with the plug-ins and the toolbox on the
% path.
folder = getenv('BLOCKDCT_FIXTURE_DIR');
if !exist(folder, 'dir')
  mkdir(folder);
end

function put(folder, name, value)
  f = fopen(fullfile(folder, [name '.f64']), 'w', 'ieee-le');
  fwrite(f, [ndims(value), size(value)], 'double');
  fwrite(f, double(value), 'double');
  fclose(f);
end

state = rand('state');
rand('state', 29);

% Images: each goes through the helpers and both plug-ins with its own table.
[x, y] = meshgrid(1:45, 1:37);
images = struct( ...
  'name', {'grey', 'real', 'rgb', 'mask', 'tiny', 'tile'}, ...
  'value', {uint8(min(255, max(0, 120 + 90 * sin(x / 7) .* cos(y / 5) + 30 * rand(37, 45)))), ...
            (rand(20, 16) - 0.5) * 700, ...
            uint8(255 * rand(17, 9, 3)), ...
            rand(11, 13) > 0.5, ...
            uint8(201), ...
            uint8(mod((1:16)' * (1:24) * 7, 256))}, ...
  'quality', {75, 30, 90, 10, 100, 50}, ...
  'kind', {'luma', 'chroma', 'luma', 'chroma', 'luma', 'chroma'});
for im = images
  S = blockdct_blocks(im.value);
  Q = blockdct_table(im.quality, im.kind);
  Y = DCT(S - 128);
  C = blockdct_quantise(Y, Q);
  R = IDCT(C, Q);
  put(folder, [im.name '_image'], im.value);
  put(folder, [im.name '_blocks'], S);
  put(folder, [im.name '_dct'], Y);
  put(folder, [im.name '_quantised'], C);
  put(folder, [im.name '_idct'], R);
  put(folder, [im.name '_back'], blockdct_image(R, size(im.value)));
  % The fused calls: decode from the chain's double coefficients, and for 8-bit images
  % encode, and decode from its int16 stack.
  put(folder, [im.name '_decoded'], blockdct_decode(C, Q, size(im.value)));
  if isa(im.value, 'uint8')
    E = blockdct_encode(im.value, Q);
    put(folder, [im.name '_encoded'], E);
    put(folder, [im.name '_encoded_decoded'], blockdct_decode(E, Q, size(im.value)));
  end
end

% Every table: tables(:, :, q, 1) luma, tables(:, :, q, 2) chroma.
tables = zeros(8, 8, 100, 2);
for q = 1:100
  tables(:, :, q, 1) = blockdct_table(q);
  tables(:, :, q, 2) = blockdct_table(q, 'chroma');
end
put(folder, 'tables', tables);
put(folder, 'zigzag', blockdct_zigzag());

% Stacks of blocks, wide values among them, in double and in other classes.
A = round((rand(8, 8, 300) - 0.5) .* 2 .^ (rand(1, 1, 300) * 28 + 4));
A(:, :, 1:60) = floor(rand(8, 8, 60) * 256) - 128;
C = round((rand(8, 8, 300) - 0.5) * 100) .* (rand(8, 8, 300) < 0.25);
C(:, :, 201:300) = round((rand(8, 8, 100) - 0.5) * 2 ^ 20);
Q = 1 + floor(rand(8) * 60);
F = (rand(8, 8, 50) - 0.5) * 3e5;
put(folder, 'dct_in', A);
put(folder, 'dct_out', DCT(A));
put(folder, 'dct_int16_out', DCT(int16(A)));
put(folder, 'dct_single_in', F);
put(folder, 'dct_single_out', DCT(single(F)));
put(folder, 'idct_coef', C);
put(folder, 'idct_table', Q);
put(folder, 'idct_out', IDCT(C, Q));
put(folder, 'idct_int32_uint8_out', IDCT(int32(C), uint8(Q)));
% Quantisation where half of the quotients are halves, which round away from zero.
H = (floor(rand(8, 8, 20) * 64) - 32) * 8 + 4 * (rand(8, 8, 20) < 0.5);
put(folder, 'halves_in', H);
put(folder, 'halves_out', blockdct_quantise(H, ones(8)));
% The fused calls with a table of large entries, up to 65535, on the first image.
L = 1 + floor(rand(8) * 65535);
L(1, 2) = 65535;
L(1, 1) = 2;
G = images(1).value;
put(folder, 'large_table', L);
put(folder, 'large_encoded', blockdct_encode(G, L));
put(folder, 'large_decoded', blockdct_decode(blockdct_encode(G, L), L, size(G)));
% A table per channel: the rgb image with the luma table for its first channel and the
% chroma one for the others, and with three tables of large entries.
T = cat(3, blockdct_table(75), blockdct_table(75, 'chroma'), blockdct_table(75, 'chroma'));
M = cat(3, L, 1 + floor(rand(8) * 65535), 1 + floor(rand(8) * 65535));
RGB = images(3).value;
put(folder, 'per_channel_tables', T);
put(folder, 'per_channel_encoded', blockdct_encode(RGB, T));
put(folder, 'per_channel_decoded', blockdct_decode(blockdct_encode(RGB, T), T, size(RGB)));
put(folder, 'per_channel_large_tables', M);
put(folder, 'per_channel_large_encoded', blockdct_encode(RGB, M));
put(folder, 'per_channel_large_decoded', blockdct_decode(blockdct_encode(RGB, M), M, size(RGB)));

% Colour: an RGB image in full-range YCbCr, a table per channel (luma for Y, chroma for
% Cb and Cr), composed and fused per channel, and back in RGB.
rgb = uint8(min(255, max(0, cat(3, 128 + 100 * sin(x / 6), 128 + 90 * cos(y / 4), 60 + x + y) ...
                          + 20 * rand(37, 45, 3))));
ycc = blockdct_rgb2ycbcr(rgb);
Q3 = cat(3, blockdct_table(75), blockdct_table(75, 'chroma'), blockdct_table(75, 'chroma'));
C3 = blockdct_quantise(DCT(blockdct_blocks(ycc) - 128), Q3);
R3 = zeros(size(C3));
for k = 1:3
  R3(:, :, :, k) = IDCT(C3(:, :, :, k), Q3(:, :, k));
end
put(folder, 'colour_rgb', rgb);
put(folder, 'colour_ycbcr', ycc);
put(folder, 'colour_tables', Q3);
put(folder, 'colour_quantised', C3);
put(folder, 'colour_back', blockdct_ycbcr2rgb(uint8(blockdct_image(R3, size(ycc)))));
% Every colour of a grid, taken as RGB and as YCbCr.
[r, g, b] = ndgrid(0:5:255);
grid3 = uint8(cat(3, r(:), g(:), b(:)));
put(folder, 'colour_grid', grid3);
put(folder, 'colour_grid_ycbcr', blockdct_rgb2ycbcr(grid3));
put(folder, 'colour_grid_rgb', blockdct_ycbcr2rgb(grid3));
% The conversions that the hints give: of 0..1 (with products that are halves), of every
% uint16, of samples shifted to -128..127.
u = [rand(1, 2000), (0:255) / 255, ((0:254) + 0.5) / 255, 0.5, 1, 0];
put(folder, 'unit_values', u);
put(folder, 'unit_uint8', uint8(255 * u));
put(folder, 'unit_single_uint8', uint8(255 * single(u)));
put(folder, 'uint16_uint8', uint8(double(uint16(0:65535)) / 257));
% The coefficient plane of the first image's blocks.
put(folder, 'grey_plane', blockdct_to_plane(blockdct_encode(G, Q3(:, :, 1)), 8 * ceil(size(G) / 8)));
% The colour image's YCbCr with its chroma subsampled, 4:2:2 and 4:2:0: each plane's stack,
% the image decoded, and the planes recompressed at quality 40 (one table for all three).
Q40 = blockdct_table(40);
for sub = {'4:2:2', '4:2:0'}
  name = strrep(sub{1}, ':', '');
  P = blockdct_encode(ycc, Q3, sub{1});
  E = blockdct_recompress(P, Q3, Q40, size(ycc), sub{1});
  for p = 1:3
    put(folder, sprintf('sub%s_plane%d', name, p), P{p});
    put(folder, sprintf('sub%s_recompressed%d', name, p), E{p});
  end
  put(folder, ['sub' name '_decoded'], blockdct_decode(P, Q3, size(ycc), sub{1}));
end
put(folder, 'colour_recompressed', blockdct_recompress(blockdct_encode(ycc, Q3), Q3, Q40, size(ycc)));
rand('state', state);
