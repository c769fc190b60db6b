// The plug-ins in Scilab: worked results, stacks, refusals (Scilab shows the sentence
// alone), argument types, every argument count, and the same results as the Octave
// plug-ins on the fixture that BLOCKDCT_FIXTURE_DIR holds. Run with BLOCKDCT_SCILAB_DIR naming the folder
// of loader.sce.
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

// Every refusal, as Scilab shows it: the sentence without the plug-in's name or an
// identifier, which Scilab's errors do not have.
A = ones(8, 8);
refused('Y = DCT();', 'Only one input argument allowed.');
refused('Y = DCT(A, A);', 'Only one input argument allowed.');
refused('Y = IDCT(A);', 'Two input arguments allowed.');
refused('Y = IDCT(A, A, A);', 'Two input arguments allowed.');
refused('[a, b] = DCT(A);', 'Only one output argument allowed.');
refused('[a, b] = IDCT(A, A);', 'Only one output argument allowed.');
refused('Y = DCT(ones(8, 7));', 'Input argument must be an 8 by 8 array.');
refused('Y = DCT(ones(16, 8));', 'Input argument must be an 8 by 8 array.');
refused('Y = IDCT(ones(7, 8), A);', 'Input argument must be 8 by 8 array.');
refused('Y = IDCT(ones(8, 9), A);', 'Input argument must be 8 by 8 array.');
refused('Y = DCT(complex(A, 1));', 'Input argument must be a real, full numeric array.');
refused('Y = DCT(sparse(A));', 'Input argument must be a real, full numeric array.');
refused('Y = DCT(string(A));', 'Input argument must be a real, full numeric array.');
refused('Y = IDCT(A, complex(A, 1));', 'Quantisation table must be a real, full numeric array.');
refused('Y = IDCT(A, sparse(A));', 'Quantisation table must be a real, full numeric array.');
refused('Y = IDCT(A, [1 2]);', 'Quantisation table must have at least 64 values.');
refused('Y = IDCT(cat(3, A, A, A), cat(3, A, A));', 'Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the stack''s C channels.');
// Scilab makes zeros(8, 8, 0) a 0x0 matrix, which is not 8 by 8.
refused('Y = DCT(zeros(8, 8, 0));', 'Input argument must be an 8 by 8 array.');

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

E = ones(8, 8);
// Every plug-in with no input up to one more than it takes: the inputs' sentence for every
// other count; for one output, nothing else.
inputs = list(list('E'), list('E', 'E'), list('uint8(E)', 'E'), list('int16(E)', 'E', '[8 8]'));
sentences = ['Only one input argument allowed.', 'Two input arguments allowed.', 'Two input arguments allowed.', 'Three input arguments allowed.'];
plugins = ['DCT', 'IDCT', 'blockdct_encode', 'blockdct_decode'];
for p = 1:size(plugins, '*')
  args = inputs(p);
  for n = 0:size(args) + 1
    code = 'Y = ' + plugins(p) + '(';
    for k = 1:n
      if k > size(args) then
        arg = 'E';
      else
        arg = args(k);
      end
      if k > 1 then
        code = code + ', ';
      end
      code = code + arg;
    end
    code = code + ');';
    if n == size(args) then
      check(execstr(code, 'errcatch') == 0, code + ' gives a result');
      refused('[a, b] = ' + part(code, 5:length(code)), 'Only one output argument allowed.');
    else
      refused(code, sentences(p));
    end
  end
end

// The codec's refusals.
refused('Y = blockdct_encode(E, E);', 'Image must be of class uint8: convert it with im2uint8, or with uint8 if its values are 0..255.');
refused('Y = blockdct_encode(uint8(E), ones(4, 4));', 'Quantisation table must be an 8 by 8 array.');
refused('Y = blockdct_encode(uint8(E), zeros(8, 8));', 'Quantisation table entries must be whole numbers from 1 to 65535.');
refused('Y = blockdct_decode(int16(E), E, [8.5 8]);', 'Image size must be [H W] or [H W C], in whole numbers.');
refused('Y = blockdct_decode(int16(E), E, [16 16]);', 'Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image of size [H W C].');
// Scilab's MEX layer counts in 32 bits: 2^32 blocks are too large for it.
refused('Y = blockdct_decode(int16(E), E, [8388608 32768]);', 'Input argument is too large.');

mprintf('%d passed, %d failed\n', counts(1), counts(2));
