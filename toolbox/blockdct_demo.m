function varargout = blockdct_demo(image, outfile, region)
%BLOCKDCT_DEMO  An image through a block codec's transforms at six qualities.
%
%   BLOCKDCT_DEMO cuts a synthetic test image into 8x8 blocks (BLOCKDCT_BLOCKS),
%   subtracts 128, takes DCT, quantises with the example luminance table of the JPEG
%   standard scaled to each quality q (BLOCKDCT_TABLE, BLOCKDCT_QUANTISE),
%   reconstructs with IDCT and the same table, and puts the image back together
%   (BLOCKDCT_IMAGE). For q = 10, 25, 50, 75, 90 and 100 it also times the same round
%   trip in one pass each way (BLOCKDCT_ENCODE, BLOCKDCT_DECODE), which gives the same
%   coefficients and the same image. It prints the PSNR, the share of zero
%   coefficients and the time per image of both forms, then the median of the fused
%   form's times against the composed chain's, and writes two pictures into the
%   current folder:
%     blockdct_demo.png          the original and the six reconstructions, each
%                                captioned with its quality and PSNR, and below them
%                                the same small region of each enlarged (nearest
%                                neighbour), where block edges and ringing show; the
%                                last tile outlines that region in black and white
%     blockdct_demo_curves.png   PSNR and the share of zero coefficients against q
%
%   BLOCKDCT_DEMO(IMAGE) takes any file that imread reads, or a matrix. A colour
%   (RGB) picture stays in colour: it goes through the codec as YCbCr
%   (BLOCKDCT_RGB2YCBCR), Y with the luminance table and Cb and Cr with the
%   chrominance one (BLOCKDCT_TABLE(q, 'chroma')), in one pass each way, and back to
%   RGB, whose three channels the PSNR is taken over; at q = 75 it also goes through
%   with its chroma subsampled, 4:2:0 (BLOCKDCT_ENCODE(YCC, Q, '4:2:0')), and the
%   picture shows 4:4:4 and 4:2:0 side by side, each captioned with its PSNR and its
%   share of zero coefficients, and their enlarged regions next to each other. An RGB
%   picture of three equal channels is grey, and becomes its luma. Any size: the image is padded to a multiple of 8 by repeating
%   its edge, and cropped back afterwards. An image that does not hold 8-bit samples
%   as it stands is converted first, and the demo says so: an integer image of
%   another class with values outside 0..255 is scaled from its class's full range
%   to 0..255 (as im2uint8 does), an image of values in 0..1 with fractions (as
%   im2double gives) is scaled by 255, a black and white image (logical, as imread
%   reads a 1-bit PNG, or of the values 0 and 1 only) is taken as 0 and 255, as
%   255 * uint8(IMAGE) gives it, and values outside 0..255 are clipped.
%   BLOCKDCT_DEMO(IMAGE, OUTFILE) writes the first picture to OUTFILE and the second
%   beside it, with "_curves" before the extension; OUTFILE '' writes none.
%   BLOCKDCT_DEMO(IMAGE, OUTFILE, REGION) enlarges the square whose top left pixel is
%   REGION = [ROW COL], of side 48 (or the image's shorter side, if less), or of side
%   S for REGION = [ROW COL S]; by default, the square on the block grid where
%   q = 25 differs most from the original. IMAGE '' is the synthetic image.
%   RESULTS = BLOCKDCT_DEMO(...) returns the table as a struct array with the fields
%   quality, psnr, zeros, seconds (the composed chain's time) and fusedSeconds (the
%   fused round trip's). [RESULTS, GRAY] = BLOCKDCT_DEMO(...) also returns the grey
%   uint8 image that went through the codec, after any conversion (for a colour
%   picture, the uint8 RGB picture). [RESULTS, RGB, COMPARED] = BLOCKDCT_DEMO(...) of a
%   colour picture also returns the 4:4:4 and 4:2:0 comparison: the fields quality,
%   psnr and zeros ([4:4:4, 4:2:0] each), coefficients (how many of each) and sizes
%   (the 4:2:0 planes' [h w]).
%
%   The captions are drawn on an invisible figure and printed (in Octave with the
%   gnuplot toolkit), at one size whatever the image's shape. Where nothing can be
%   drawn, the demo writes the picture without its captions, skips the curves, and
%   says so. It leaves the random number generators and the current figure as they
%   were.
%
%   Examples
%     results = blockdct_demo();       % writes blockdct_demo.png and its curves here
%     [results.psnr]
%
%     [x, y] = meshgrid(1:160, 1:96);
%     rgb = uint8(cat(3, 128 + 100 * sin(x / 9), 128 + 90 * cos(y / 7), 255 * x / 160));
%     [results, shown, compared] = blockdct_demo(rgb, 'colour.png');
%     compared.psnr                    % 4:4:4 and 4:2:0 at q = 75
%
%     img = uint16(256 * (100 + 80 * sin((1:120)' / 7) * cos((1:300) / 11)));
%     blockdct_demo(img, 'wide.png', [41 121]);   % scaled from uint16, and says so
%
%   See also BLOCKDCT_BLOCKS, BLOCKDCT_TABLE, BLOCKDCT_QUANTISE, DCT, IDCT,
%   BLOCKDCT_ENCODE, BLOCKDCT_DECODE.

  if nargin < 1 || isempty(image)
    [img, source] = deal(syntheticImage(250, 375), 'synthetic test image');
  elseif ischar(image)
    [img, source] = deal(imread(image), image);
  else
    [img, source] = deal(image, 'matrix');
  end
  if nargin < 2
    outfile = fullfile(pwd, 'blockdct_demo.png');
  end
  [gray, notes, colour] = toLuma(img);
  if nargin < 3
    region = [];
  end
  region = checkRegion(region, size(gray));
  if colour
    [results, compared] = colourDemo(gray, source, notes, region, outfile);
    if nargout > 0
      varargout = {results, gray, compared};
    end
    return;
  end

  % The plug-ins are loaded before anything is timed. The coefficients do not depend on
  % the quality: they are computed once, and their time counts towards every composed
  % round trip. The fused round trip starts from the image at every quality.
  warmup = IDCT(DCT(zeros(8)), ones(8)); %#ok<NASGU>
  warmup = blockdct_decode(blockdct_encode(uint8(0), ones(8)), ones(8), [1 1]); %#ok<NASGU>
  tic;
  Y = DCT(blockdct_blocks(gray) - 128);
  forward = toc;
  qualities = [10 25 50 75 90 100];
  reconstructions = cell(1, numel(qualities));
  results = struct('quality', {}, 'psnr', {}, 'zeros', {}, 'seconds', {}, 'fusedSeconds', {});
  for k = 1:numel(qualities)
    Q = blockdct_table(qualities(k));
    tic;
    C = blockdct_quantise(Y, Q);
    out = uint8(blockdct_image(IDCT(C, Q), size(gray)));
    seconds = forward + toc;
    tic;
    fused = blockdct_decode(blockdct_encode(gray, Q), Q, size(gray)); %#ok<NASGU>
    fusedSeconds = toc;
    err = double(out) - double(gray);
    results(k) = struct('quality', qualities(k), 'psnr', 10 * log10(255^2 / mean(err(:) .^ 2)), ...
                        'zeros', mean(C(:) == 0), 'seconds', seconds, 'fusedSeconds', fusedSeconds);
    reconstructions{k} = out;
  end

  fprintf('%s, %d x %d, %d blocks\n', source, size(gray, 1), size(gray, 2), numel(Y) / 64);
  for k = 1:numel(notes)
    fprintf('converted: %s\n', notes{k});
  end
  fprintf('%8s %10s %14s %12s %10s\n', 'quality', 'PSNR (dB)', 'zero coefs', 'ms / image', 'fused ms');
  for r = results
    fprintf('%8d %10.2f %13.1f%% %12.2f %10.2f\n', r.quality, r.psnr, 100 * r.zeros, 1000 * r.seconds, ...
            1000 * r.fusedSeconds);
  end
  fprintf('fused encode/decode: %.2f ms per image against %.2f ms composed (median of the six)\n', ...
          1000 * median([results.fusedSeconds]), 1000 * median([results.seconds]));
  if ~isempty(outfile)
    folder = fileparts(outfile);
    if ~isempty(folder) && ~exist(folder, 'dir')
      mkdir(folder);
    end
    [~, ~, ext] = fileparts(outfile);
    curves = [outfile(1:end - numel(ext)) '_curves' ext];
    writePictures(gray, reconstructions, results, region, outfile, curves);
  end
  if nargout > 0
    varargout{1} = results;
  end
  if nargout > 1
    varargout{2} = gray;
  end
end

% A colour picture: YCbCr (BLOCKDCT_RGB2YCBCR) through the codec, the luminance table for
% Y and the chrominance one for Cb and Cr, at each quality without subsampling, and at
% one quality also at 4:2:0; PSNR over the three RGB channels of the picture shown.
function [results, compared] = colourDemo(rgb, source, notes, region, outfile)
  ycc = blockdct_rgb2ycbcr(rgb);
  sz = size(ycc);
  warmup = blockdct_decode(blockdct_encode(uint8(0), ones(8)), ones(8), [1 1]); %#ok<NASGU>
  tic;
  Y = DCT(blockdct_blocks(ycc) - 128);
  forward = toc;
  qualities = [10 25 50 75 90 100];
  reconstructions = cell(1, numel(qualities));
  results = struct('quality', {}, 'psnr', {}, 'zeros', {}, 'seconds', {}, 'fusedSeconds', {});
  for k = 1:numel(qualities)
    Q = colourTables(qualities(k));
    tic;
    C = blockdct_quantise(Y, Q);
    out = blockdct_ycbcr2rgb(uint8(blockdct_image(IDCT(C, Q), sz)));
    seconds = forward + toc;
    tic;
    fused = blockdct_ycbcr2rgb(blockdct_decode(blockdct_encode(ycc, Q), Q, sz)); %#ok<NASGU>
    fusedSeconds = toc;
    results(k) = struct('quality', qualities(k), 'psnr', psnrOf(out, rgb), 'zeros', mean(C(:) == 0), ...
                        'seconds', seconds, 'fusedSeconds', fusedSeconds);
    reconstructions{k} = out;
  end
  % 4:4:4 against 4:2:0 at one quality: the same tables, the chroma planes a quarter of
  % the size.
  q = 75;
  Q = colourTables(q);
  [P, sizes] = blockdct_encode(ycc, Q, '4:2:0');
  subsampled = blockdct_ycbcr2rgb(blockdct_decode(P, Q, sz, '4:2:0'));
  values = cellfun(@numel, P);
  planeZeros = cellfun(@(c) sum(c(:) == 0), P);
  full = results(qualities == q);
  compared = struct('quality', q, 'psnr', [full.psnr, psnrOf(subsampled, rgb)], ...
                    'zeros', [full.zeros, sum(planeZeros) / sum(values)], ...
                    'coefficients', [numel(Y), sum(values)], 'sizes', sizes);

  fprintf('%s, %d x %d, colour: YCbCr, %d blocks of each channel\n', source, sz(1), sz(2), numel(Y) / 64 / 3);
  for k = 1:numel(notes)
    fprintf('converted: %s\n', notes{k});
  end
  fprintf('%8s %10s %14s %12s %10s\n', 'quality', 'PSNR (dB)', 'zero coefs', 'ms / image', 'fused ms');
  for r = results
    fprintf('%8d %10.2f %13.1f%% %12.2f %10.2f\n', r.quality, r.psnr, 100 * r.zeros, 1000 * r.seconds, ...
            1000 * r.fusedSeconds);
  end
  fprintf('fused encode/decode: %.2f ms per image against %.2f ms composed (median of the six)\n', ...
          1000 * median([results.fusedSeconds]), 1000 * median([results.seconds]));
  fprintf('q = %d, 4:4:4: %.2f dB, %.1f%% zero coefficients of %d\n', q, compared.psnr(1), ...
          100 * compared.zeros(1), compared.coefficients(1));
  fprintf('q = %d, 4:2:0: %.2f dB, %.1f%% zero coefficients of %d (chroma planes %d x %d)\n', q, ...
          compared.psnr(2), 100 * compared.zeros(2), compared.coefficients(2), sizes(2, 1), sizes(2, 2));
  if ~isempty(outfile)
    folder = fileparts(outfile);
    if ~isempty(folder) && ~exist(folder, 'dir')
      mkdir(folder);
    end
    [~, ~, ext] = fileparts(outfile);
    curves = [outfile(1:end - numel(ext)) '_curves' ext];
    if isempty(region)
      region = regionOfInterest(rgb, reconstructions{2});
    end
    zoom = max(1, floor(4 * 48 / region(3)));
    caption = @(r) sprintf('q = %d, %.1f dB, %.0f%% zeros', r.quality, r.psnr, 100 * r.zeros);
    names = [{'original'}, arrayfun(caption, results, 'UniformOutput', false), ...
             {sprintf('the region below, x%d', zoom), ...
              sprintf('q = %d, 4:4:4, %.1f dB, %.0f%% zeros', q, compared.psnr(1), 100 * compared.zeros(1)), ...
              sprintf('q = %d, 4:2:0, %.1f dB, %.0f%% zeros', q, compared.psnr(2), 100 * compared.zeros(2))}, ...
             {'original'}, arrayfun(@(r) sprintf('q = %d', r.quality), results, 'UniformOutput', false)];
    % The enlarged 4:2:0 region beside the same quality's 4:4:4.
    at = find(qualities == q) + 1;
    names = [names(1:10 + at), {sprintf('q = %d, 4:2:0', q)}, names(11 + at:end)];
    tiles = [{rgb}, reconstructions, {outline(rgb, region(1), region(2), region(3))}, ...
             {reconstructions{qualities == q}, subsampled}];
    crops = [{rgb}, reconstructions];
    crops = [crops(1:at), {subsampled}, crops(at + 1:end)];
    writeMosaic(names, @(captions) colourMosaic(tiles, crops, region, zoom, captions), results, outfile, curves);
  end
end

function Q = colourTables(quality)
  Q = cat(3, blockdct_table(quality), blockdct_table(quality, 'chroma'), blockdct_table(quality, 'chroma'));
end

function p = psnrOf(out, ref)
  err = double(out) - double(ref);
  p = 10 * log10(255^2 / mean(err(:) .^ 2));
end

% The colour mosaic in columns of four: the original, the six reconstructions and the
% original with the region outlined; then 4:4:4 and 4:2:0 side by side at one quality;
% below them a row of the region from the original, each quality and 4:2:0 (beside its
% 4:4:4), enlarged.
% Every tile has a band above it for its caption.
function m = colourMosaic(tiles, crops, region, zoom, captions)
  gap = 8;
  band = 18;
  [h, w, ~] = size(tiles{1});
  [r0, c0, side] = deal(region(1), region(2), region(3));
  big = side * zoom;
  pitch = w;
  zoomPitch = big;
  if ~isempty(captions)
    pitch = max([w, cellfun(@(c) size(c, 2), captions(1:10))]);
    zoomPitch = max([big, cellfun(@(c) size(c, 2), captions(11:18))]);
  end
  width = max(4 * (pitch + gap) - gap, 8 * (zoomPitch + gap) - gap);
  m = repmat(uint8(255), [4 * band + 3 * (h + gap) + big, width, 3]);
  for k = 1:18
    if k <= 10
      y = floor((k - 1) / 4) * (band + h + gap);
      x = mod(k - 1, 4) * (pitch + gap);
      m(y + band + (1:h), x + (1:w), :) = tiles{k};
    else
      y = 3 * (band + h + gap);
      x = (k - 11) * (zoomPitch + gap);
      crop = crops{k - 10}(r0:r0 + side - 1, c0:c0 + side - 1, :);
      m(y + band + (1:big), x + (1:big), :) = repelem(crop, zoom, zoom);
    end
    if ~isempty(captions)
      m(y + (1:band), x + (1:size(captions{k}, 2)), :) = repmat(captions{k}, [1 1 3]);
    end
  end
end

% The mosaic with its captions, and the curves; without a way to draw, the bare mosaic.
function writePictures(gray, reconstructions, results, region, outfile, curves)
  if isempty(region)
    region = regionOfInterest(gray, reconstructions{2});
  end
  zoom = max(1, floor(4 * 48 / region(3)));
  names = [{'original'}, arrayfun(@(r) sprintf('q = %d, %.1f dB', r.quality, r.psnr), results, ...
                                  'UniformOutput', false), {sprintf('the region below, x%d', zoom)}];
  names = [names, cellfun(@(n) strtok(n, ','), names(1:7), 'UniformOutput', false)];
  writeMosaic(names, @(captions) mosaic(gray, reconstructions, region, zoom, captions), results, outfile, curves);
end

% The mosaic that draw(captions) makes, with the captions of names, and the curves; where
% nothing can draw text or plots, the bare mosaic, and a word of what was skipped.
function writeMosaic(names, draw, results, outfile, curves)
  try
    captions = captionStrips(names);
    failure = '';
  catch err
    captions = {};
    failure = err.message;
  end
  imwrite(draw(captions), outfile);
  if isempty(failure)
    try
      drawCurves(results, curves);
    catch err
      failure = err.message;
    end
  end
  if isempty(failure)
    fprintf('pictures written:\n  %s\n  %s\n', outfile, curves);
  else
    fprintf('picture written without its captions: %s\n', outfile);
    fprintf('skipped: the captions and %s, as plotting failed here (%s)\n', curves, failure);
  end
end

% The tiles in a grid of four columns: the original, the six reconstructions, and the
% original with the enlarged region outlined; below them a row of that region from each,
% enlarged. Every tile has a band above it for its caption. A column is as wide as its
% tile or its widest caption, whichever is wider, so that no caption is cut or covered.
function m = mosaic(gray, reconstructions, region, zoom, captions)
  gap = 8;
  band = 18;
  [h, w] = size(gray);
  [r0, c0, side] = deal(region(1), region(2), region(3));
  big = side * zoom;
  tiles = [{gray}, reconstructions, {outline(gray, r0, c0, side)}];
  pitch = w;
  zoomPitch = big;
  if ~isempty(captions)
    pitch = max([w, cellfun(@(c) size(c, 2), captions(1:8))]);
    zoomPitch = max([big, cellfun(@(c) size(c, 2), captions(9:15))]);
  end
  width = max(4 * (pitch + gap) - gap, 7 * (zoomPitch + gap) - gap);
  m = repmat(uint8(255), 3 * band + 2 * (h + gap) + big, width);
  for k = 1:15
    if k <= 8
      y = floor((k - 1) / 4) * (band + h + gap);
      x = mod(k - 1, 4) * (pitch + gap);
      m(y + band + (1:h), x + (1:w)) = tiles{k};
    else
      y = 2 * (band + h + gap);
      x = (k - 9) * (zoomPitch + gap);
      crop = tiles{k - 8}(r0:r0 + side - 1, c0:c0 + side - 1);
      m(y + band + (1:big), x + (1:big)) = kron(crop, ones(zoom, 'uint8'));
    end
    if ~isempty(captions)
      m(y + (1:band), x + (1:size(captions{k}, 2))) = captions{k};
    end
  end
end

% The region's square outlined in two tones, so that it shows on light and dark images
% alike: a white line two pixels wide just outside the square, with a black line on
% either side of it (the inner one on the square's own edge pixels).
function img = outline(img, r0, c0, side)
  [h, w, ~] = size(img);
  tones = uint8([0 255 255 0]);
  for d = 0:3
    top = r0 - d;
    bottom = r0 + side - 1 + d;
    left = c0 - d;
    right = c0 + side - 1 + d;
    rows = max(1, top):min(h, bottom);
    cols = max(1, left):min(w, right);
    for r = [top, bottom]
      if r >= 1 && r <= h
        img(r, cols, :) = tones(d + 1);
      end
    end
    for c = [left, right]
      if c >= 1 && c <= w
        img(rows, c, :) = tones(d + 1);
      end
    end
  end
end

% The region as [row col side]: the caller's, checked, or empty to choose it later.
function region = checkRegion(region, sz)
  sz = sz(1:2);
  if isempty(region)
    region = [];
    return;
  end
  side = min([48, sz]);
  if numel(region) == 3
    side = region(3);
  end
  if ~isnumeric(region) || ~isreal(region) || ~any(numel(region) == [2 3]) || any(region ~= round(region)) ...
     || any(region < 1) || region(1) + side - 1 > sz(1) || region(2) + side - 1 > sz(2)
    error('blockdct:badRegion', ['blockdct_demo: REGION must be [ROW COL] or [ROW COL SIDE] of ' ...
          'whole numbers, a square of side %d within the %d x %d image'], side, sz(1), sz(2));
  end
  region = double([region(1:2), side]);
  region = region(:)';
end

% The square of side up to 48, on the block grid, where a coarse reconstruction differs
% most from the original: where block edges and ringing show.
function region = regionOfInterest(gray, coarse)
  [h, w, ~] = size(gray);
  side = min([48, h, w]);
  err = sum(abs(double(coarse) - double(gray)), 3);
  total = [zeros(1, w + 1); zeros(h, 1), cumsum(cumsum(err, 1), 2)];
  r = 1:8:h - side + 1;
  c = 1:8:w - side + 1;
  sums = total(r + side, c + side) - total(r, c + side) - total(r + side, c) + total(r, c);
  % The first of equal sums along the rows of the grid, then down.
  [~, best] = max(reshape(sums.', [], 1));
  region = [r(floor((best - 1) / numel(c)) + 1), c(mod(best - 1, numel(c)) + 1), side];
end

% Each caption as a strip of grey pixels, band high and as wide as its text: all drawn
% on one figure of a fixed size and printed, so that the text has the same size in
% pixels whatever the shape of the image.
function strips = captionStrips(names)
  band = 18;
  width = 800;
  height = band * numel(names);
  file = [tempname() '.png'];
  [fig, cleanup] = hiddenFigure(width, height); %#ok<ASGLU>
  axes('Parent', fig, 'Position', [0 0 1 1]);
  axis([0 width 0 height]);
  set(gca, 'YDir', 'reverse');
  axis off;
  % About 13 pixels high on a figure of this width.
  if isOctave()
    props = {'FontSize', 5};
  else
    props = {'FontUnits', 'pixels', 'FontSize', 13};
  end
  for k = 1:numel(names)
    text(2, (k - 1) * band + band / 2, names{k}, 'Color', [0 0 0], 'VerticalAlignment', 'middle', ...
         'Interpreter', 'none', props{:});
  end
  removeFile = onCleanup(@() deleteIfThere(file)); %#ok<NASGU>
  printFigure(fig, file, width, height);
  picture = imread(file);
  if size(picture, 1) ~= height || size(picture, 2) ~= width
    error('blockdct:noPicture', 'the captions were drawn at %d x %d, not %d x %d', ...
          size(picture, 1), size(picture, 2), height, width);
  end
  grey = min(picture, [], 3);
  strips = cell(1, numel(names));
  for k = 1:numel(names)
    strip = grey((k - 1) * band + (1:band), :);
    used = find(any(strip < 250, 1), 1, 'last');
    if isempty(used)
      error('blockdct:noPicture', 'the caption "%s" was not drawn', names{k});
    end
    strips{k} = strip(:, 1:min(width, used + 2));
  end
end

function drawCurves(results, file)
  [fig, cleanup] = hiddenFigure(640, 480); %#ok<ASGLU>
  q = [results.quality];
  % Margins of their own: gnuplot leaves too little room for the title and labels.
  axes('Position', [0.14 0.57 0.8 0.3]);
  plot(q, [results.psnr], '-o', 'LineWidth', 1.5);
  grid on;
  ylabel('PSNR (dB)');
  title('The same image at each quality');
  axes('Position', [0.14 0.18 0.8 0.3]);
  plot(q, 100 * [results.zeros], '-s', 'LineWidth', 1.5, 'Color', [0.85 0.33 0.1]);
  grid on;
  ylabel('zero coefficients (%)');
  xlabel('quality q');
  printFigure(fig, file, 640, 480);
end

% An invisible figure of the given size, closed again (and the current figure restored)
% when the returned object goes. Octave draws it with gnuplot, the toolkit that needs
% no display.
function [fig, cleanup] = hiddenFigure(width, height)
  previous = get(0, 'CurrentFigure');
  warnings = warning();
  if isOctave()
    % The toolkit's notices are about windows, and do not apply to a figure that is
    % only printed.
    warning('off', 'all');
  end
  fig = figure('Visible', 'off', 'Position', [0 0 width height]);
  cleanup = onCleanup(@() restoreFigures(fig, previous, warnings));
  if isOctave() && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
    graphics_toolkit(fig, 'gnuplot');
  end
end

function restoreFigures(fig, previous, warnings)
  if ishandle(fig)
    close(fig);
  end
  if ~isempty(previous) && ishandle(previous)
    set(0, 'CurrentFigure', previous);
  end
  warning(warnings);
end

function printFigure(fig, file, width, height)
  if isOctave()
    print(fig, '-dpngcairo', sprintf('-S%d,%d', width, height), file);
  else
    set(fig, 'PaperPositionMode', 'auto');
    print(fig, '-dpng', '-r0', file);
  end
  if ~exist(file, 'file')
    error('blockdct:noPicture', 'nothing was written to %s', file);
  end
end

function deleteIfThere(file)
  if exist(file, 'file')
    delete(file);
  end
end

function tf = isOctave()
  tf = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

% Luma of an RGB image (ITU-R BT.601 weights), or the image itself, as uint8 0..255,
% with a note of each conversion that an image which does not hold 8-bit samples as it
% stands needs.
function [gray, notes, colour] = toLuma(img)
  notes = {};
  if ~(isnumeric(img) || islogical(img)) || ~isreal(img) || isempty(img)
    error('blockdct:badImage', 'blockdct_demo: IMAGE must be a non-empty real image');
  end
  values = double(img(:));
  if islogical(img) || (any(values == 1) && all(values == 0 | values == 1))
    notes{end + 1} = sprintf(['%s image of the values 0 and 1 only taken as black and white, ' ...
                              '0 and 255, as 255 * uint8(IMAGE) gives it'], class(img));
    img = 255 * double(img);
  elseif isinteger(img) && ~isa(img, 'uint8') && (min(values) < 0 || max(values) > 255)
    low = double(intmin(class(img)));
    high = double(intmax(class(img)));
    notes{end + 1} = sprintf('%s values %d..%d scaled to 0..255 from the full range %d..%d, as im2uint8 does', ...
                             class(img), min(values), max(values), low, high);
    img = (double(img) - low) * 255 / (high - low);
  elseif isfloat(img) && min(values) >= 0 && max(values) <= 1 && any(values ~= fix(values))
    notes{end + 1} = sprintf('%s values in 0..1 scaled by 255', class(img));
    img = double(img) * 255;
  elseif isfloat(img) && (min(values) < 0 || max(values) > 255)
    notes{end + 1} = sprintf('values %g..%g clipped to 0..255', min(values), max(values));
  end
  img = double(img);
  % A picture of three equal channels is grey; any other RGB picture stays in colour.
  colour = size(img, 3) == 3 && ~(isequal(img(:, :, 1), img(:, :, 2)) && isequal(img(:, :, 1), img(:, :, 3)));
  if colour
    gray = uint8(round(min(255, max(0, img))));
    return;
  end
  if size(img, 3) == 3
    notes{end + 1} = 'RGB to its luma, 0.299 R + 0.587 G + 0.114 B';
    img = 0.299 * img(:, :, 1) + 0.587 * img(:, :, 2) + 0.114 * img(:, :, 3);
  end
  gray = uint8(round(img(:, :, 1)));
end

% Smooth gradients, sharp edges, fine stripes and texture: what a codec finds hard
% and easy, drawn here so that the demo needs no sample file. The texture is a fixed
% integer hash of the position, so no random number generator is touched.
function img = syntheticImage(h, w)
  [x, y] = meshgrid(0:w - 1, 0:h - 1);
  img = 40 + 120 * x / w + 50 * y / h;
  disc = (x - 0.3 * w) .^ 2 + (y - 0.45 * h) .^ 2 < (0.22 * h) ^ 2;
  img(disc) = 230 - 60 * y(disc) / h;
  bars = x > 0.62 * w & x < 0.9 * w & y > 0.1 * h & y < 0.5 * h;
  img(bars) = 128 + 100 * sign(sin(2 * pi * x(bars) ./ (4 + 20 * y(bars) / h)));
  rings = x > 0.55 * w & y > 0.6 * h;
  r = hypot(x - 0.78 * w, y - 0.8 * h);
  img(rings) = 128 + 90 * cos(r(rings) .^ 2 / 60);
  noise = mod(x * 1103515245 + y * 12345 + mod(x .* y, 977) * 2654435761, 65536) / 65536;
  img = img + 6 * (noise - 0.5);
  img = uint8(min(255, max(0, round(img))));
end

%!test
%! text = evalc('r = blockdct_demo(uint8(magic(20) + 50), '''');');
%! assert([r.quality], [10 25 50 75 90 100]);
%! assert(all(diff([r.psnr]) > 0));
%! assert(!isempty(strfind(text, '20 x 20, 9 blocks')));
