% Every example in the help texts of the plug-ins and the toolbox runs as a user would paste
% it: each one alone, in a fresh octave-cli started in an empty folder, with only the
% plug-ins and the toolbox on the path. The examples are taken from the help as Octave
% shows it: the lines after "Example" or "Examples" up to "See also", one example per
% paragraph. An example must end without an error and without a warning.
1;

% The examples of one help text: a cell of code paragraphs, de-indented.
function examples = helpExamples(name)
  lines = strsplit(get_help_text(name), "\n", "CollapseDelimiters", false);
  first = find(!cellfun(@isempty, regexp(lines, '^\s*Examples?\s*$', 'once')), 1);
  examples = {};
  if isempty(first)
    return;
  end
  last = find(!cellfun(@isempty, regexp(lines, '^\s*See also', 'once')), 1);
  if isempty(last) || last < first
    last = numel(lines) + 1;
  end
  body = lines(first + 1:last - 1);
  blank = cellfun(@(l) isempty(strtrim(l)), body);
  indent = min(cellfun(@(l) find(!isspace(l), 1), body(!blank)));
  current = {};
  for k = 1:numel(body) + 1
    if k > numel(body) || blank(k)
      if !isempty(current)
        examples{end + 1} = strjoin(current, "\n");
      end
      current = {};
    else
      current{end + 1} = body{k}(indent:end);
    end
  end
end

% A string as Octave reads it, and a word as the shell reads it.
function s = quoted(s)
  s = ['''' strrep(s, '''', '''''') ''''];
end

function s = shellWord(s)
  s = ['''' strrep(s, '''', '''\''''') ''''];
end

plugins = fileparts(which('DCT'));
toolbox = fileparts(which('blockdct_blocks'));
names = {};
for f = [dir(fullfile(plugins, '*.m')); dir(fullfile(toolbox, 'blockdct_*.m'))]'
  names{end + 1} = f.name(1:end - 2);
end
% The sanitizer runtimes preloaded into the host would be preloaded into the compiler
% that blockdct_build starts too; that example runs in the ordinary build only.
preloaded = !isempty(getenv('LD_PRELOAD'));
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
if !exist(octave, 'file')
  octave = 'octave-cli';
end

root = tempname();
mkdir(root);
here = pwd;
unwind_protect
  for n = 1:numel(names)
    examples = helpExamples(names{n});
    check(!isempty(examples), sprintf('help %s has an example', names{n}));
    if preloaded && strcmp(names{n}, 'blockdct_build')
      printf('skipped under the sanitizers: help blockdct_build''s example\n');
      continue;
    end
    for k = 1:numel(examples)
      % The code lives outside the folder it runs in, which starts empty; temporary
      % files of the example's own go into that folder too.
      folder = fullfile(root, sprintf('%s_%d', names{n}, k));
      mkdir(folder);
      script = fullfile(root, sprintf('%s_%d.m', names{n}, k));
      fid = fopen(script, 'w');
      fputs(fid, [examples{k} "\n"]);
      fclose(fid);
      command = sprintf(['cd %s && TMPDIR=%s %s --norc --quiet --no-window-system --no-history ' ...
                         '--eval %s 2>&1'], shellWord(folder), shellWord(folder), shellWord(octave), ...
                        shellWord(sprintf('addpath(%s, %s); source(%s);', quoted(plugins), ...
                                          quoted(toolbox), quoted(script))));
      [status, output] = system(command);
      ok = status == 0 && isempty(regexp(output, '(error|warning): ', 'once'));
      check(ok, sprintf('help %s, example %d runs as pasted', names{n}, k));
      if !ok
        printf('--- example:\n%s\n--- output (status %d):\n%s\n', examples{k}, status, output);
      end
    end
  end
unwind_protect_cleanup
  cd(here);
  confirm_recursive_rmdir(false);
  rmdir(root, 's');
end_unwind_protect
check(!exist(root, 'dir'), 'the examples'' folders are gone');
check();
