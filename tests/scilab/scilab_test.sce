// The plug-ins in Scilab: worked results, stacks, every plug-in's contract
// (plugins/contracts.def) with its refusals (Scilab shows the sentence alone), argument
// types, and the same results as the Octave plug-ins on the fixture that
// BLOCKDCT_FIXTURE_DIR holds. Run with BLOCKDCT_SCILAB_DIR naming the folder of loader.sce.
exec(getenv('BLOCKDCT_SCILAB_DIR') + '/loader.sce', -1);

global counts;
counts = [0 0];
function check(ok, what)
  global counts;
  if ok then
    counts(1) = counts(1) + 1;
    mprintf('ok: %s\n', what);
  else
    counts(2) = counts(2) + 1;
    mprintf('FAILED: %s\n', what);
  end
endfunction

// Runs code, which must fail with message.
function refused(code, message)
  ierr = execstr(code, 'errcatch');
  got = lasterror();
  check(ierr <> 0 & got == message, code + ' refused with ""' + message + '"" (got ""' + string(got) + '"")');
endfunction

// n values of a fixture, of mget's type (doubles unless given).
function v = readFixture(name, n, type)
  if argn(2) < 3 then
    type = 'dl';
  end
  f = mopen(getenv('BLOCKDCT_FIXTURE_DIR') + '/' + name + '.bin', 'rb');
  v = mget(n, type, f);
  mclose(f);
endfunction

// The plug-ins' refusals (messages/plugin_refusals.def) and contracts (plugins/contracts.def),
// read as text.
root = get_absolute_file_path('scilab_test.sce') + '../../';
global refusalNames refusalSentences;
refusalNames = []; refusalSentences = [];
for line = mgetl(root + 'messages/plugin_refusals.def')'
  [s, e, m, t] = regexp(line, '/^BLOCKDCT_REFUSAL\((\w+), *(\w+), *""(.*)""\)\s*$/');
  if size(t, '*') == 3 then
    refusalNames($ + 1) = t(1);
    refusalSentences($ + 1) = t(3);
  end
end
// The sentence of a refusal by its name.
function sentence = sentenceOf(name)
  global refusalNames refusalSentences;
  sentence = refusalSentences(find(refusalNames == name));
endfunction
pluginNames = []; pluginInputs = []; pluginOutputs = []; pluginCounts = []; pluginCalls = list();
checkPlugins = []; checkInputs = []; checkValues = []; checkRefusals = [];
optionalPlugins = []; optionalValues = []; optionalRefusals = [];
for line = mgetl(root + 'plugins/contracts.def')'
  [s, e, m, t] = regexp(line, '/^BLOCKDCT_PLUGIN\((\w+), *(\d+), *(\d+), *(\w+), *([\w-]+), *""([^""]*)""\)\s*$/');
  if size(t, '*') == 6 then
    pluginNames($ + 1) = t(1);
    pluginInputs($ + 1) = strtod(t(2));
    pluginOutputs($ + 1) = strtod(t(3));
    pluginCounts($ + 1) = t(4);
    pluginCalls($ + 1) = strsplit(t(6), ' ');
  end
  [s, e, m, t] = regexp(line, '/^BLOCKDCT_CHECK\((\w+), *(\d+), *""([^""]*)"", *(\w+)\)\s*$/');
  if size(t, '*') == 4 then
    checkPlugins($ + 1) = t(1);
    checkInputs($ + 1) = strtod(t(2));
    checkValues($ + 1) = t(3);
    checkRefusals($ + 1) = t(4);
  end
  [s, e, m, t] = regexp(line, '/^BLOCKDCT_OPTIONAL\((\w+), *""([^""]*)"", *([\w-]+)\)\s*$/');
  if size(t, '*') == 3 then
    optionalPlugins($ + 1) = t(1);
    optionalValues($ + 1) = t(2);
    optionalRefusals($ + 1) = t(3);
  end
end

