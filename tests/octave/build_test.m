% blockdct_build compiles working plug-ins with the host's mex into a temporary folder;
% its help names every kernel of the library's dispatch (transform/dispatch.h).
dispatch = fileread(fullfile(fileparts(fileparts(which('blockdct_build'))), 'transform', 'dispatch.h'));
kernels = regexp(dispatch, 'extern const Kernel ([\w, ]+);', 'tokens', 'once');
kernels = setdiff(strtrim(strsplit(kernels{1}, ',')), {'portable'});
helpText = evalc('help blockdct_build');
named = cellfun(@(k) !isempty(regexpi(helpText, ['\<' strrep(k, 'avx', 'AVX-?') '\>'], 'once')), kernels);
check(numel(kernels) >= 2 && all(named), sprintf('help blockdct_build names the kernels %s', strjoin(kernels, ', ')));
outdir = tempname();
unwind_protect
  blockdct_build(outdir);
  addpath(outdir);
  check(strcmp(which('DCT'), fullfile(outdir, 'DCT.mex')), 'DCT built into the folder');
  check(strcmp(which('IDCT'), fullfile(outdir, 'IDCT.mex')), 'IDCT built into the folder');
  impulse = zeros(8); impulse(1) = 100;
  Y = DCT(impulse);
  check(isequal(Y(1, :), [100 139 131 118 100 79 54 28]) && Y(4, 7) == 64 && Y(7, 4) == 63, 'DCT is bit-exact');
  C = zeros(8); C(2) = 16;
  check(isequal(IDCT(C, ones(8)), repmat([131 130 130 129 127 126 126 125]', 1, 8)), 'IDCT is bit-exact');
  X = reshape(mod((0:64 * 300 - 1) * 7919, 511) - 255, 8, 8, 300);
  Z = DCT(X);
  check(isequal(Z(:, :, 17), DCT(X(:, :, 17))), 'stacks');
  check(!isempty(strfind(evalc('help DCT'), 'Forward 2-D DCT')), 'help beside the plug-ins');
unwind_protect_cleanup
  confirm_recursive_rmdir(false);
  rmpath(outdir);
  if exist(outdir, 'dir')
    rmdir(outdir, 's');
  end
end_unwind_protect
check();
