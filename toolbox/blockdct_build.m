function blockdct_build(outdir)
%BLOCKDCT_BUILD  Build the plug-ins with the host's own mex command.
%
%   BLOCKDCT_BUILD(OUTDIR) compiles every plug-in of this source tree (DCT, IDCT and
%   the others that GATEWAYS in build_facts.mk names) into OUTDIR, with their help
%   files beside them, for MATLAB on any platform or for an Octave without CMake.
%   BLOCKDCT_BUILD with no argument builds into build/mex, a folder of its own, and
%   says where. The sources and flags are those of build_facts.mk.
%   A C++17 compiler is needed. Afterwards: addpath(OUTDIR).
%
%   The language flag follows the compiler that mex is set up with: /std:c++17 for
%   MSVC, -std=c++17 otherwise. The sources choose their kernels themselves: GCC,
%   MinGW-w64 and clang on x86 build the AVX2 and AVX-512 kernels too, MSVC the
%   portable kernel only; each call runs the fastest that the processor has.
%   With the environment variable BLOCKDCT_PORTABLE_ONLY set to 1, as for every build
%   of the library, only the portable kernel is built.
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
    outdir = fullfile(root, 'build', 'mex');
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  facts = buildFacts(fullfile(root, 'build_facts.mk'));
  inRoot = @(paths) cellfun(@(p) fullfile(root, p), paths, 'UniformOutput', false);
  compiler = compilerKind();
  includes = strcat('-I', inRoot(facts.INCLUDE_DIRS));
  if strcmp(getenv('BLOCKDCT_PORTABLE_ONLY'), '1')
    includes{end + 1} = '-DBLOCKDCT_PORTABLE_ONLY=1';
  end

  objdir = tempname();
  mkdir(objdir);
  cleanup = onCleanup(@() rmdir(objdir, 's'));
  objects = {};
  for source = inRoot([facts.LIBRARY_SOURCES, facts.CODEC_SOURCES])
    objects{end + 1} = compileObject(source{1}, objdir, includes, compiler, facts); %#ok<AGROW>
  end

  % The host probe compiles only where the host has mxCreateUninitNumericArray.
  try
    compileObject(fullfile(root, facts.UNINIT_ARRAY_PROBE{1}), objdir, includes, compiler, facts);
  catch
    warning('blockdct:zeroFilled', ...
            'This host has no mxCreateUninitNumericArray: the output is created zero-filled.');
    includes{end + 1} = '-DBLOCKDCT_HAVE_UNINIT_ARRAY=0';
  end

  for name = facts.GATEWAYS
    gateway = fullfile(root, 'plugins', [name{1} '.cpp']);
    if isOctave()
      withFlags(facts, @() mex('-o', fullfile(outdir, [name{1} '.mex']), includes{:}, gateway, objects{:}));
    else
      mex('-R2017b', cxxFlags(compiler, facts), includes{:}, '-outdir', outdir, '-output', name{1}, ...
          gateway, objects{:});
    end
    copyfile(fullfile(root, 'plugins', [name{1} '.m']), outdir);
  end
  fprintf('blockdct_build: the plug-ins are in %s; addpath(''%s'') to use them.\n', outdir, outdir);
end

% The values of build_facts.mk, the one statement of what is compiled and how: a struct
% with a cell array of words for each NAME := words line.
function facts = buildFacts(file)
  lines = regexp(fileread(file), '^([A-Z0-9_]+) :=[ \t]*([^\r\n]*)', 'tokens', 'lineanchors');
  facts = struct();
  for k = 1:numel(lines)
    facts.(lines{k}{1}) = strsplit(strtrim(lines{k}{2}), ' ');
  end
end

function object = compileObject(source, objdir, includes, compiler, facts)
  [~, base] = fileparts(source);
  if isOctave()
    object = fullfile(objdir, [base '.o']);
    withFlags(facts, @() mex('-c', includes{:}, source, '-o', object));
  else
    mex('-R2017b', '-c', cxxFlags(compiler, facts), includes{:}, '-outdir', objdir, source);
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

% MATLAB's mex takes compiler flags as a variable assignment.
function flags = cxxFlags(compiler, facts)
  if strcmp(compiler, 'msvc')
    flags = ['COMPFLAGS=$COMPFLAGS /std:c++' facts.CXX_STANDARD{1}];
  else
    flags = ['CXXFLAGS=$CXXFLAGS -std=c++' facts.CXX_STANDARD{1}];
  end
end

% Octave's mex reads compiler flags from the environment.
function withFlags(facts, build)
  saved = getenv('CXXFLAGS');
  restore = onCleanup(@() setenv('CXXFLAGS', saved));
  setenv('CXXFLAGS', [mkoctfile('-p', 'CXXFLAGS') ' -std=c++' facts.CXX_STANDARD{1}]);
  build();
end
