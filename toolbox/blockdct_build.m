function blockdct_build(outdir)
%BLOCKDCT_BUILD  Build the DCT and IDCT plug-ins with the host's own mex command.
%
%   BLOCKDCT_BUILD(OUTDIR) compiles DCT and IDCT from this source tree into OUTDIR,
%   with their help files beside them, for MATLAB on any platform or for an Octave
%   without CMake. BLOCKDCT_BUILD with no argument builds into build/plugins.
%   A C++20 compiler is needed. Afterwards: addpath(OUTDIR).
%
%   Example
%     blockdct_build(fullfile(tempdir, 'blockdct'));
%     addpath(fullfile(tempdir, 'blockdct'));
%     Y = DCT(magic(8));
%
%   See also DCT, IDCT.

  root = fileparts(fileparts(mfilename('fullpath')));
  if nargin < 1
    outdir = fullfile(root, 'build', 'plugins');
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  transformDir = fullfile(root, 'transform');
  pluginDir = fullfile(root, 'plugins');
  includes = {['-I' transformDir], ['-I' pluginDir]};

  % The AVX2 kernel needs GCC or clang on x86-64: elsewhere only the portable one.
  arch = computer('arch');
  avx2 = ~ispc && ~isempty(regexp(arch, '(x86_64|glnxa64|maci64)', 'once'));
  if avx2
    includes{end + 1} = '-DBLOCKDCT_HAVE_AVX2=1';
  else
    includes{end + 1} = '-DBLOCKDCT_HAVE_AVX2=0';
  end
  sources = dir(fullfile(transformDir, '*.cpp'));
  sources = fullfile(transformDir, {sources.name});
  avx2Source = fullfile(transformDir, 'kernels_avx2.cpp');
  sources = sources(~strcmp(sources, avx2Source));

  objdir = tempname();
  mkdir(objdir);
  cleanup = onCleanup(@() rmdir(objdir, 's'));
  objects = {};
  for k = 1:numel(sources)
    objects{end + 1} = compileObject(sources{k}, objdir, includes, ''); %#ok<AGROW>
  end
  if avx2
    objects{end + 1} = compileObject(avx2Source, objdir, includes, '-mavx2');
  end

  for name = {'DCT', 'IDCT'}
    gateway = fullfile(pluginDir, [name{1} '.cpp']);
    if isOctave()
      withFlags('', @() mex('-o', fullfile(outdir, [name{1} '.mex']), includes{:}, gateway, objects{:}));
    else
      mex(cxxFlags(''), includes{:}, '-outdir', outdir, '-output', name{1}, gateway, objects{:});
    end
    copyfile(fullfile(pluginDir, [name{1} '.m']), outdir);
  end
end

function object = compileObject(source, objdir, includes, extra)
  [~, base] = fileparts(source);
  if isOctave()
    object = fullfile(objdir, [base '.o']);
    withFlags(extra, @() mex('-c', includes{:}, source, '-o', object));
  else
    mex('-c', cxxFlags(extra), includes{:}, '-outdir', objdir, source);
    files = dir(fullfile(objdir, [base '.*']));
    object = fullfile(objdir, files(1).name);
  end
end

function tf = isOctave()
  tf = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

% MATLAB's mex takes compiler flags as a variable assignment.
function flags = cxxFlags(extra)
  if ispc
    flags = 'COMPFLAGS=$COMPFLAGS /std:c++20';
  else
    flags = ['CXXFLAGS=$CXXFLAGS -std=c++20 ' extra];
  end
end

% Octave's mex reads compiler flags from the environment.
function withFlags(extra, build)
  saved = getenv('CXXFLAGS');
  restore = onCleanup(@() setenv('CXXFLAGS', saved));
  setenv('CXXFLAGS', [mkoctfile('-p', 'CXXFLAGS') ' -std=c++20 ' extra]);
  build();
end
