% What is offered to MATLAB users is MATLAB too: no Octave-only syntax in the code of
% every .m file of toolbox/, plugins/ and packaging/, in the examples and code lines of
% their help texts, and in the Octave and MATLAB code blocks of README.md and docs/*.md.
% A block after a line "<!-- Octave only: why -->" is Octave's alone (a pkg command, say).
% The tests' own files (tests/octave/*.m, and the %! blocks of every file) and make
% bench's scripts (bench/*.m) are Octave scripts that only Octave runs, and so is the
% package tool's hook, packaging/post_install.m: they are not looked at.
% BLOCKDCT_SOURCE_DIR names the source tree.
1;

% The Octave-only constructs of one line of code, as a cell of descriptions.
function problems = octaveOnly(line)
  [code, problems] = stripped(line);
  code = regexprep(code, '@\([^()]*\)', '@');   % an anonymous function's arguments
  rules = {
    '!',                                              '! or != (MATLAB: ~ and ~=)'
    '\)\s*[({]|\]\s*\(',                              'chained indexing f(x)(y) (MATLAB: a variable first)'
    '(\w|\))\s*(\+\+|--)\s*($|[;,)\]])|(^|[;,(=])\s*(\+\+|--)\s*\w', '++ or -- (MATLAB: x = x + 1)'
    '[-+*/^|&]=(?!=)',                                'an assignment operator such as += (MATLAB: x = x + 1)'
    '\*\*',                                           '** (MATLAB: ^)'
    ['(?<![\w.])(endif|endfor|endwhile|endfunction|endswitch|end_try_catch|end_unwind_protect|' ...
     'unwind_protect|unwind_protect_cleanup|until|endparfor)(?!\w)'], 'an Octave keyword (MATLAB: end, try, onCleanup)'
    '(^|[;,])\s*do\s*($|[;,])',                       'do ... until (MATLAB: while)'
    '(?<![\w.])(printf|puts|fputs|fdisp)(?!\w)',      'printf, puts, fputs or fdisp (MATLAB: fprintf, disp)'
    '\\\s*$',                                         'a \ line continuation (MATLAB: ...)'
    '(?<![\w.])_\w',                                  'a name that starts with _'
  };
  for k = 1:size(rules, 1)
    if !isempty(regexp(code, rules{k, 1}, 'once'))
      problems{end + 1} = rules{k, 2};
    end
  end
end

