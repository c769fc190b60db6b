% The Octave package, in a temporary prefix: install, load, call, help, its contents, its
% tests and demonstrations, unload, uninstall. Other packages may be installed on the
% machine; only blockdct's own entry is looked at. BLOCKDCT_TARBALL names the package file.
1;
function tf = listed(name)
  tf = any(cellfun(@(p) strcmp(p.name, name), pkg('list')));
end

% The functions that the package's folders hold, by name.
function names = packageFunctions(desc)
  arch = dir(fullfile(desc.archprefix, '*', '*.mex'));
  files = [dir(fullfile(desc.dir, '*.m')); arch];
  names = unique(cellfun(@(f) f(1:find(f == '.', 1, 'last') - 1), {files.name}, 'UniformOutput', false));
end

tarball = getenv('BLOCKDCT_TARBALL');
check(exist(tarball, 'file') == 2, ['package file ' tarball]);
prefix = tempname();
mkdir(prefix);
unwind_protect
  pkg('prefix', prefix, prefix);
  pkg('local_list', fullfile(prefix, 'octave_packages'));
  check(!listed('blockdct'), 'not installed before');

  pkg('install', '-local', tarball);
  check(listed('blockdct'), 'pkg install -local');
  pkg('load', 'blockdct');
  [~, ~, ext] = fileparts(which('DCT'));
  check(strcmp(ext, '.mex'), 'DCT resolves to the plug-in');
  Y = DCT(reshape(0:63, 8, 8));
  check(Y(1) == 2016 && Y(2) == -146 && Y(9) == -1166, 'DCT after pkg load');
  C = zeros(8, 8, 2); C(1) = 12; C(65) = -2000;
  S = IDCT(C, ones(8));
  check(isequal(S(:, :, 1), 130 * ones(8)) && isequal(S(:, :, 2), zeros(8)), 'IDCT after pkg load');
  text = evalc('help DCT');
  check(!isempty(strfind(text, 'Forward 2-D DCT')) && !isempty(strfind(text, 'Example')), 'help DCT');
  text = evalc('help IDCT');
  check(!isempty(strfind(text, 'Dequantising inverse')), 'help IDCT');
  img = uint8(reshape(0:255, 16, 16));
  R = blockdct_decode(blockdct_encode(img, ones(8)), ones(8), size(img));
  check(strcmp(class(R), 'uint8') && max(abs(double(R(:)) - double(img(:)))) <= 1, 'encode and decode after pkg load');
  text = evalc('help blockdct_encode');
  check(!isempty(strfind(text, 'in one pass')), 'help blockdct_encode');
  text = evalc('help blockdct_blocks');
  check(!isempty(strfind(text, 'im2col')), 'help blockdct_blocks');
  % help blockdct: the package's Contents.m, listing each of its functions with its help's
  % first line.
  info = pkg('list', 'blockdct');
  names = packageFunctions(info{1});
  text = evalc('help blockdct');
  problems = contentsListing(text, names);
  check(numel(names) >= 14 && isempty(problems), sprintf('help blockdct lists the package''s %d functions%s', ...
        numel(names), sprintf('\n  %s', problems{:})));
  % Each demonstration runs, as demo NAME K runs it, without a figure, an error or a warning.
  figures = get(0, 'Children');
  for n = 1:numel(names)
    [~, idx] = test(names{n}, 'grabdemo');
    for k = 1:numel(idx) - 1
      lastwarn('');
      text = evalc(sprintf('demo(''%s'', %d)', names{n}, k));
      ok = isempty(strfind(text, 'failed')) && isempty(strfind(text, 'warning')) && isempty(lastwarn());
      check(ok, sprintf('demo %s %d runs', names{n}, k));
      if !ok
        printf('%s\n', text);
      end
    end
  end
  check(isequal(get(0, 'Children'), figures), 'the demonstrations leave no figure behind');

  text = evalc('pkg describe -verbose blockdct');
  check(!isempty(strfind(text, 'octave >= 7.0.0')) && !isempty(strfind(text, 'blockdct_quantise')), ...
        'pkg describe -verbose blockdct');
  % The package's index, which pkg describe shows by category: each function once, under a
  % category.
  index = strsplit(fileread(fullfile(info{1}.dir, 'packinfo', 'INDEX')), "\n");
  indexed = regexprep(index(strncmp(index, ' ', 1)), '^\s+|\s+$', '');
  categories = sum(!strncmp(index, ' ', 1) & !cellfun(@isempty, index)) - 1;
  check(isequal(sort(indexed), names) && categories >= 2 && !strncmp(index{2}, ' ', 1), ...
        sprintf('the INDEX lists each of the %d functions once, by category: %s', numel(names), strjoin(indexed, ' ')));
  check(!isempty(strfind(evalc('news blockdct'), 'blockdct 1.')), 'news blockdct');
  % pkg test writes its log into the current folder: the temporary prefix.
  here = pwd;
  cd(prefix);
  text = evalc('pkg test blockdct');
  cd(here);
  check(!isempty(regexp(text, 'FAIL\s+0\s', 'once')), 'pkg test blockdct: no test fails');
  % Every file has tests but Contents.m, which only lists the others (pkg test names the
  % files without tests in its log).
  check(!isempty(regexp(text, '\s1 \(of \d+\) \.m files have no tests', 'once')) ...
        && !isempty(regexp(fileread(fullfile(prefix, 'fntests.log')), '[/\\]blockdct[/\\]Contents\.m\s*$', 'once', 'lineanchors')), ...
        'pkg test blockdct: every file has tests but Contents.m');
  check(!isempty(regexp(text, 'blockdct_quantise\.m[\s.]+pass', 'once')), 'pkg test blockdct runs the toolbox''s tests');
  % Each file's line reads "pass n/n": every one of its blocks ran and passed.
  for name = {'DCT', 'IDCT', 'blockdct_blocks', 'blockdct_image', 'blockdct_table', 'blockdct_quantise', ...
              'blockdct_zigzag', 'blockdct_demo', 'blockdct_rgb2ycbcr', 'blockdct_ycbcr2rgb', ...
              'blockdct_from_plane', 'blockdct_to_plane'}
    check(!isempty(regexp(text, ['[/\\]' name{1} '\.m[\s.]+pass\s+(\d+)/\1\s'], 'once')), ...
          ['pkg test blockdct runs ' name{1} '.m''s tests']);
  end

  pkg('unload', 'blockdct');
  check(!any(strncmp(strsplit(path(), pathsep), info{1}.dir, numel(info{1}.dir))), ...
        'pkg unload takes the package and its contents'' folder off the path');
  pkg('uninstall', '-local', 'blockdct');
  check(!listed('blockdct') && !exist(info{1}.dir, 'dir'), 'pkg uninstall removes the package''s folder');
unwind_protect_cleanup
  confirm_recursive_rmdir(false);
  if exist(prefix, 'dir')
    rmdir(prefix, 's');
  end
end_unwind_protect
check(!exist(prefix, 'dir'), 'the temporary prefix is gone');
check();
