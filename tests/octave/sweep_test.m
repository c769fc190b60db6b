% Every class, shape, argument count and output count against every plug-in of the
% contracts, in one host process. Each call must end in a refusal with a message or in a well-formed result: for
% DCT and IDCT a real double array of the first argument's size, of whole numbers, and for
% IDCT within 0..255; for blockdct_encode an int16 stack of the image's blocks; for
% blockdct_decode a uint8 image of the size asked for. The process must live to print its
% count.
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
  % Only exactly one output count is ever accepted.
  Y = out{1};
  ok = nout == 1 && isreal(Y) && !issparse(Y);
  switch name
    case {'DCT', 'IDCT'}
      ok = ok && isa(Y, 'double') && isequal(size(Y), size(args{1})) && all(Y(:) == round(Y(:)));
      if strcmp(name, 'IDCT')
        ok = ok && all(Y(:) >= 0 & Y(:) <= 255);
      end
    case 'blockdct_encode'
      img = args{1};
      tiles = ceil(size(img, 1) / 8) * ceil(size(img, 2) / 8);
      ok = ok && isa(Y, 'int16') && size(Y, 1) == 8 && size(Y, 2) == 8 ...
           && numel(Y) == 64 * tiles * size(img, 3);
    case 'blockdct_decode'
      sz = double(args{3});
      ok = ok && isa(Y, 'uint8') && size(Y, 1) == sz(1) && size(Y, 2) == sz(2) ...
           && numel(Y) == sz(1) * sz(2) * size(args{1}, 4);
  end
end

% Under the sanitizers every call is slow: BLOCKDCT_SWEEP_STRIDE=n keeps every n-th pair
% of first argument and table, and every single-argument call.
stride = str2double(getenv('BLOCKDCT_SWEEP_STRIDE'));
if isnan(stride), stride = 1; end
kinds = argumentKinds();
tables = {ones(8), uint8(ones(1, 64)), 1:2, reshape(1:64, 4, 4, 4), [], complex(ones(8), 1), ...
          'abcdefgh', {1}, single(ones(8)), true(8), nan(8), sparse(ones(8)), ones(8, 8, 2)};
calls = 0; refusals = 0;
% Each call is one check, printed only when it fails.
function [calls, refusals] = record(calls, refusals, refused, ok, what)
  calls += 1;
  refusals += refused;
  check(ok, what, false);
end

% Sizes for blockdct_decode, whole and not, of every length and class, and beyond any array.
sizes = {[8 8], [16 16], [8 8 2], [13 21 3], [0 0], [0 8], [8 8 1], [8 8 1 1], [], 8, [2^53 8], ...
         [2^31 8], [-1 8], [8.5 8], [NaN 8], [Inf 8], int64([2^62 8]), uint8([8 8]), true(1, 2), ...
         'ab', {8, 8}, complex([8 8], 1), sparse([8 8])};
% Every plug-in of the contracts (plugins/contracts.def), and its valid call too.
c = contracts();
names = {c.plugins.name};
plugins = cellfun(@str2func, names, 'UniformOutput', false);
for p = 1:numel(plugins)
  for nout = 0:2
    [r, ok, w] = tryCall(plugins{p}, names{p}, {}, nout);
    [calls, refusals] = record(calls, refusals, r, ok, w);
    [r, ok, w] = tryCall(plugins{p}, names{p}, cellfun(@contractValue, c.plugins(p).call, 'UniformOutput', false), nout);
    [calls, refusals] = record(calls, refusals, r, ok, w);
    check(r == (nout != c.plugins(p).outputs), [w ': the valid call'], false);
    for a = 1:numel(kinds)
      [r, ok, w] = tryCall(plugins{p}, names{p}, kinds(a), nout);
      [calls, refusals] = record(calls, refusals, r, ok, w);
      for t = 1:numel(tables)
        if mod(a * numel(tables) + t, stride) != 0, continue; end
        [r, ok, w] = tryCall(plugins{p}, names{p}, [kinds(a), tables(t)], nout);
        [calls, refusals] = record(calls, refusals, r, ok, w);
      end
      thirds = {ones(8)};
      if strcmp(names{p}, 'blockdct_decode'), thirds = sizes; end
      for s = 1:numel(thirds)
        if numel(thirds) > 1 && mod(a * numel(thirds) + s, stride) != 0, continue; end
        [r, ok, w] = tryCall(plugins{p}, names{p}, [kinds(a), {ones(8)}, thirds(s)], nout);
        [calls, refusals] = record(calls, refusals, r, ok, w);
      end
      [r, ok, w] = tryCall(plugins{p}, names{p}, [kinds(a), {ones(8), [8 8], ones(8)}], nout);
      [calls, refusals] = record(calls, refusals, r, ok, w);
    end
  end
end

printf('sweep: %d calls, %d refusals, %d results\n', calls, refusals, calls - refusals);
check();