// The value that a contract writes <class>:<dims>[=<values>]; made is false, and why says
// why, for one that Scilab has no array for.
function [v, made, why] = contractValue(text)
  v = []; made = %f; why = '';
  [s, e, m, t] = regexp(text, '/^(\w+):([0-9x]+)((?:=.*)?)$/');
  cls = t(1);
  dims = strtod(strsplit(t(2), 'x'))';
  n = prod(dims);
  if n > 2^24 then
    why = text + ': an array of ' + string(n) + ' elements is too large to make here';
    return;
  end
  if n == 0 & or(dims <> 0) then
    why = text + ': Scilab makes every empty array 0x0';
    return;
  end
  x = zeros(n, 1);
  if t(3) <> '' then
    words = strsplit(part(t(3), 2:length(t(3))), ',');
    values = zeros(size(words, '*'), 1);
    for k = 1:size(words, '*')
      select convstr(words(k))
      case 'nan' then
        values(k) = %nan;
      case 'inf' then
        values(k) = %inf;
      case '-inf' then
        values(k) = -%inf;
      else
        values(k) = strtod(words(k));
      end
    end
    if size(values, '*') == 1 then
      x(:) = values;
    else
      x = values;
    end
  end
  if n > 0 then
    x = matrix(x, dims);
  else
    x = [];
  end
  made = %t;
  select cls
  case 'double' then
    v = x;
  case 'int8' then
    v = int8(x);
  case 'uint8' then
    v = uint8(x);
  case 'int16' then
    v = int16(x);
  case 'uint16' then
    v = uint16(x);
  case 'int32' then
    v = int32(x);
  case 'uint32' then
    v = uint32(x);
  case 'int64' then
    v = int64(x);
  case 'uint64' then
    v = uint64(x);
  case 'logical' then
    v = x <> 0;
  case 'complex' then
    v = complex(x, x * 0 + 1);
  case 'sparse' then
    v = sparse(x);
  case 'cell' then
    made = size(dims, '*') == 2;
    if made then
      v = cell(dims(1), dims(2));
    end
  else
    made = %f;
  end
  if ~made then
    why = text + ': Scilab has no such array of class ' + cls + ' for a plug-in';
  end
endfunction

// The code of a call of plug-in name on V(1) .. V(n).
function code = callOf(name, n)
  code = 'Y = ' + name + '(';
  for k = 1:n
    if k > 1 then
      code = code + ', ';
    end
    code = code + 'V(' + string(k) + ')';
  end
  code = code + ');';
endfunction

