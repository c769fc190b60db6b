% blockdct_encode and blockdct_decode against the chain they replace, composed of the
% toolbox helpers and the DCT and IDCT plug-ins, value for value; and every refusal with
% its sentence. Run with the plug-ins and the toolbox on the path.
1;

function img = randomImage(sz, seed)
  state = rand('state');
  rand('state', seed);
  img = uint8(floor(256 * rand(sz)));
  rand('state', state);
end

function ok = sameValues(got, expected, cls)
  ok = strcmp(class(got), cls) && isequal(size(got), size(expected)) && isequal(double(got), double(expected));
end

% Images and tables: odd sizes, one sample, exact multiples of 8, colour, flat extremes,
% and tables of all ones, all 255 and large entries.
luma = blockdct_table(50);
large = reshape(65535 - (0:63) * 1000, 8, 8);
stripes = uint8(255 * mod(floor((0:39)' / 3) + (0:32), 2));
cases = {
  'one sample',              randomImage([1 1], 1),      luma
  '8 x 8',                   randomImage([8 8], 2),      luma
  'odd 13 x 21',             randomImage([13 21], 3),    blockdct_table(75)
  'odd colour 7 x 9 x 3',    randomImage([7 9 3], 4),    blockdct_table(90, 'chroma')
  'multiple 32 x 48 x 3',    randomImage([32 48 3], 5),  blockdct_table(20)
  'wide 9 x 300',            randomImage([9 300], 6),    luma
  'two channels 17 x 33',    randomImage([17 33 2], 7),  luma
  'white, all ones',         uint8(255 * ones(24, 24)),  ones(8)
  'black, all ones',         uint8(zeros(5, 30)),        ones(8)
  'stripes, all ones',       stripes,                    ones(8)
  'random, all 255',         randomImage([40 33], 8),    255 * ones(8)
  'random, large entries',   randomImage([19 19 3], 9),  large
  'random, all 65535',       randomImage([16 16], 10),   65535 * ones(8)
  'random, 4 everywhere',    randomImage([23 17], 11),   4 * ones(8)
};
for k = 1:rows(cases)
  [what, img, Q] = cases{k, :};
  composed = blockdct_quantise(DCT(blockdct_blocks(img) - 128), Q);
  C = blockdct_encode(img, Q);
  check(sameValues(C, composed, 'int16'), [what ': encode equals the composed chain']);
  back = uint8(blockdct_image(IDCT(composed, Q), size(img)));
  check(sameValues(blockdct_decode(C, Q, size(img)), back, 'uint8'), [what ': decode equals the composed chain']);
  check(isequal(blockdct_decode(composed, Q, size(img)), back), [what ': decode of the double stack too']);
end

% Coefficients the inverse transform reduces: int16 extremes, doubles beyond 16 bits,
% fractions and non-finite values, in the classes a caller may hold.
odd = [-32768 32767 65544 40000 32768 -32769 2^32 1e300 -1e300 NaN Inf 7.9 -7.9 0.5];
state = rand('state');
rand('state', 12);
Cw = odd(ceil(numel(odd) * rand(8, 8, 12, 2)));
rand('state', state);
Q = reshape(1:64, 8, 8);
sz = [21 30 2];
expected = uint8(blockdct_image(IDCT(Cw, Q), sz));
check(isequal(blockdct_decode(Cw, Q, sz), expected), 'decode of wrapping doubles equals the composed chain');
for Cc = {int16(Cw), int32(Cw), single(Cw), uint8(Cw), Cw > 0}
  Cc = Cc{1};
  expected = uint8(blockdct_image(IDCT(double(Cc), Q), sz));
  check(isequal(blockdct_decode(Cc, Q, sz), expected), ['decode of ' class(Cc) ' coefficients is decode of double()']);
end
check(isequal(blockdct_decode(Cw, Q, int32(sz(1:2))), blockdct_decode(Cw, Q, sz)), 'sz of [H W] takes C from the stack');

% Images without samples give and take stacks of no blocks.
for sz = {[0 5], [5 0], [0 0 3]}
  img = uint8(zeros(sz{1}));
  C = blockdct_encode(img, luma);
  want = [8 8 0 size(img, 3)](1:3 + (size(img, 3) ~= 1));
  check(strcmp(class(C), 'int16') && isequal(size(C), want), sprintf('encode of %s is an int16 %s stack', ...
        mat2str(size(img)), mat2str(want)));
  R = blockdct_decode(C, luma, size(img));
  check(strcmp(class(R), 'uint8') && isequal(size(R), size(img)), sprintf('decode gives back %s', mat2str(size(img))));
end

% Every refusal, with the host's prefix.
img = randomImage([16 16], 13);
C = blockdct_encode(img, luma);
bad = luma; bad(3) = 0.5;
tooBig = luma; tooBig(64) = 65536;
withNaN = luma; withNaN(1) = NaN;
negative = luma; negative(2) = -1;
notUint8 = 'Image must be of class uint8: convert it with im2uint8, or with uint8 if its values are 0..255.';
stackShape = 'Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image of size [H W C].';
badSize = 'Image size must be [H W] or [H W C], in whole numbers.';
tableCount = 'Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image''s C channels.';
refusals = {
  % call, number of outputs, sentence
  @() blockdct_encode(img),                      1, 'blockdct_encode: Two input arguments allowed, or three with the subsampling ''4:4:4'', ''4:2:2'' or ''4:2:0''.'
  @() blockdct_encode(img, luma, 1),             1, 'blockdct_encode: Two input arguments allowed, or three with the subsampling ''4:4:4'', ''4:2:2'' or ''4:2:0''.'
  @() blockdct_encode(img, luma),                0, 'blockdct_encode: Only one output argument allowed.'
  @() blockdct_encode(img, luma),                2, 'blockdct_encode: Only one output argument allowed.'
  @() blockdct_encode(double(img), luma),        1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(double(img) / 255, luma),  1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(uint16(img), luma),        1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(img > 100, luma),          1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(int8(img), luma),          1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(char(img), luma),          1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode({img}, luma),              1, ['blockdct_encode: ' notUint8]
  @() blockdct_encode(uint8(ones(8, 8, 2, 2)), luma), 1, 'blockdct_encode: Image must be a real H by W or H by W by C array.'
  @() blockdct_encode(img, complex(luma, 1)),    1, 'blockdct_encode: Input argument must be a real, full numeric array.'
  @() blockdct_encode(img, sparse(luma)),        1, 'blockdct_encode: Input argument must be a real, full numeric array.'
  @() blockdct_encode(img, 'abcdefgh'),          1, 'blockdct_encode: Input argument must be a real, full numeric array.'
  @() blockdct_encode(img, luma(:)),             1, 'blockdct_encode: Quantisation table must be an 8 by 8 array.'
  @() blockdct_encode(img, luma(1:7, :)),        1, 'blockdct_encode: Quantisation table must be an 8 by 8 array.'
  @() blockdct_encode(img, ones(8, 8, 2, 2)),    1, 'blockdct_encode: Quantisation table must be an 8 by 8 array.'
  @() blockdct_encode(img, ones(8, 8, 2)),       1, ['blockdct_encode: ' tableCount]
  @() blockdct_encode(cat(3, img, img), ones(8, 8, 3)), 1, ['blockdct_encode: ' tableCount]
  @() blockdct_encode(cat(3, img, img), cat(3, luma, bad)), 1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, zeros(8)),            1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, bad),                 1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, tooBig),              1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, withNaN),             1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_encode(img, negative),            1, 'blockdct_encode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_decode(C, luma),                  1, 'blockdct_decode: Three input arguments allowed, or four with the subsampling ''4:4:4'', ''4:2:2'' or ''4:2:0''.'
  @() blockdct_decode(C, luma, [16 16], 1),      1, 'blockdct_decode: Three input arguments allowed, or four with the subsampling ''4:4:4'', ''4:2:2'' or ''4:2:0''.'
  @() blockdct_decode(C, luma, [16 16]),         0, 'blockdct_decode: Only one output argument allowed.'
  @() blockdct_decode(C, luma, [16 16]),         2, 'blockdct_decode: Only one output argument allowed.'
  @() blockdct_decode(complex(double(C), 1), luma, [16 16]), 1, 'blockdct_decode: Input argument must be a real, full numeric array.'
  @() blockdct_decode({C}, luma, [16 16]),       1, 'blockdct_decode: A cell of coefficient planes needs its subsampling, ''4:2:2'' or ''4:2:0'', as the last input.'
  @() blockdct_decode(struct('c', C), luma, [16 16]), 1, 'blockdct_decode: Input argument must be a real, full numeric array.'
  @() blockdct_decode(C, complex(luma, 1), [16 16]), 1, 'blockdct_decode: Input argument must be a real, full numeric array.'
  @() blockdct_decode(C, ones(1, 64), [16 16]),  1, 'blockdct_decode: Quantisation table must be an 8 by 8 array.'
  @() blockdct_decode(C, bad, [16 16]),          1, 'blockdct_decode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_decode(C, ones(8, 8, 2), [16 16]), 1, ['blockdct_decode: ' tableCount]
  @() blockdct_decode(cat(4, C, C), ones(8, 8, 3), [16 16]), 1, ['blockdct_decode: ' tableCount]
  @() blockdct_decode(cat(4, C, C), cat(3, luma, bad), [16 16 2]), 1, 'blockdct_decode: Quantisation table entries must be whole numbers from 1 to 65535.'
  @() blockdct_decode(C, luma, 16),              1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 16 1 1]),     1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 -16]),        1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 15.5]),       1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 NaN]),        1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 Inf]),        1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, '16'),            1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [true true]),     1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, logical([16 16])), 1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [2^53 45]),       1, 'blockdct_decode: Input argument is too large.'
  @() blockdct_decode(C, luma, int64([2^62 8])), 1, 'blockdct_decode: Input argument is too large.'
  @() blockdct_decode(C, luma, [2^60 16 3]),     1, 'blockdct_decode: Input argument is too large.'
  @() blockdct_decode(C, luma, [2^53 -1]),       1, ['blockdct_decode: ' badSize]
  @() blockdct_decode(C, luma, [16 17]),         1, ['blockdct_decode: ' stackShape]
  @() blockdct_decode(C, luma, [16 16 3]),       1, ['blockdct_decode: ' stackShape]
  @() blockdct_decode(C(:, 1:7, :), luma, [16 16]), 1, ['blockdct_decode: ' stackShape]
  @() blockdct_decode(C(:, :, 1:3), luma, [16 16]), 1, ['blockdct_decode: ' stackShape]
  @() blockdct_decode(ones(8, 8, 4, 1, 2), luma, [16 16]), 1, ['blockdct_decode: ' stackShape]
  @() blockdct_decode(C, luma, [2^40 2^40 2^40]), 1, 'blockdct_decode: Input argument is too large.'
};
for k = 1:rows(refusals)
  [f, nout, message] = refusals{k, :};
  expectError(f, message, func2str(f), nout);
end
check();
