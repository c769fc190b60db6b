function c = contracts()
% CONTRACTS  The plug-ins' contracts, plugins/contracts.def, and their refusals,
% messages/plugin_refusals.def, read as text: c.plugins (name, inputs, outputs,
% countRefusal, python, call: the valid call's values, a cell of text), c.checks (plugin,
% input, value, refusal), c.optionals (plugin, value, refusal: the valid call with one
% input more, value, gets refusal, or '-' a result) and c.refusals, a struct with a field for each refusal's name
% holding its mnemonic and sentence. contractValue makes a value of them.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  c.plugins = struct('name', {}, 'inputs', {}, 'outputs', {}, 'countRefusal', {}, 'python', {}, 'call', {});
  c.checks = struct('plugin', {}, 'input', {}, 'value', {}, 'refusal', {});
  c.optionals = struct('plugin', {}, 'value', {}, 'refusal', {});
  for line = lines(fullfile(root, 'plugins', 'contracts.def'))
    t = regexp(line{1}, '^BLOCKDCT_PLUGIN\((\w+), *(\d+), *(\d+), *(\w+), *([\w-]+), *"([^"]*)"\)\s*$', 'tokens', 'once');
    if !isempty(t)
      c.plugins(end + 1) = struct('name', t{1}, 'inputs', str2double(t{2}), 'outputs', str2double(t{3}), ...
                                  'countRefusal', t{4}, 'python', t{5}, 'call', {strsplit(t{6}, ' ')});
    end
    t = regexp(line{1}, '^BLOCKDCT_CHECK\((\w+), *(\d+), *"([^"]*)", *(\w+)\)\s*$', 'tokens', 'once');
    if !isempty(t)
      c.checks(end + 1) = struct('plugin', t{1}, 'input', str2double(t{2}), 'value', t{3}, 'refusal', t{4});
    end
    t = regexp(line{1}, '^BLOCKDCT_OPTIONAL\((\w+), *"([^"]*)", *([\w-]+)\)\s*$', 'tokens', 'once');
    if !isempty(t)
      c.optionals(end + 1) = struct('plugin', t{1}, 'value', t{2}, 'refusal', t{3});
    end
  end
  c.refusals = struct();
  for line = lines(fullfile(root, 'messages', 'plugin_refusals.def'))
    t = regexp(line{1}, '^BLOCKDCT_REFUSAL\((\w+), *(\w+), *"(.*)"\)\s*$', 'tokens', 'once');
    if !isempty(t)
      c.refusals.(t{1}) = struct('mnemonic', t{2}, 'sentence', t{3});
    end
  end
end

function l = lines(file)
  l = strsplit(fileread(file), "\n");
end
