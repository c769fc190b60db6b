% The DCT and IDCT plug-ins in the real host: loading, worked results, refusals and
% argument classes. Run with the plug-in folder on the path; exits non-zero on failure.
1;

function expectEqual(got, expected, what)
  check(strcmp(class(got), class(expected)) && isequal(size(got), size(expected)) ...
        && isequal(got, expected), what);
end

% A refused call, for NOUT outputs: its error identifier, blockdct:<plug-in>:<mnemonic>,
% in err.identifier and in lasterror, and its sentence after the plug-in's name.
function expectRefusal(f, nout, id, sentence)
  plugin = strsplit(id, ':'){2};
  what = sprintf('%s: %s "%s"', func2str(f), id, sentence);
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

% The five sentences, as the host shows them.
expectError(@() DCT(), 'DCT: Only one input argument allowed.', 'DCT()');
expectError(@() DCT(A, A), 'DCT: Only one input argument allowed.', 'DCT(A, A)');
expectError(@() IDCT(A), 'IDCT: Two input arguments allowed.', 'IDCT(A)');
expectError(@() IDCT(A, A, A), 'IDCT: Two input arguments allowed.', 'IDCT(A, A, A)');
expectError(@() DCT(A), 'DCT: Only one output argument allowed.', '[a, b] = DCT(A)', 2);
expectError(@() DCT(A), 'DCT: Only one output argument allowed.', 'DCT(A) with no output', 0);
expectError(@() IDCT(A, A), 'IDCT: Only one output argument allowed.', '[a, b] = IDCT(A, A)', 2);
expectError(@() IDCT(A, A), 'IDCT: Only one output argument allowed.', 'IDCT(A, A) with no output', 0);
expectError(@() DCT(A, A), 'DCT: Only one input argument allowed.', 'DCT(A, A) with no output', 0);
for shape = {[8 7], [7 8], [1 64], [64 1], [8 2 4]}
  B = zeros(shape{1});
  expectError(@() DCT(B), 'DCT: Input argument must be an 8 by 8 array.', sprintf('DCT of %s', mat2str(shape{1})));
  expectError(@() IDCT(B, A), 'IDCT: Input argument must be 8 by 8 array.', sprintf('IDCT of %s', mat2str(shape{1})));
end

% Refusals of arguments that carry no real numeric values, and of short tables.
kind = 'DCT: Input argument must be a real, full numeric array.';
for bad = {repmat('a', 8), cell(8), complex(A, 1), sparse(A), struct('a', num2cell(A))}
  expectError(@() DCT(bad{1}), kind, sprintf('DCT of a %s', class(bad{1})));
end
expectError(@() IDCT(A, complex(A, A)), 'IDCT: Quantisation table must be a real, full numeric array.', 'IDCT with a complex table');
expectError(@() IDCT(A, [1 2]), 'IDCT: Quantisation table must have at least 64 values.', 'IDCT with a short table');

