function varargout = blockdct_demo(image, outfile)
%BLOCKDCT_DEMO  An image through a block codec's transforms at six qualities.
%
%   BLOCKDCT_DEMO cuts a synthetic test image into 8x8 blocks (BLOCKDCT_BLOCKS),
%   subtracts 128, takes DCT, quantises with the example luminance table of the JPEG
%   standard scaled to each quality q (BLOCKDCT_TABLE, BLOCKDCT_QUANTISE),
%   reconstructs with IDCT and the same table, and puts the image back together
%   (BLOCKDCT_IMAGE). For q = 10, 25, 50, 75, 90 and 100 it prints the PSNR, the share
%   of zero coefficients and the time per image, and writes two pictures into the
%   current folder:
%     blockdct_demo.png          the original and the six reconstructions, each
%                                labelled with its quality and PSNR, and below them
%                                the same small region of each enlarged 4 times
%                                (nearest neighbour), where block edges and ringing
%                                show
%     blockdct_demo_curves.png   PSNR and the share of zero coefficients against q
%
%   BLOCKDCT_DEMO(IMAGE) takes any file that imread reads, or a matrix; an RGB image
%   becomes its luma. Any size: the image is padded to a multiple of 8 by repeating
%   its edge, and cropped back afterwards.
%   BLOCKDCT_DEMO(IMAGE, OUTFILE) writes the first picture to OUTFILE and the second
%   beside it, with "_curves" before the extension; OUTFILE '' writes none.
%   RESULTS = BLOCKDCT_DEMO(...) returns the table as a struct array with the fields
%   quality, psnr, zeros and seconds.
%
%   The pictures are drawn on an invisible figure and printed (in Octave with the
%   gnuplot toolkit). Where nothing can be drawn, the demo writes the picture without
%   its labels, skips the curves, and says so. It leaves the random number generators
%   and the current figure as they were.
%
%   Example
%     results = blockdct_demo('', fullfile(tempdir, 'demo.png'));
%     [results.psnr]
%
%   See also BLOCKDCT_BLOCKS, BLOCKDCT_TABLE, BLOCKDCT_QUANTISE, DCT, IDCT.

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
  gray = toLuma(img);

  % Both plug-ins are loaded before anything is timed. The coefficients do not depend on
  % the quality: they are computed once, and their time counts towards every round trip.
  warmup = IDCT(DCT(zeros(8)), ones(8)); %#ok<NASGU>
  tic;
  Y = DCT(blockdct_blocks(gray) - 128);
  forward = toc;
  qualities = [10 25 50 75 90 100];
  reconstructions = cell(1, numel(qualities));
  results = struct('quality', {}, 'psnr', {}, 'zeros', {}, 'seconds', {});
  for k = 1:numel(qualities)
    Q = blockdct_table(qualities(k));
    tic;
    C = blockdct_quantise(Y, Q);
    out = uint8(blockdct_image(IDCT(C, Q), size(gray)));
    seconds = forward + toc;
    err = double(out) - double(gray);
    results(k) = struct('quality', qualities(k), 'psnr', 10 * log10(255^2 / mean(err(:) .^ 2)), ...
                        'zeros', mean(C(:) == 0), 'seconds', seconds);
    reconstructions{k} = out;
  end

  fprintf('%s, %d x %d, %d blocks\n', source, size(gray, 1), size(gray, 2), numel(Y) / 64);
  fprintf('%8s %10s %14s %12s\n', 'quality', 'PSNR (dB)', 'zero coefs', 'ms / image');
  for r = results
    fprintf('%8d %10.2f %13.1f%% %12.2f\n', r.quality, r.psnr, 100 * r.zeros, 1000 * r.seconds);
  end
  if ~isempty(outfile)
    folder = fileparts(outfile);
    if ~isempty(folder) && ~exist(folder, 'dir')
      mkdir(folder);
    end
    [~, ~, ext] = fileparts(outfile);
    curves = [outfile(1:end - numel(ext)) '_curves' ext];
    writePictures(gray, reconstructions, results, outfile, curves);
  end
  if nargout > 0
    varargout{1} = results;
  end
end

