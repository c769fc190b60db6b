% The plug-ins in the real host: loading, worked results, every plug-in's contract
% (plugins/contracts.def) and its refusals, and the transforms' argument classes. Run with the plug-in folder on the path; exits non-zero on failure.
1;

function expectEqual(got, expected, what)
  check(strcmp(class(got), class(expected)) && isequal(size(got), size(expected)) ...
        && isequal(got, expected), what);
end

% A refused call, for NOUT outputs: its error identifier, blockdct:<plug-in>:<mnemonic>,
% in err.identifier and in lasterror, and its sentence after the plug-in's name.
function expectRefusal(f, nout, id, sentence, what)
  plugin = strsplit(id, ':'){2};
  if nargin < 5
    what = func2str(f);
  end
  what = sprintf('%s: %s "%s"', what, id, sentence);
  try
    out = cell(1, nout);
    if nout == 0
      f();
    else
      [out{:}] = f();
    end
    check(false, [what ': no error']);
  catch err
    last = lasterror();
    check(strcmp(err.identifier, id) && strcmp(last.identifier, id) ...
          && strcmp(err.message, [plugin ': ' sentence]), ...
          sprintf('%s (got %s "%s")', what, err.identifier, err.message));
  end
end

% The sentences and mnemonics of the plug-ins' refusals (messages/plugin_refusals.def),
% and their contracts (plugins/contracts.def).
c = contracts();
R = c.refusals;
function m = said(plugin, refusal)
  m = [plugin ': ' refusal.sentence];
end

% Loaded by file name, as MEX files.
check(exist('DCT') == 3 && exist('IDCT') == 3, 'DCT and IDCT are MEX files on the path');
[~, base, ext] = fileparts(which('DCT'));
check(strcmp([base ext], 'DCT.mex'), 'DCT resolves to DCT.mex');

% Worked results: the library's one table (tests/worked_examples.h), which
% worked_examples_fixture writes in the host's own order, row r, column c at r + 8c.
folder = getenv('BLOCKDCT_WORKED_DIR');
function [names, blocks] = worked(folder, kind, fields)
  names = strsplit(strtrim(fileread(fullfile(folder, ['worked_' kind '.txt']))), "\n");
  blocks = {};
  for f = fields
    fid = fopen(fullfile(folder, ['worked_' kind '_' f{1} '.f64']), 'r', 'ieee-le');
    blocks{end + 1} = reshape(fread(fid, Inf, 'double'), 8, 8, []);
    fclose(fid);
  end
end
[names, blocks] = worked(folder, 'forward', {'in', 'expected'});
check(numel(names) > 0 && size(blocks{1}, 3) == numel(names), 'the forward worked examples are read');
for k = 1:numel(names)
  expectEqual(DCT(blocks{1}(:, :, k)), blocks{2}(:, :, k), ['DCT: ' names{k}]);
end
[names, blocks] = worked(folder, 'inverse', {'coef', 'table', 'expected'});
check(numel(names) > 0 && size(blocks{1}, 3) == numel(names), 'the inverse worked examples are read');
for k = 1:numel(names)
  expectEqual(IDCT(blocks{1}(:, :, k), blocks{2}(:, :, k)), blocks{3}(:, :, k), ['IDCT: ' names{k}]);