% Every refusal that a host's call can meet, of every plug-in, with its identifier: one
% mnemonic for each rule, the same in every plug-in. (Too large a stack, a host's faulty
% output array and a failed conversion are the stand-in host's cases.)
img = uint8(magic(8));
C1 = zeros(8, 8, 1, 'int16');
stackTables = 'Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the stack''s C channels.';
imageTables = 'Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image''s C channels.';
refusals = {
  @() DCT(),                            1, 'blockdct:DCT:nargin', 'Only one input argument allowed.'
  @() DCT(A),                           2, 'blockdct:DCT:nargout', 'Only one output argument allowed.'
  @() DCT(ones(8, 7)),                  1, 'blockdct:DCT:blockShape', 'Input argument must be an 8 by 8 array.'
  @() DCT(cell(8)),                     1, 'blockdct:DCT:notRealNumeric', 'Input argument must be a real, full numeric array.'
  @() IDCT(A, A, A),                    1, 'blockdct:IDCT:nargin', 'Two input arguments allowed.'
  @() IDCT(A, A),                       0, 'blockdct:IDCT:nargout', 'Only one output argument allowed.'
  @() IDCT(ones(7, 8), A),              1, 'blockdct:IDCT:blockShape', 'Input argument must be 8 by 8 array.'
  @() IDCT(sparse(A), A),               1, 'blockdct:IDCT:notRealNumeric', 'Input argument must be a real, full numeric array.'
  @() IDCT(A, cell(8)),                 1, 'blockdct:IDCT:tableNotRealNumeric', 'Quantisation table must be a real, full numeric array.'
  @() IDCT(A, [1 2]),                   1, 'blockdct:IDCT:shortTable', 'Quantisation table must have at least 64 values.'
  @() IDCT(ones(8, 8, 3), ones(8, 8, 3)), 1, 'blockdct:IDCT:tableCount', stackTables
  @() IDCT(ones(8, 8, 2, 2), ones(8, 8, 3)), 1, 'blockdct:IDCT:tableCount', stackTables
  @() blockdct_encode(img),             1, 'blockdct:blockdct_encode:nargin', 'Two input arguments allowed.'
  @() blockdct_encode(img, A),          0, 'blockdct:blockdct_encode:nargout', 'Only one output argument allowed.'
  @() blockdct_encode(double(img), A),  1, 'blockdct:blockdct_encode:notUint8Image', ...
      'Image must be of class uint8: convert it with im2uint8, or with uint8 if its values are 0..255.'
  @() blockdct_encode(uint8(ones(8, 8, 2, 2)), A), 1, 'blockdct:blockdct_encode:badImage', ...
      'Image must be a real H by W or H by W by C array.'
  @() blockdct_encode(img, {1}),        1, 'blockdct:blockdct_encode:notRealNumeric', 'Input argument must be a real, full numeric array.'
  @() blockdct_encode(img, A(:)),       1, 'blockdct:blockdct_encode:tableShape', 'Quantisation table must be an 8 by 8 array.'
  @() blockdct_encode(img, zeros(8)),   1, 'blockdct:blockdct_encode:tableValues', ...
      'Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, ones(8, 8, 2)), 1, 'blockdct:blockdct_encode:tableCount', imageTables
  @() blockdct_decode(C1, A),           1, 'blockdct:blockdct_decode:nargin', 'Three input arguments allowed.'
  @() blockdct_decode(C1, A, [8 8]),    2, 'blockdct:blockdct_decode:nargout', 'Only one output argument allowed.'
  @() blockdct_decode({C1}, A, [8 8]),  1, 'blockdct:blockdct_decode:notRealNumeric', 'Input argument must be a real, full numeric array.'
  @() blockdct_decode(C1, A(:), [8 8]), 1, 'blockdct:blockdct_decode:tableShape', 'Quantisation table must be an 8 by 8 array.'
  @() blockdct_decode(C1, zeros(8), [8 8]), 1, 'blockdct:blockdct_decode:tableValues', ...
      'Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_decode(C1, ones(8, 8, 2), [8 8]), 1, 'blockdct:blockdct_decode:tableCount', imageTables
  @() blockdct_decode(C1, A, [8 8.5]),  1, 'blockdct:blockdct_decode:badSize', 'Image size must be [H W] or [H W C], in whole numbers.'
  @() blockdct_decode(C1, A, [16 16]),  1, 'blockdct:blockdct_decode:badStack', ...
      'Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image of size [H W C].'
  @() blockdct_decode(C1, A, [2^53 8]), 1, 'blockdct:blockdct_decode:tooLarge', 'Input argument is too large.'
};
for r = refusals'
  expectRefusal(r{:});
end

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
expectError(@() DCT(zeros(8, 4, 2)), 'DCT: Input argument must be an 8 by 8 array.', 'DCT of 8x4x2');
check();