% The mosaic with its labels and the curves; without a way to draw, the bare mosaic.
function writePictures(gray, reconstructions, results, outfile, curves)
  [m, labels] = mosaic(gray, reconstructions, results);
  try
    drawLabelled(m, labels, outfile);
    drawCurves(results, curves);
    fprintf('pictures written:\n  %s\n  %s\n', outfile, curves);
  catch err
    imwrite(m, outfile);
    fprintf('picture written without its labels: %s\n', outfile);
    fprintf('skipped: the labels and %s, as plotting failed here (%s)\n', curves, err.message);
  end
end

% The tiles in a grid of four columns: the original, the six reconstructions, and the
% original with the enlarged region outlined; below them a row of that region from each,
% enlarged. Every tile has a band above it for its caption. Labels are {x, y, text}, in
% picture pixels.
function [m, labels] = mosaic(gray, reconstructions, results)
  gap = 8;
  band = 18;
  [h, w] = size(gray);
  [r0, c0, side] = regionOfInterest(gray, reconstructions{2});
  zoom = max(1, floor(4 * 48 / side));
  big = side * zoom;
  outlined = gray;
  outlined([r0, r0 + side - 1], c0:c0 + side - 1) = 255;
  outlined(r0:r0 + side - 1, [c0, c0 + side - 1]) = 255;
  tiles = [{gray}, reconstructions, {outlined}];
  names = [{'original'}, arrayfun(@(r) sprintf('q = %d, %.1f dB', r.quality, r.psnr), results, ...
                                  'UniformOutput', false), {sprintf('the region below, x%d', zoom)}];
  width = max(4 * (w + gap) - gap, 7 * (big + gap) - gap);
  m = repmat(uint8(255), 3 * band + 2 * (h + gap) + big, width);
  labels = {};
  for k = 1:8
    y = floor((k - 1) / 4) * (band + h + gap);
    x = mod(k - 1, 4) * (w + gap);
    m(y + band + (1:h), x + (1:w)) = tiles{k};
    labels(end + 1, :) = {x + 2, y + band / 2, names{k}}; %#ok<AGROW>
  end
  y = 2 * (band + h + gap);
  for k = 1:7
    region = tiles{k}(r0:r0 + side - 1, c0:c0 + side - 1);
    x = (k - 1) * (big + gap);
    m(y + band + (1:big), x + (1:big)) = kron(region, ones(zoom, 'uint8'));
    labels(end + 1, :) = {x + 2, y + band / 2, strtok(names{k}, ',')}; %#ok<AGROW>
  end
end

% The square of side up to 48, on the block grid, where a coarse reconstruction differs
% most from the original: where block edges and ringing show.
function [r0, c0, side] = regionOfInterest(gray, coarse)
  [h, w] = size(gray);
  side = min([48, h, w]);
  err = abs(double(coarse) - double(gray));
  total = [zeros(1, w + 1); zeros(h, 1), cumsum(cumsum(err, 1), 2)];
  r = 1:8:h - side + 1;
  c = 1:8:w - side + 1;
  sums = total(r + side, c + side) - total(r, c + side) - total(r + side, c) + total(r, c);
  % The first of equal sums along the rows of the grid, then down.
  [~, best] = max(reshape(sums.', [], 1));
  r0 = r(floor((best - 1) / numel(c)) + 1);
  c0 = c(mod(best - 1, numel(c)) + 1);
end

function drawLabelled(m, labels, file)
  [fig, cleanup] = hiddenFigure(size(m, 2), size(m, 1)); %#ok<ASGLU>
  axes('Parent', fig, 'Position', [0 0 1 1]);
  image(repmat(m, [1 1 3]));
  axis image off;
  % About 13 pixels high: gnuplot's printed points are larger than the screen's.
  fontSize = 9;
  if isOctave()
    fontSize = 4;
  end
  for k = 1:size(labels, 1)
    text(labels{k, 1}, labels{k, 2}, labels{k, 3}, 'Color', [0 0 0], 'FontSize', fontSize, ...
         'VerticalAlignment', 'middle', 'Interpreter', 'none');
  end
  printFigure(fig, file, size(m, 2), size(m, 1));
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

function tf = isOctave()
  tf = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

% Luma of an RGB image (ITU-R BT.601 weights), or the image itself, as uint8 0..255.
function gray = toLuma(img)
  if isinteger(img) && ~isa(img, 'uint8')
    img = double(img) / double(intmax(class(img))) * 255;
  elseif isfloat(img) && max(img(:)) <= 1
    img = img * 255;
  end
  img = double(img);
  if size(img, 3) == 3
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
