% Every class, shape, argument count and output count against both plug-ins, in one
% host process. Each call must end in a refusal with a message or in a well-formed
% result: a real double array of the first argument's size, of whole numbers, and for
% IDCT within 0..255. The process must live to print its count.
1;

function values = argumentKinds()
  shapes = {[0 0], [1 1], [8 8], [8 7], [7 8], [1 64], [64 1], [8 8 2], [8 8 0], ...
            [8 2 4], [8 4 2], [0 8], [8 8 1 2], [16 16], [2 32]};
  numeric = {'double', 'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', ...
             'int64', 'uint64'};
  values = {};
  for s = 1:numel(shapes)
    sz = shapes{s};
    n = prod(sz);
    ramp = reshape(mod((0:n - 1) * 37, 301) - 150, [sz 1 1]);
    for c = 1:numel(numeric)
      values{end + 1} = cast(ramp, numeric{c});
    end
    values{end + 1} = ramp > 0;
    values{end + 1} = complex(ramp, 1);
    values{end + 1} = repmat('a', sz);
    values{end + 1} = cell(sz);
    values{end + 1} = repmat(struct('a', 1), sz);
    if numel(sz) == 2
      values{end + 1} = sparse(ramp);
      values{end + 1} = sparse(ramp > 0);
    end
  end
  special = nan(8);
  special(1:4) = [Inf -Inf 1e300 -1e300];
  values = [values, {special, intmax('int64') * ones(8, 'int64'), intmin('int32') * ones(8, 'int32'), ...
                     realmax('single') * ones(8, 'single'), @sin, containers.Map(), {}, ''}];
end

function [refused, ok, what] = tryCall(f, name, args, nout)
  what = sprintf('%s with %d inputs (%s) for %d outputs', name, numel(args), ...
                 strjoin(cellfun(@(a) sprintf('%s %s', class(a), mat2str(size(a))), args, ...
                                 'UniformOutput', false), ', '), nout);
  refused = false;
  ok = true;
  out = cell(1, nout);
  try
    if nout == 0
      f(args{:});
    else
      [out{:}] = f(args{:});
    end
  catch err
    refused = true;
    ok = ischar(err.message) && !isempty(err.message);
    return;
  end
  % Only exactly one input shape and one output count are ever accepted.
  Y = out{1};
  ok = nout == 1 && isa(Y, 'double') && isreal(Y) && !issparse(Y) ...
       && isequal(size(Y), size(args{1})) && all(Y(:) == round(Y(:)));
  if strcmp(name, 'IDCT')
    ok = ok && all(Y(:) >= 0 & Y(:) <= 255);
  end
end

% Under the sanitizers every call is slow: BLOCKDCT_SWEEP_STRIDE=n keeps every n-th pair
% of first argument and table, and every single-argument call.
stride = str2double(getenv('BLOCKDCT_SWEEP_STRIDE'));
if isnan(stride), stride = 1; end
kinds = argumentKinds();
tables = {ones(8), uint8(ones(1, 64)), 1:2, reshape(1:64, 4, 4, 4), [], complex(ones(8), 1), ...
          'abcdefgh', {1}, single(ones(8)), true(8), nan(8), sparse(ones(8))};
calls = 0; refusals = 0;
% Each call is one check, printed only when it fails.
function [calls, refusals] = record(calls, refusals, refused, ok, what)
  calls += 1;
  refusals += refused;
  check(ok, what, false);
end

plugins = {@DCT, @IDCT};
names = {'DCT', 'IDCT'};
for p = 1:2
  for nout = 0:2
    [r, ok, w] = tryCall(plugins{p}, names{p}, {}, nout);
    [calls, refusals] = record(calls, refusals, r, ok, w);
    for a = 1:numel(kinds)
      [r, ok, w] = tryCall(plugins{p}, names{p}, kinds(a), nout);
      [calls, refusals] = record(calls, refusals, r, ok, w);
      for t = 1:numel(tables)
        if mod(a * numel(tables) + t, stride) != 0, continue; end
        [r, ok, w] = tryCall(plugins{p}, names{p}, [kinds(a), tables(t)], nout);
        [calls, refusals] = record(calls, refusals, r, ok, w);
      end
      [r, ok, w] = tryCall(plugins{p}, names{p}, [kinds(a), {ones(8), ones(8)}], nout);
      [calls, refusals] = record(calls, refusals, r, ok, w);
    end
  end
end

printf('sweep: %d calls, %d refusals, %d results\n', calls, refusals, calls - refusals);
check();
