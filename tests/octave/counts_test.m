% Every plug-in with no input up to one more than it takes, each for no output up to one
% more than it gives, each call in a host process of its own, so that a call that kills the
% host fails its case and the others still run. The calls and sentences are the plug-ins'
% contracts (plugins/contracts.def): every other input count gives the count's sentence,
% whatever the outputs; the valid call for other than its outputs, the outputs' sentence;
% the valid call itself, a result. Each refusal has its identifier,
% blockdct:<plug-in>:<mnemonic>. Run with the plug-in folder on the path and
% BLOCKDCT_OCTAVE_CLI naming the host.
1;

c = contracts();
host = getenv('BLOCKDCT_OCTAVE_CLI');
folders = {fileparts(which('DCT')), fileparts(which('contracts'))};
script = [tempname() '.m'];

check(numel(c.plugins) > 0, 'the contracts are read');
for p = c.plugins
  check(exist(p.name) == 3, sprintf('%s is a plug-in on the path', p.name), false);
  % One input more repeats the first.
  values = [p.call, p.call(1)];
  for nin = 0:p.inputs + 1
    args = sprintf('''%s'', ', values{1:nin});
    for nout = 0:p.outputs + 1
      what = sprintf('%s with %d inputs for %d outputs', p.name, nin, nout);
      if nin != p.inputs
        r = c.refusals.(p.countRefusal);
      elseif nout != p.outputs
        r = c.refusals.OneOutput;
      else
        r = [];
      end
      if isempty(r)
        expected = 'a result';
      else
        expected = sprintf('blockdct:%s:%s %s: %s', p.name, r.mnemonic, p.name, r.sentence);
      end
      % The call, in a script of its own, prints what came of it.
      fid = fopen(script, 'w');
      fprintf(fid, 'addpath(''%s'', ''%s'');\nargs = cellfun(@contractValue, {%s}, ''UniformOutput'', false);\n', ...
              folders{:}, args(1:end - min(2, numel(args))));
      fprintf(fid, 'out = cell(1, %d);\ntry\n', nout);
      if nout == 0
        fprintf(fid, '  %s(args{:});\n', p.name);
      else
        fprintf(fid, '  [out{:}] = %s(args{:});\n', p.name);
      end
      fprintf(fid, '  printf(''came of it: a result\\n'');\ncatch err\n');
      fprintf(fid, '  printf(''came of it: %%s %%s\\n'', err.identifier, err.message);\nend\n');
      fclose(fid);
      [status, output] = system(sprintf('"%s" --norc --quiet --no-window-system --no-history "%s" 2>&1', host, script));
      got = regexp(output, 'came of it: ([^\n]*)', 'tokens', 'once');
      if isempty(got)
        got = sprintf('no answer (exit status %d): %s', status, strtrim(output));
      else
        got = got{1};
      end
      check(status == 0 && strcmp(got, expected), sprintf('%s: "%s" (got "%s")', what, expected, got));
    end
  end
end
delete(script);
check();
