% Writes the blocks and the image that the Scilab test transforms, and what the Octave
% plug-ins make of them, as raw little-endian values of their class (double, uint8, int16)
% in BLOCKDCT_FIXTURE_DIR: the Scilab plug-ins must give the same.
folder = getenv('BLOCKDCT_FIXTURE_DIR');
if !exist(folder, 'dir')
  mkdir(folder);
end
state = rand('state');
rand('state', 23);
A = round((rand(8, 8, 200) - 0.5) * 2 ^ (rand() * 20 + 4));
A(:, :, 1:50) = floor(rand(8, 8, 50) * 256) - 128;
C = round((rand(8, 8, 200) - 0.5) * 100) .* (rand(8, 8, 200) < 0.25);
C(:, :, 151:200) = round((rand(8, 8, 50) - 0.5) * 2 ^ 20);
Q = 1 + floor(rand(8) * 60);
% An image of three planes for the codec, 29 x 43 so that both edges are padded.
img = uint8(floor(rand(29, 43, 3) * 256));
rand('state', state);
coef = blockdct_encode(img, Q);
% The image as YCbCr planes at 4:2:0 (Y 24 blocks, Cb and Cr 6 each), decoded, and
% recompressed at 2 * Q; and the stack recompressed.
P = blockdct_encode(img, Q, '4:2:0');
E = blockdct_recompress(P, Q, 2 * Q, size(img), '4:2:0');
arrays = struct('name', {'dct_in', 'dct_out', 'idct_coef', 'idct_table', 'idct_out', ...
                         'codec_image', 'codec_coef', 'codec_out', 'sub_y', 'sub_cb', 'sub_cr', 'sub_out', ...
                         'sub_recompressed_cr', 'recompressed'}, ...
                'value', {A, DCT(A), C, Q, IDCT(C, Q), img, coef, blockdct_decode(coef, Q, size(img)), P{:}, ...
                          blockdct_decode(P, Q, size(img), '4:2:0'), E{3}, blockdct_recompress(coef, Q, 2 * Q, size(img))});
for a = arrays
  f = fopen(fullfile(folder, [a.name '.bin']), 'w', 'ieee-le');
  % Each in its own class: double, uint8 or int16.
  fwrite(f, a.value, class(a.value));
  fclose(f);
end
check(all(cellfun(@(n) exist(fullfile(folder, [n '.bin']), 'file') == 2, {arrays.name})), 'fixture written');
check();
