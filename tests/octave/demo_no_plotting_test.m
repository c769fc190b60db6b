% The demo where nothing can be drawn: run with a PATH whose gnuplot fails, it writes the
% bare mosaic and says what it skipped.
folder = tempname();
mkdir(folder);
unwind_protect
  out = fullfile(folder, 'bare.png');
  text = evalc('blockdct_demo(uint8(magic(40) * 6), out);');
  check(exist(out, 'file') == 2 && !isempty(strfind(text, 'without its captions')), 'the bare mosaic');
  check(!isempty(strfind(text, 'skipped')) && exist(fullfile(folder, 'bare_curves.png'), 'file') == 0, ...
        'the curves skipped, and said so');
  % A 40 x 40 image: the enlarged region is all of it, four times, 160 pixels.
  check(isequal(size(imread(out)), [3 * 18 + 2 * (40 + 8) + 160, 7 * (160 + 8) - 8]), 'the bare mosaic''s layout');
unwind_protect_cleanup
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end_unwind_protect
check();
