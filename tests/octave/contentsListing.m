function problems = contentsListing(text, names)
% CONTENTSLISTING  Test scripts' check of a Contents.m listing: TEXT, the help that
% Contents.m gives, must list each of NAMES once, with the first line of its own help
% after the dash, and nothing else. PROBLEMS is a cell of what differs.
  rows = regexp(text, '^\s*(\w+)\s+- (.*?)\s*$', 'tokens', 'lineanchors');
  listed = cellfun(@(r) r{1}, rows, 'UniformOutput', false);
  problems = {};
  for name = setdiff(listed, names)
    problems{end + 1} = sprintf('%s is listed but not there', name{1});
  end
  for name = names
    k = find(strcmp(listed, name{1}));
    if numel(k) != 1
      problems{end + 1} = sprintf('%s is listed %d times', name{1}, numel(k));
      continue;
    end
    h1 = regexp(get_help_text(name{1}), '^\s*\w+\s+(.*?)\s*$', 'tokens', 'once', 'lineanchors');
    if !strcmp(rows{k}{2}, h1{1})
      problems{end + 1} = sprintf('%s: "%s", where its help says "%s"', name{1}, rows{k}{2}, h1{1});
    end
  end
end
