% The refusals as the pages and the help state them, held to the plug-ins' contracts
% (plugins/contracts.def) and sentences (messages/plugin_refusals.def): every %!error block
% of a plug-in's help expects a sentence, or an identifier, of a refusal that its contract
% gives it; docs/refusals.md gives every sentence with its mnemonic, and marks where the
% site lists each plug-in's own, and every sentence in its tables is one of the plug-ins'.
1;

c = contracts();
R = c.refusals;
root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
check(numel(c.plugins) > 0, 'the contracts are read');

% The names of the refusals that a plug-in's contract gives it.
function names = refusalsOf(c, plugin)
  p = c.plugins(strcmp({c.plugins.name}, plugin));
  optional = {c.optionals(strcmp({c.optionals.plugin}, plugin)).refusal};
  names = unique([{p.countRefusal, 'OneOutput'}, {c.checks(strcmp({c.checks.plugin}, plugin)).refusal}, ...
                  optional(!strcmp(optional, '-'))]);
end

for p = c.plugins
  names = refusalsOf(c, p.name);
  sentences = cellfun(@(n) R.(n).sentence, names, 'UniformOutput', false);
  ids = cellfun(@(n) sprintf('blockdct:%s:%s', p.name, R.(n).mnemonic), names, 'UniformOutput', false);
  help = strsplit(fileread(fullfile(root, 'plugins', [p.name '.m'])), "\n");
  blocks = 0;
  for line = help(strncmp(help, '%!error', 7))
    blocks += 1;
    pattern = regexp(line{1}, '^%!error <(.*?)>', 'tokens', 'once');
    id = regexp(line{1}, '^%!error id=(\S+)', 'tokens', 'once');
    if !isempty(pattern)
      check(any(!cellfun(@isempty, regexp(sentences, pattern{1}, 'once'))), ...
            sprintf('plugins/%s.m: <%s> is a sentence that its contract gives it', p.name, pattern{1}));
    elseif !isempty(id)
      check(any(strcmp(ids, id{1})), sprintf('plugins/%s.m: %s is an identifier that its contract gives it', p.name, id{1}));
    else
      check(false, sprintf('plugins/%s.m: %s expects neither a sentence nor an identifier', p.name, line{1}));
    end
  end
  check(blocks > 0, sprintf('plugins/%s.m has %%!error blocks: %d', p.name, blocks));
end

page = fileread(fullfile(root, 'docs', 'refusals.md'));
% Its table of every refusal: a row for each of the sentences, with its mnemonic. Each
% plug-in's own list is written into the page on the documentation site, where the marker is.
rows = regexp(page, '\n(\|[^\n]*\|)(?=\n|$)', 'tokens');
rows = cellfun(@(r) r{1}, rows, 'UniformOutput', false);
for n = fieldnames(R)'
  r = R.(n{1});
  found = !cellfun(@isempty, strfind(rows, ['`' r.sentence '`'])) ...
          & !cellfun(@isempty, strfind(rows, ['`' r.mnemonic '`']));
  check(any(found), sprintf('docs/refusals.md has a row of %s "%s"', r.mnemonic, r.sentence));
end
check(!isempty(strfind(page, "\n<!-- each plug-in's refusals -->\n")), ...
      'docs/refusals.md marks where the site lists each plug-in''s refusals');
known = cellfun(@(n) R.(n).sentence, fieldnames(R), 'UniformOutput', false);
% The last cell of every table row: its quoted sentences, each after a plug-in's name or alone.
for row = regexp(page, '\n\|[^\n]*\| *([^|\n]*) *\|(?=\n|$)', 'tokens')
  for quoted = regexp(row{1}{1}, '`([^`]*\.)`', 'tokens')
    sentence = regexprep(quoted{1}{1}, '^\w+: ', '');
    check(any(strcmp(known, sentence)), sprintf('docs/refusals.md: "%s" is a sentence of the plug-ins', sentence), false);
  end
end
check();