// Worked examples.
Y = DCT(matrix(0:63, 8, 8));
check(Y(1) == 2016 & and(Y(2:8, 1)' == [-146 0 -16 0 -4 0 -2]) & and(Y(1, 2:8) == [-1166 0 -122 0 -36 0 -9]), 'DCT of the ramp');
impulse = zeros(8, 8); impulse(1) = 100;
Y = DCT(impulse);
check(and(Y(1, :) == [100 139 131 118 100 79 54 28]) & Y(4, 7) == 64 & Y(7, 4) == 63, 'DCT of the impulse');
check(and(matrix(DCT(128 * ones(8, 8)), 1, 64) == [8192 zeros(1, 63)]), 'DCT of 128 everywhere');
C = zeros(8, 8); C(2) = 16;
check(and(IDCT(C, ones(8, 8)) == [131 130 130 129 127 126 126 125]' * ones(1, 8)), 'IDCT of one vertical frequency');
C = zeros(8, 8); C(1) = 1; T = ones(8, 8); T(1) = 65537;
check(and(IDCT(C, T) == 255), 'IDCT: the table is not reduced to 16 bits');
C = zeros(8, 8); C(1) = 40000;
check(and(IDCT(C, ones(8, 8)) == 0), 'IDCT: coefficients are reduced to 16 bits');
C = zeros(8, 8); C(1) = %nan;
check(and(IDCT(C, ones(8, 8)) == 128), 'IDCT: NaN counts as 0');

// Stacks of three and four dimensions.
S = matrix(modulo(0:64 * 6 - 1, 97) - 48, 8, 8, 6);
Y = DCT(S);
check(and(size(Y) == [8 8 6]) & and(Y(:, :, 4) == DCT(S(:, :, 4))), 'DCT of an 8x8x6 stack');
S4 = matrix(S, 8, 8, 2, 3);
Y4 = DCT(S4);
check(and(size(Y4) == [8 8 2 3]) & and(Y4(:) == Y(:)), 'DCT of an 8x8x2x3 stack');
R = IDCT(S4, 1 + modulo(matrix(0:63, 8, 8), 5));
check(and(size(R) == [8 8 2 3]) & and(R(:, :, 2, 3) == IDCT(S(:, :, 6), 1 + modulo(matrix(0:63, 8, 8), 5))), 'IDCT of an 8x8x2x3 stack');
// An 8x8xK table: page k for channel k of an 8x8xNxK stack.
T = 1 + modulo(matrix(0:63, 8, 8), 5);
R = IDCT(S4, cat(3, T, 2 * T, 3 * T));
check(and(size(R) == [8 8 2 3]) & and(R(:, :, :, 1) == IDCT(S4(:, :, :, 1), T)) & and(R(:, :, :, 3) == IDCT(S4(:, :, :, 3), 3 * T)), 'IDCT of an 8x8x2x3 stack with an 8x8x3 table');
// One block takes the first 64 values of any table.
check(and(IDCT(S4(:, :, 1, 2), cat(3, T, 2 * T)) == IDCT(S4(:, :, 1, 2), T)), 'IDCT of one block with an 8x8x2 table');

// Every plug-in's contract: every other count of inputs gets its sentence, two outputs the
// outputs' sentence, and each check its refusal, as Scilab shows them: the sentence without
// the plug-in's name or an identifier, which Scilab's errors do not have.
for p = 1:size(pluginNames, '*')
  call = pluginCalls(p);
  V = list();
  for k = 1:size(call, '*')
    V($ + 1) = contractValue(call(k));
  end
  // One input more repeats the first.
  V($ + 1) = V(1);
  for n = 0:pluginInputs(p) + 1
    code = callOf(pluginNames(p), n);
    if n == pluginInputs(p) then
      check(execstr(code, 'errcatch') == 0, code + ' gives a result');
      refused('[a, b] = ' + part(code, 5:length(code)), sentenceOf('OneOutput'));
    else
      refused(code, sentenceOf(pluginCounts(p)));
    end
  end
end
for c = 1:size(checkPlugins, '*')
  p = find(pluginNames == checkPlugins(c));
  call = pluginCalls(p);
  V = list();
  for k = 1:size(call, '*')
    V($ + 1) = contractValue(call(k));
  end
  [v, made, why] = contractValue(checkValues(c));
  if made then
    V(checkInputs(c)) = v;
    refused(callOf(checkPlugins(c), size(call, '*')), sentenceOf(checkRefusals(c)));
  else
    mprintf('skipped: %s, input %d %s\n', checkPlugins(c), checkInputs(c), why);
  end
end

// The optional last input, text (a char value of the contracts, as Scilab's one string):
// its refusal, or a result.
for c = 1:size(optionalPlugins, '*')
  p = find(pluginNames == optionalPlugins(c));
  call = pluginCalls(p);
  V = list();
  for k = 1:size(call, '*')
    V($ + 1) = contractValue(call(k));
  end
  [s, e, m, t] = regexp(optionalValues(c), '/^char:([0-9x]+)((?:=.*)?)$/');
  text = '';
  if size(t, '*') == 2 & t(2) <> '' then
    text = ascii(strtod(strsplit(part(t(2), 2:length(t(2))), ','))');
  end
  V($ + 1) = text;
  code = callOf(optionalPlugins(c), size(call, '*') + 1);
  if optionalRefusals(c) == '-' then
    check(execstr(code, 'errcatch') == 0, code + ' with ''' + text + ''' gives a result');
  else
    refused(code, sentenceOf(optionalRefusals(c)));
  end
end

// Beyond the contracts' checks.
A = ones(8, 8);
refused('Y = DCT(ones(16, 8));', sentenceOf('DctShape'));
refused('Y = DCT(string(A));', sentenceOf('NotRealNumeric'));
refused('Y = IDCT(cat(3, A, A, A), cat(3, A, A));', sentenceOf('StackTableCount'));
// Scilab makes zeros(8, 8, 0) a 0x0 matrix, which is not 8 by 8.
refused('Y = DCT(zeros(8, 8, 0));', sentenceOf('DctShape'));

// Integer and boolean arguments are taken as their double values.
B = matrix(modulo((0:63) * 7, 120), 8, 8);
expected = DCT(B);
types = list(int8(B), uint8(B), int16(B), uint16(B), int32(B), uint32(B), int64(B), uint64(B));
names = ['int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64'];
for k = 1:size(types)
  check(and(DCT(types(k)) == expected), 'DCT of ' + names(k));
end
bits = modulo(matrix(0:63, 8, 8), 3) == 0;
check(and(DCT(bits) == DCT(bool2s(bits))), 'DCT of a boolean matrix');
check(and(IDCT(int16(B - 60), uint8(1 + B / 10)) == IDCT(B - 60, floor(1 + B / 10))), 'IDCT of integer arguments');

// The Octave plug-ins' results on the same blocks.
A = matrix(readFixture('dct_in', 64 * 200), 8, 8, 200);
check(and(DCT(A) == matrix(readFixture('dct_out', 64 * 200), 8, 8, 200)), 'DCT equals Octave''s on 200 blocks');
C = matrix(readFixture('idct_coef', 64 * 200), 8, 8, 200);
Q = matrix(readFixture('idct_table', 64), 8, 8);
check(and(IDCT(C, Q) == matrix(readFixture('idct_out', 64 * 200), 8, 8, 200)), 'IDCT equals Octave''s on 200 blocks');

// The codec plug-ins: the same stack and image as Octave's, of the same classes.
img = uint8(matrix(readFixture('codec_image', 29 * 43 * 3, 'ucl'), 29, 43, 3));
coef = blockdct_encode(img, Q);
expected = int16(matrix(readFixture('codec_coef', 64 * 24 * 3, 'sl'), 8, 8, 24, 3));
check(typeof(coef) == 'int16' & and(size(coef) == [8 8 24 3]) & and(coef == expected), 'blockdct_encode equals Octave''s on a 29 x 43 x 3 image');
out = blockdct_decode(coef, Q, [29 43 3]);
expected = uint8(matrix(readFixture('codec_out', 29 * 43 * 3, 'ucl'), 29, 43, 3));
check(typeof(out) == 'uint8' & and(size(out) == [29 43 3]) & and(out == expected), 'blockdct_decode equals Octave''s');
check(and(blockdct_decode(double(coef), Q, [29 43]) == expected), 'blockdct_decode of double coefficients, the channels from the stack');
one = blockdct_encode(uint8(128 * ones(8, 8)), ones(8, 8));
check(typeof(one) == 'int16' & and(size(one) == [8 8]) & and(one == 0), 'blockdct_encode of one block');
check(and(blockdct_decode(one, ones(8, 8), [8 8]) == uint8(128)), 'blockdct_decode of one block');

// Subsampling: the planes of the same image at 4:2:0, as cells, decoded and recompressed as
// Octave's; and the stack recompressed.
P = blockdct_encode(img, Q, '4:2:0');
blocks = [24 6 6];
names = ['sub_y', 'sub_cb', 'sub_cr'];
same = typeof(P) == 'ce' & and(size(P) == [1 3]);
for k = 1:3
  same = same & and(P{k} == int16(matrix(readFixture(names(k), 64 * blocks(k), 'sl'), 8, 8, blocks(k))));
end
check(same, 'blockdct_encode at 4:2:0 equals Octave''s: a 1x3 cell of 24, 6 and 6 blocks');
out = blockdct_decode(P, Q, [29 43], '4:2:0');
expected = uint8(matrix(readFixture('sub_out', 29 * 43 * 3, 'ucl'), 29, 43, 3));
check(and(size(out) == [29 43 3]) & and(out == expected), 'blockdct_decode at 4:2:0 equals Octave''s');
E = blockdct_recompress(P, Q, 2 * Q, [29 43], '4:2:0');
check(and(E{3} == int16(matrix(readFixture('sub_recompressed_cr', 64 * 6, 'sl'), 8, 8, 6))), ...
      'blockdct_recompress of the planes equals Octave''s');
expected = int16(matrix(readFixture('recompressed', 64 * 24 * 3, 'sl'), 8, 8, 24, 3));
check(and(blockdct_recompress(coef, Q, 2 * Q, [29 43 3]) == expected), 'blockdct_recompress of the stack equals Octave''s');
refused('Y = blockdct_decode(P, Q, [29 43]);', sentenceOf('CellNeedsSubsampling'));
refused('Y = blockdct_encode(img, Q, ''420'');', sentenceOf('BadSubsampling'));

// Scilab's MEX layer counts in 32 bits: 2^32 blocks are too large for it.
E = ones(8, 8);
refused('Y = blockdct_decode(int16(E), E, [8388608 32768]);', sentenceOf('TooLarge'));

mprintf('%d passed, %d failed\n', counts(1), counts(2));
