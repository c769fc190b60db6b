function blockdct_build(outdir)
%BLOCKDCT_BUILD  Build the DCT and IDCT plug-ins with the host's own mex command.
%
%   BLOCKDCT_BUILD(OUTDIR) compiles DCT and IDCT from this source tree into OUTDIR,
%   with their help files beside them, for MATLAB on any platform or for an Octave
%   without CMake. BLOCKDCT_BUILD with no argument builds into build/plugins.
%   A C++17 compiler is needed. Afterwards: addpath(OUTDIR).
%
%   The flags follow the compiler that mex is set up with:
%     GCC or MinGW-w64   -std=c++17; the AVX2 kernel too on x86-64 (-mavx2)
%     clang (macOS)      -std=c++17; the AVX2 kernel too on Intel Macs
%     MSVC               /std:c++17; the portable kernel only
%   A host without mxCreateUninitNumericArray (Octave before 7) gets plug-ins that
%   create their output zero-filled.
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
  compiler = compilerKind();
  avx2 = avx2Supported(compiler);
  includes = {['-I' transformDir], ['-I' pluginDir], sprintf('-DBLOCKDCT_HAVE_AVX2=%d', avx2)};

  sources = dir(fullfile(transformDir, '*.cpp'));
  sources = fullfile(transformDir, {sources.name});
  avx2Source = fullfile(transformDir, 'kernels_avx2.cpp');
  sources = sources(~strcmp(sources, avx2Source));

  objdir = tempname();
  mkdir(objdir);
  cleanup = onCleanup(@() rmdir(objdir, 's'));
  objects = {};
  for k = 1:numel(sources)
    objects{end + 1} = compileObject(sources{k}, objdir, includes, compiler, ''); %#ok<AGROW>
  end
  if avx2
    objects{end + 1} = compileObject(avx2Source, objdir, includes, compiler, '-mavx2');
  end

  % Hosts that lack mxCreateUninitNumericArray fail to compile the gateway that calls it.
  gateways = {'DCT', 'IDCT'};
  try
    compileObject(fullfile(pluginDir, 'DCT.cpp'), objdir, includes, compiler, '');
  catch
    warning('blockdct:zeroFilled', ...
            'This host has no mxCreateUninitNumericArray: the output is created zero-filled.');
    includes{end + 1} = '-DBLOCKDCT_HAVE_UNINIT_ARRAY=0';
  end

  for name = gateways
    gateway = fullfile(pluginDir, [name{1} '.cpp']);
    if isOctave()
      withFlags('', @() mex('-o', fullfile(outdir, [name{1} '.mex']), includes{:}, gateway, objects{:}));
    else
      mex('-R2017b', cxxFlags(compiler, ''), includes{:}, '-outdir', outdir, '-output', name{1}, ...
          gateway, objects{:});
    end
    copyfile(fullfile(pluginDir, [name{1} '.m']), outdir);
  end
end

function object = compileObject(source, objdir, includes, compiler, extra)
  [~, base] = fileparts(source);
  if isOctave()
    object = fullfile(objdir, [base '.o']);
    withFlags(extra, @() mex('-c', includes{:}, source, '-o', object));
  else
    mex('-R2017b', '-c', cxxFlags(compiler, extra), includes{:}, '-outdir', objdir, source);
    files = dir(fullfile(objdir, [base '.*']));
    object = fullfile(objdir, files(1).name);
  end
end

function tf = isOctave()
  tf = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

% 'gcc' (GCC, MinGW-w64, or Octave's compiler), 'clang' or 'msvc': the C++ compiler that
% mex is set up with.
function kind = compilerKind()
  kind = 'gcc';
  if isOctave()
    return;
  end
  cc = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(cc)
    error('blockdct:noCompiler', 'No C++ compiler is set up for mex: run mex -setup C++.');
  end
  maker = lower([cc(1).Manufacturer ' ' cc(1).ShortName]);
  if ~isempty(strfind(maker, 'microsoft')) || ~isempty(strfind(maker, 'msvc'))
    kind = 'msvc';
  elseif ~isempty(strfind(maker, 'apple')) || ~isempty(strfind(maker, 'clang'))
    kind = 'clang';
  end
end

% The AVX2 kernel needs GCC or clang on x86-64.
function tf = avx2Supported(compiler)
  arch = computer('arch');
  x86 = ~isempty(regexp(arch, '(x86_64|glnxa64|maci64|win64)', 'once'));
  tf = x86 && ~strcmp(compiler, 'msvc');
end

% MATLAB's mex takes compiler flags as a variable assignment.
function flags = cxxFlags(compiler, extra)
  if strcmp(compiler, 'msvc')
    flags = 'COMPFLAGS=$COMPFLAGS /std:c++17';
  else
    flags = ['CXXFLAGS=$CXXFLAGS -std=c++17 ' extra];
  end
end

% Octave's mex reads compiler flags from the environment.
function withFlags(extra, build)
  saved = getenv('CXXFLAGS');
  restore = onCleanup(@() setenv('CXXFLAGS', saved));
  setenv('CXXFLAGS', [mkoctfile('-p', 'CXXFLAGS') ' -std=c++17 ' extra]);
  build();
end