% A line's code without its comment, each string replaced by the name s; and what was met
% on the way: a # comment, a double-quoted string.
function [code, problems] = stripped(line)
  code = '';
  problems = {};
  k = 1;
  while k <= numel(line)
    ch = line(k);
    if ch == '%'
      break;
    elseif ch == '#'
      problems{end + 1} = 'a # comment (MATLAB: %)';
      break;
    elseif ch == '"' || (ch == '''' && !(k > 1 && any(line(k - 1) == [')]}.''_' '0':'9' 'a':'z' 'A':'Z'])))
      if ch == '"'
        problems{end + 1} = 'a double-quoted string (MATLAB: single quotes)';
      end
      % A string, its quote doubled inside it; a quote after a name or a bracket is a transpose.
      k = k + 1;
      while k <= numel(line) && !(line(k) == ch && !(k < numel(line) && line(k + 1) == ch))
        k = k + 1 + (line(k) == ch);
      end
      code(end + 1) = 's';
      k = k + 1;
      continue;
    end
    code(end + 1) = ch;
    k = k + 1;
  end
end

% The lines of code of an .m file offered to MATLAB users, as {line number, text} rows:
% the code outside comments and %! blocks, and in its help the lines of its Example or
% Examples section and the indented assignments elsewhere (a call form shown in the prose).
function lines = codeOf(file)
  text = strsplit(fileread(file), "\n", 'CollapseDelimiters', false);
  lines = cell(0, 2);
  inBlockComment = false;
  inExample = false;
  for n = 1:numel(text)
    line = text{n};
    if strncmp(line, '%!', 2)
      break;   % the tests, to the end of the file
    elseif !isempty(regexp(line, '^\s*%\{\s*$', 'once'))
      inBlockComment = true;
    elseif !isempty(regexp(line, '^\s*%\}\s*$', 'once'))
      inBlockComment = false;
    elseif inBlockComment
      continue;
    elseif !isempty(regexp(line, '^\s*%', 'once'))
      help = regexprep(line, '^\s*%', '');
      if !isempty(regexp(help, '^\s*Examples?\s*$', 'once'))
        inExample = true;
      elseif !isempty(regexp(help, '^\s*See also', 'once'))
        inExample = false;
      elseif inExample || !isempty(regexp(help, '^\s{5,}[\w\[\]{}(), ~.]+ = ', 'once'))
        lines(end + 1, :) = {n, help};
      end
    else
      lines(end + 1, :) = {n, line};
    end
  end
end

% The code blocks of a Markdown page offered to MATLAB users, as {line number, text} rows.
function lines = blocksOf(file)
  text = strsplit(fileread(file), "\n", 'CollapseDelimiters', false);
  lines = cell(0, 2);
  inBlock = false;
  for n = 1:numel(text)
    if !inBlock && !isempty(regexp(text{n}, '^```(octave|matlab)\s*$', 'once'))
      before = find(!cellfun(@(l) isempty(strtrim(l)), text(1:n - 1)), 1, 'last');
      inBlock = isempty(before) || isempty(regexp(text{before}, '^<!-- Octave only: ', 'once'));
      offered = inBlock;
      inBlock = true;
    elseif inBlock && strncmp(text{n}, '```', 3)
      inBlock = false;
    elseif inBlock && offered
      lines(end + 1, :) = {n, text{n}};
    end
  end
end

% The checker itself, on a line of each construct and on MATLAB that looks like one.
cases = {
  % line, what it must find (empty: nothing)
  'y = x(1)(2);',                           'chained indexing'
  'out = blockdct_decode(C, Q, sz)(1:H, 1:W);', 'chained indexing'
  'v = f(x){1};',                           'chained indexing'
  'n = [1 2 3](2);',                        'chained indexing'
  'if a != b, end',                         '!'
  'ok = !isempty(x);',                      '!'
  'x = 1; # a comment',                     '# comment'
  'k++;',                                   '++'
  '++k;',                                   '++'
  'k += 2;',                                'assignment operator'
  'k -= 2;',                                'assignment operator'
  'y = 2 ** 3;',                            '**'
  's = "text";',                            'double-quoted'
  'endif',                                  'Octave keyword'
  'for k = 1:3, disp(k); endfor',           'Octave keyword'
  'end_try_catch',                          'Octave keyword'
  'unwind_protect',                         'Octave keyword'
  'end_unwind_protect',                     'Octave keyword'
  'printf(''%d\n'', 3);',                   'printf'
  'puts(''x'');',                           'printf'
  'fputs(fid, ''x'');',                     'printf'
  'y = a + ...',                            ''
  'y = __octave_config_info__(''x'');',     'starts with _'
  'y = c{1}(2);',                           ''
  'y = s.f(1).g;',                          ''
  'f = @(x) (x + 1);',                      ''
  'if a ~= b && c == d, x = a'' * b; end',  ''
  'x = ''it''''s (1)(2) != # "q"'';',       ''
  'y = a - -b + +c;',                       ''
  'y = x(end); z = [x(1), (2)];',           ''
  'fprintf(''%d%%\n'', 3); disp(x) % x!=y', ''
  'y = a <= b; z = a >= b;',                ''
  'name = {''a'', ''b''}; t = name'';',     ''
};
for k = 1:size(cases, 1)
  found = strjoin(octaveOnly(cases{k, 1}), '; ');
  if isempty(cases{k, 2})
    check(isempty(found), sprintf('MATLAB as it is: %s (found: %s)', cases{k, 1}, found));
  else
    check(!isempty(strfind(found, cases{k, 2})), sprintf('%s: found %s', cases{k, 1}, cases{k, 2}));
  end
end

root = getenv('BLOCKDCT_SOURCE_DIR');
files = {};
for folder = {'toolbox', 'plugins', 'packaging', 'examples'}
  for f = dir(fullfile(root, folder{1}, '*.m'))'
    if !strcmp(f.name, 'post_install.m')
      files{end + 1} = fullfile(root, folder{1}, f.name);
    end
  end
end
pages = [{fullfile(root, 'README.md')}, cellfun(@(n) fullfile(root, 'docs', n), ...
          {dir(fullfile(root, 'docs', '*.md')).name}, 'UniformOutput', false)];
check(numel(files) >= 15 && numel(pages) >= 10, sprintf('%d .m files and %d pages to look at', numel(files), numel(pages)));
sources = [cellfun(@(f) {f, @codeOf}, files, 'UniformOutput', false), ...
           cellfun(@(f) {f, @blocksOf}, pages, 'UniformOutput', false)];
for s = sources
  [file, reader] = s{1}{:};
  lines = reader(file);
  found = {};
  for n = 1:size(lines, 1)
    for p = octaveOnly(lines{n, 2})
      found{end + 1} = sprintf('\n  %s:%d: %s: %s', file(numel(root) + 2:end), lines{n, 1}, p{1}, strtrim(lines{n, 2}));
    end
  end
  check(isempty(found), sprintf('%s is MATLAB as well as Octave (%d lines of code)%s', file(numel(root) + 2:end), ...
                                size(lines, 1), [found{:}]));
end
check();
