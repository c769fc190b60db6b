% Every plug-in with no input up to one more than it takes, each for 0, 1 and 2 outputs,
% each call in a host process of its own, so that a call that kills the host fails its
% case and the others still run. Every other input count gives the inputs' sentence,
% whatever the outputs; the right inputs for other than one output, the outputs' sentence;
% the right inputs for one output, a result. Each refusal has its identifier,
% blockdct:<plug-in>:nargin or blockdct:<plug-in>:nargout. Run with the plug-in folder on
% the path and BLOCKDCT_OCTAVE_CLI naming the host.
1;

% Each plug-in's inputs of a call that it takes, as code, and its sentence for any other
% count of them.
plugins = {
  'DCT', {'ones(8)'}, 'Only one input argument allowed.'
  'IDCT', {'ones(8)', 'ones(8)'}, 'Two input arguments allowed.'
  'blockdct_encode', {'uint8(magic(8))', 'ones(8)'}, 'Two input arguments allowed.'
  'blockdct_decode', {'zeros(8, 8, 1, ''int16'')', 'ones(8)', '[8 8]'}, 'Three input arguments allowed.'
};
extra = 'ones(8)';
host = getenv('BLOCKDCT_OCTAVE_CLI');
folder = fileparts(which('DCT'));
script = [tempname() '.m'];

for p = 1:rows(plugins)
  [name, inputs, inputsMessage] = plugins{p, :};
  check(exist(name) == 3, sprintf('%s is a plug-in on the path', name), false);
  for nin = 0:numel(inputs) + 1
    args = [inputs, {extra}](1:nin);
    for nout = 0:2
      what = sprintf('%s with %d inputs for %d outputs', name, nin, nout);
      if nin != numel(inputs)
        expected = sprintf('blockdct:%s:nargin %s: %s', name, name, inputsMessage);
      elseif nout != 1
        expected = sprintf('blockdct:%s:nargout %s: Only one output argument allowed.', name, name);
      else
        expected = 'a result';
      end
      % The call, in a script of its own, prints what came of it.
      fid = fopen(script, 'w');
      fprintf(fid, 'addpath(''%s'');\nout = cell(1, %d);\ntry\n', folder, nout);
      call = sprintf('%s(%s)', name, strjoin(args, ', '));
      if nout == 0
        fprintf(fid, '  %s;\n', call);
      else
        fprintf(fid, '  [out{:}] = %s;\n', call);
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