end
A = magic(8);
% The orientation, in the host's own terms: row r, column c is A(r + 1, c + 1).
[rows, cols] = ndgrid(0:7, 0:7);
Y = DCT(rows);
expectEqual(Y(:, 1)', [224 -146 0 -16 0 -4 0 -2], 'DCT of the row index, down the first column');

% Every plug-in's contract: every other count of inputs and outputs gets its sentence, and
% each check of the contract its refusal, each with its identifier, as the host shows them.
for p = c.plugins
  f = str2func(p.name);
  valid = cellfun(@contractValue, p.call, 'UniformOutput', false);
  more = [valid valid(1)];
  fewer = valid(1:end - 1);
  countId = sprintf('blockdct:%s:%s', p.name, R.(p.countRefusal).mnemonic);
  outputsId = sprintf('blockdct:%s:%s', p.name, R.OneOutput.mnemonic);
  for nout = [0 p.outputs]
    expectRefusal(@() f(), nout, countId, R.(p.countRefusal).sentence, sprintf('%s() for %d outputs', p.name, nout));
    expectRefusal(@() f(fewer{:}), nout, countId, R.(p.countRefusal).sentence, ...
                  sprintf('%s of %d inputs for %d outputs', p.name, numel(fewer), nout));
    expectRefusal(@() f(more{:}), nout, countId, R.(p.countRefusal).sentence, ...
                  sprintf('%s of %d inputs for %d outputs', p.name, numel(more), nout));
  end
  for nout = [0 p.outputs + 1]
    expectRefusal(@() f(valid{:}), nout, outputsId, R.OneOutput.sentence, ...
                  sprintf('%s''s valid call for %d outputs', p.name, nout));
  end
end
for k = c.checks
  p = c.plugins(strcmp({c.plugins.name}, k.plugin));
  [v, made, why] = contractValue(k.value);
  if !made
    printf('skipped: %s, input %d %s\n', k.plugin, k.input, why);
    continue;
  end
  args = cellfun(@contractValue, p.call, 'UniformOutput', false);
  args{k.input} = v;
  f = str2func(k.plugin);
  expectRefusal(@() f(args{:}), p.outputs, sprintf('blockdct:%s:%s', k.plugin, R.(k.refusal).mnemonic), ...
                R.(k.refusal).sentence, sprintf('%s with input %d %s', k.plugin, k.input, k.value));
end
% The optional last input: the valid call with one input more gets its refusal, or a result.
for k = c.optionals
  p = c.plugins(strcmp({c.plugins.name}, k.plugin));
  args = [cellfun(@contractValue, p.call, 'UniformOutput', false), {contractValue(k.value)}];
  f = str2func(k.plugin);
  what = sprintf('%s with the last input %s', k.plugin, k.value);
  if strcmp(k.refusal, '-')
    out = cell(1, p.outputs);
    try
      [out{:}] = f(args{:});
      check(true, [what ': a result']);
    catch err
      check(false, sprintf('%s: a result, not "%s"', what, err.message));
    end
  else
    expectRefusal(@() f(args{:}), p.outputs, sprintf('blockdct:%s:%s', k.plugin, R.(k.refusal).mnemonic), ...
                  R.(k.refusal).sentence, what);
  end
end

% Shapes and kinds beyond the contracts' checks.
for shape = {[8 7], [7 8], [1 64], [64 1], [8 2 4]}
  B = zeros(shape{1});
  expectError(@() DCT(B), said('DCT', R.DctShape), sprintf('DCT of %s', mat2str(shape{1})));
  expectError(@() IDCT(B, A), said('IDCT', R.IdctShape), sprintf('IDCT of %s', mat2str(shape{1})));
end
for bad = {repmat('a', 8), cell(8), complex(A, 1), sparse(A), struct('a', num2cell(A))}
  expectError(@() DCT(bad{1}), said('DCT', R.NotRealNumeric), sprintf('DCT of a %s', class(bad{1})));
end
% An 8x8xK table for a stack of other than K channels.
expectRefusal(@() IDCT(ones(8, 8, 2, 2), ones(8, 8, 3)), 1, 'blockdct:IDCT:tableCount', R.StackTableCount.sentence);

% The codec plug-ins keep an image's channels, even none: its stack is 8x8xNx0.
C0 = blockdct_encode(zeros(16, 9, 0, 'uint8'), A);
check(isa(C0, 'int16') && isequal(size(C0), [8 8 4 0]), 'blockdct_encode of a 16x9x0 image gives an 8x8x4x0 stack');
R0 = blockdct_decode(C0, A, [16 9 0]);
check(isa(R0, 'uint8') && isequal(size(R0), [16 9 0]), 'blockdct_decode of an 8x8x4x0 stack gives a 16x9x0 image');

% IDCT of an 8x8xNxK stack with an 8x8xK table: page k for channel k, of any class.
X = round(reshape(mod((0:64 * 6 - 1) * 29, 121), 8, 8, 3, 2) - 60);
Q2 = cat(3, magic(8), 1 + mod(reshape(0:63, 8, 8), 5));
S = IDCT(X, Q2);
check(isequal(size(S), [8 8 3 2]) && isequal(S(:, :, :, 1), IDCT(X(:, :, :, 1), Q2(:, :, 1))) ...
      && isequal(S(:, :, :, 2), IDCT(X(:, :, :, 2), Q2(:, :, 2))), 'IDCT of an 8x8x3x2 stack with an 8x8x2 table');
expectEqual(IDCT(X, uint8(Q2)), S, 'IDCT with a uint8 8x8x2 table');
expectEqual(IDCT(zeros(8, 8, 0, 2), Q2), zeros(8, 8, 0, 2), 'IDCT of an empty 8x8x0x2 stack with an 8x8x2 table');

% Other classes are taken as double(A); tables of any shape give their first 64 values.
S = reshape(0:63, 8, 8) - 30;
for cls = {'single', 'int8', 'int16', 'int32', 'int64', 'uint16', 'uint32', 'uint64'}
  expectEqual(DCT(cast(S + 30, cls{1})), DCT(S + 30), ['DCT of ' cls{1}]);
  C = cast(S, cls{1});
  expectEqual(IDCT(C, uint8(A)), IDCT(double(C), double(uint8(A))), ['IDCT of ' cls{1}]);
end
expectEqual(DCT(uint8(A)), DCT(A), 'DCT of uint8');
expectEqual(DCT(A > 20), DCT(double(A > 20)), 'DCT of logical');
expectEqual(IDCT(S, [A(:); 99]'), IDCT(S, A), 'IDCT with a 1x65 table');
expectEqual(IDCT(S, reshape(A, 4, 4, 4)), IDCT(S, A), 'IDCT with a 4x4x4 table');
expectEqual(IDCT(S, cat(4, A, 2 * A)), IDCT(S, A), 'IDCT with an 8x8x1x2 table');

% Both ends of every class's range, against results worked out by hand from the values
% that double() gives: a block of one value v has the DC term of its truncation t alone,
% 256 t wrapping modulo 2^32, plus 2, shifted right by 2 (64 t while |t| < 2^23); a
% coefficient block of DC c alone, with table entry q, gives 64 equal samples from the
% low 16 bits of c's truncation times q's, as 32-bit words.
function x = wrap32(x)
  x = mod(x, 2 ^ 32);
  x -= 2 ^ 32 * (x >= 2 ^ 31);
end
function t = truncated(v)
  if v > -2147483649 && v < 2147483648
    t = fix(v);
  else
    t = -2 ^ 31;
  end
end
function Y = constantBlockDct(v)
  Y = zeros(8);
  Y(1) = floor(wrap32(256 * truncated(v) + 2) / 4);
end
function S = dcOnlyIdct(c, q)
  low16 = mod(truncated(c), 2 ^ 16);
  low16 -= 2 ^ 16 * (low16 >= 2 ^ 15);
  flat = wrap32(4 * wrap32(low16 * truncated(q)));
  S = min(max(floor(wrap32(flat + 16) / 32) + 128, 0), 255) * ones(8);
end

ends = {};
for cls = {'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64'}
  ends(end + 1, :) = {intmin(cls{1}), cls{1}};
  ends(end + 1, :) = {intmax(cls{1}), cls{1}};
end
for v = {-realmax('single'), realmax('single'), single(2 ^ -149), -single(2 ^ -149), single(NaN), ...
         single(Inf), -single(Inf), true, false}
  ends(end + 1, :) = {v{1}, class(v{1})};
end
for e = ends'
  [v, cls] = e{:};
  name = sprintf('%s %s', cls, num2str(double(v), 20));
  expectEqual(DCT(repmat(v, 8, 8)), constantBlockDct(double(v)), ['DCT of ' name ' everywhere']);
  if islogical(v)
    C = false(8);
  else
    C = zeros(8, cls);
  end
  C(1) = v;
  expectEqual(IDCT(C, ones(8)), dcOnlyIdct(double(v), 1), ['IDCT of DC ' name]);
  expectEqual(IDCT([1 zeros(1, 7); zeros(7, 8)], repmat(v, 8, 8)), dcOnlyIdct(1, double(v)), ...
              ['IDCT with a table of ' name]);
end

% Stacks: each block of an 8x8xN... array is transformed as if alone.
rand('seed', 1180);
X = round(rand(8, 8, 3, 2) * 510 - 255) + 0.25;
Q = 1 + mod(reshape(0:63, 8, 8), 7);
Y = DCT(X);
S = IDCT(X, Q);
singles = true;
for k = 1:6
  singles = singles && isequal(Y(:, :, k), DCT(X(:, :, k))) && isequal(S(:, :, k), IDCT(X(:, :, k), Q));
end
check(singles && isequal(size(Y), [8 8 3 2]) && isequal(size(S), [8 8 3 2]), 'stacks agree with single calls');
expectEqual(DCT(zeros(8, 8, 0)), zeros(8, 8, 0), 'DCT of an empty stack');
expectEqual(IDCT(zeros(8, 8, 0), Q), zeros(8, 8, 0), 'IDCT of an empty stack');
expectEqual(DCT(int16(X)), DCT(double(int16(X))), 'DCT of an int16 stack');
expectEqual(IDCT(single(X), Q), IDCT(double(single(X)), Q), 'IDCT of a single stack');
expectError(@() DCT(zeros(8, 4, 2)), said('DCT', R.DctShape), 'DCT of 8x4x2');
check();
