% The demo: its table, its two pictures, and that it leaves the caller's state alone;
% and, on the grey image that it returns, that the round trip in one pass gives the
% composed chain's coefficients and image at each of its qualities, with the PSNR it shows.
1;

function fusedIsComposed(results, gray, what)
  check(isa(gray, 'uint8') && ismatrix(gray), [what ': the demo returns its grey uint8 image']);
  for r = results
    Q = blockdct_table(r.quality);
    C = blockdct_quantise(DCT(blockdct_blocks(gray) - 128), Q);
    out = uint8(blockdct_image(IDCT(C, Q), size(gray)));
    fused = blockdct_encode(gray, Q);
    same = isequal(double(fused), C) && isequal(blockdct_decode(fused, Q, size(gray)), out);
    err = double(out) - double(gray);
    shown = abs(r.psnr - 10 * log10(255^2 / mean(err(:) .^ 2))) < 1e-9;
    check(same && shown, sprintf('%s, q = %d: encode and decode give the chain''s results, whose PSNR the demo shows', ...
                                 what, r.quality));
  end
end

folder = tempname();
mkdir(folder);
here = pwd;
unwind_protect
  out = fullfile(folder, 'sub', 'demo.png');
  rand('state', 42);
  before = rand('state');
  figures = get(0, 'Children');
  text = evalc('[r, gray] = blockdct_demo('''', out);');
  fusedIsComposed(r, gray, 'the synthetic image');
  check(isequal([r.quality], [10 25 50 75 90 100]), 'the six qualities');
  check(all(diff([r.psnr]) > 0) && r(end).psnr > 45, 'PSNR rises with quality');
  check(all(diff([r.zeros]) < 0), 'fewer zero coefficients at higher quality');
  check(isequal(rand('state'), before), 'the random number state is left as it was');
  check(isequal(get(0, 'Children'), figures), 'no figure is left behind');
  check(!isempty(strfind(text, out)) && !isempty(strfind(text, 'demo_curves.png')), 'it names both pictures');
  rows = regexp(text, '\n +\d+ +[\d.]+ +[\d.]+% +[\d.]+ +[\d.]+(?=\n)', 'match');
  check(!isempty(strfind(text, 'ms / image   fused ms')) && numel(rows) == 6 && ...
        !isempty(regexp(text, 'fused encode/decode: [\d.]+ ms per image against [\d.]+ ms composed', 'once')), ...
        'the table shows both round trips'' times');

  % Two rows of four 250 x 375 tiles, a row of seven 192-pixel crops, captions, gaps.
  m = imread(out);
  check(isequal(size(m), [3 * 18 + 2 * (250 + 8) + 192, 4 * 375 + 3 * 8]), 'the mosaic''s layout');
  caption = double(m(1:18, 1:120));
  check(any(caption(:) < 100), 'the first tile has its caption');
  curves = imread(fullfile(folder, 'sub', 'demo_curves.png'));
  check(size(curves, 1) > 100 && size(curves, 2) > 100, 'the curves');

  % The region chosen: [row col] of a 48-pixel square, enlarged four times in the bottom
  % row, and outlined on the last tile, black on its edge, then white, then black.
  evalc('blockdct_demo('''', out, [41 121]);');
  m = double(imread(out));
  original = m(18 + (1:250), 1:375);
  check(isequal(m(2 * 276 + 18 + (1:192), 1:192), kron(original(41:88, 121:168), ones(4))), ...
        'the chosen region, enlarged');
  outlined = m(276 + 18 + (1:250), 3 * 383 + (1:375));
  tones = @(r, c) [outlined(r, c), outlined(r - 1, c - 1), outlined(r - 2, c - 2), outlined(r - 3, c - 3)];
  check(isequal(tones(41, 121), [0 255 255 0]) && isequal(tones(41, 140), [0 255 255 0]), ...
        'the outline is black, white, white, black from the region outwards');
  check(isequal(outlined(42:87, 122:167), original(42:87, 122:167)), 'the outline leaves the region''s inside');
  try
    blockdct_demo('', '', [250 1]);
    refused = '';
  catch e
    refused = e.identifier;
  end
  check(strcmp(refused, 'blockdct:badRegion'), 'a region that leaves the image is refused');

  % Captions of one size in pixels, whatever the image's shape.
  [x, y] = meshgrid(1:720, 1:48);
  wide = uint8(128 + 100 * sin(x / 17) .* cos(y / 11));
  heights = [];
  for img = {wide, wide', ''}
    evalc('blockdct_demo(img{1}, out);');
    m = imread(out);
    rows = find(any(m(1:18, 1:60) < 128, 2));
    heights(end + 1) = rows(end) - rows(1) + 1;
  end
  check(all(heights >= 8) && all(heights <= 16) && max(heights) - min(heights) <= 1, ...
        sprintf('the first caption is %s pixels high on a wide, a tall and the default image', mat2str(heights)));

  % Images that do not hold 8-bit samples are converted, and the demo says so.
  text = evalc('r16 = blockdct_demo(uint16(257 * double(wide)), '''');');
  r8 = blockdct_demo(wide, '');
  check(!isempty(strfind(text, 'converted: uint16 values')) && isequal([r16.psnr], [r8.psnr]), ...
        'a uint16 image is scaled to 0..255, and said so');
  text = evalc('r1 = blockdct_demo(double(wide) / 255, '''');');
  check(!isempty(strfind(text, 'scaled by 255')) && isequal([r1.psnr], [r8.psnr]), ...
        'an image of 0..1 is scaled by 255, and said so');
  text = evalc('blockdct_demo(wide, '''');');
  check(isempty(strfind(text, 'converted')), 'a uint8 image is not converted');
  % A black and white image, logical as imread reads a 1-bit PNG, or of 0 and 1 in
  % another class, goes through as 0 and 255, and the demo says so.
  bw = wide > 128;
  r255 = blockdct_demo(255 * uint8(bw), '');
  for img = {bw, uint8(bw), double(bw)}
    text = evalc('[rb, gray] = blockdct_demo(img{1}, '''');');
    check(!isempty(strfind(text, sprintf('converted: %s image of the values 0 and 1 only taken as black and white, 0 and 255', ...
                                         class(img{1})))) && isequal(gray, 255 * uint8(bw)) ...
          && isequal([rb.psnr], [r255.psnr]), ['a black and white ' class(img{1}) ' image is taken as 0 and 255, and said so']);
  end

  % No output file: the current folder, and nothing printed when no result is asked for.
  cd(folder);
  text = evalc('blockdct_demo(uint8(magic(40) * 6))');
  check(exist(fullfile(folder, 'blockdct_demo.png'), 'file') == 2, 'written into the current folder');
  check(exist(fullfile(folder, 'blockdct_demo_curves.png'), 'file') == 2, 'the curves beside it');
  check(isempty(strfind(text, 'ans')), 'a bare call shows no result');
  cd(here);

  % A colour picture stays in colour: YCbCr through the codec with a luminance and a
  % chrominance table, 4:4:4 at each quality and 4:2:0 beside it at q = 75, each with the
  % PSNR over the RGB channels and the share of zero coefficients that it shows.
  state = rand('state');
  rgb = uint8(rand(37, 53, 3) * 255);
  rand('state', state);
  text = evalc('[r, shown, compared] = blockdct_demo(rgb, out);');
  check(!isempty(strfind(text, '37 x 53, colour: YCbCr, 35 blocks of each channel')) && numel(r) == 6, ...
        'an RGB picture of 37 x 53 goes through in colour');
  check(isequal(shown, rgb), 'the demo returns the colour picture that went through');
  ycc = blockdct_rgb2ycbcr(rgb);
  psnrOf = @(x) 10 * log10(255^2 / mean((double(x(:)) - double(rgb(:))) .^ 2));
  for k = 1:numel(r)
    Q = cat(3, blockdct_table(r(k).quality), blockdct_table(r(k).quality, 'chroma'), blockdct_table(r(k).quality, 'chroma'));
    C = blockdct_encode(ycc, Q);
    back = blockdct_ycbcr2rgb(blockdct_decode(C, Q, size(ycc)));
    check(abs(r(k).psnr - psnrOf(back)) < 1e-9 && r(k).zeros == mean(C(:) == 0), ...
          sprintf('colour, q = %d: the PSNR and the zeros of the codec''s round trip', r(k).quality));
  end
  Q = cat(3, blockdct_table(75), blockdct_table(75, 'chroma'), blockdct_table(75, 'chroma'));
  [P, sizes] = blockdct_encode(ycc, Q, '4:2:0');
  back = blockdct_ycbcr2rgb(blockdct_decode(P, Q, size(ycc), '4:2:0'));
  zeros420 = sum(cellfun(@(c) sum(c(:) == 0), P)) / sum(cellfun(@numel, P));
  check(compared.quality == 75 && abs(compared.psnr(2) - psnrOf(back)) < 1e-9 && compared.zeros(2) == zeros420 ...
        && compared.psnr(1) == r(4).psnr && isequal(compared.sizes, [37 53; 19 27; 19 27]), ...
        '4:2:0 at q = 75 beside 4:4:4, with its PSNR and zeros');
  check(!isempty(regexp(text, 'q = 75, 4:2:0: [\d.]+ dB, [\d.]+% zero coefficients of 3776 \(chroma planes 19 x 27\)', 'once')), ...
        'the demo prints the 4:2:0 comparison');
  m = imread(out);
  check(size(m, 3) == 3 && size(m, 1) == 4 * 18 + 3 * (37 + 8) + 37 * 5, ...
        'the colour mosaic: three rows of tiles and one of regions, enlarged, in colour');
  check(isequal(m(18 + (1:37), 1:53, :), rgb), 'the colour mosaic''s first tile is the picture');
  % A picture of three equal channels is grey, and gives the grey demo.
  text = evalc('[r3, g3] = blockdct_demo(repmat(rgb(:, :, 1), [1 1 3]), '''');');
  check(ismatrix(g3) && isequal(g3, rgb(:, :, 1)) && !isempty(strfind(text, 'RGB to its luma')), ...
        'an RGB picture of equal channels is grey');
unwind_protect_cleanup
  cd(here);
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end_unwind_protect
check();
