% The demo: its table, its two pictures, and that it leaves the caller's state alone.
folder = tempname();
mkdir(folder);
here = pwd;
unwind_protect
  out = fullfile(folder, 'sub', 'demo.png');
  rand('state', 42);
  before = rand('state');
  figures = get(0, 'Children');
  text = evalc('r = blockdct_demo('''', out);');
  check(isequal([r.quality], [10 25 50 75 90 100]), 'the six qualities');
  check(all(diff([r.psnr]) > 0) && r(end).psnr > 45, 'PSNR rises with quality');
  check(all(diff([r.zeros]) < 0), 'fewer zero coefficients at higher quality');
  check(isequal(rand('state'), before), 'the random number state is left as it was');
  check(isequal(get(0, 'Children'), figures), 'no figure is left behind');
  check(!isempty(strfind(text, out)) && !isempty(strfind(text, 'demo_curves.png')), 'it names both pictures');

  % Two rows of four 250 x 375 tiles, a row of seven 192-pixel crops, captions, gaps.
  m = imread(out);
  check(isequal(size(m), [3 * 18 + 2 * (250 + 8) + 192, 4 * 375 + 3 * 8, 3]), 'the mosaic''s layout');
  caption = double(m(1:18, 1:120, :));
  check(any(caption(:) < 100), 'the first tile has its caption');
  check(isequal(m(19:268, 200, 1), m(19:268, 200, 3)), 'the tiles are grey');
  curves = imread(fullfile(folder, 'sub', 'demo_curves.png'));
  check(size(curves, 1) > 100 && size(curves, 2) > 100, 'the curves');

  % No output file: the current folder, and nothing printed when no result is asked for.
  cd(folder);
  text = evalc('blockdct_demo(uint8(magic(40) * 6))');
  check(exist(fullfile(folder, 'blockdct_demo.png'), 'file') == 2, 'written into the current folder');
  check(exist(fullfile(folder, 'blockdct_demo_curves.png'), 'file') == 2, 'the curves beside it');
  check(isempty(strfind(text, 'ans')), 'a bare call shows no result');
  cd(here);

  % An RGB image whose sides are not multiples of 8, without pictures.
  state = rand('state');
  rgb = uint8(rand(37, 53, 3) * 255);
  text = evalc('r = blockdct_demo(rgb, '''');');
  check(!isempty(strfind(text, '37 x 53, 35 blocks')) && numel(r) == 6, 'RGB image of 37 x 53');
unwind_protect_cleanup
  cd(here);
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end_unwind_protect
check();
