"use strict";
// Every refusal of the package's calls: its error's class and sentence (messages.js, from
// messages/*.def), and nothing of the module's memory taken: each module's allocator
// counts its calls, and a refused call makes none.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { KERNELS, blockdct, packageDir } = require("./support.js");

const say = require(path.join(packageDir, "messages.js")).js;
let allocations = 0;
// Each module's factory, wrapped before blockdct.js first requires it.
for (const kernel of KERNELS) {
  const file = require.resolve(path.join(packageDir, `blockdct-${kernel}.js`));
  const factory = require(file);
  require.cache[file].exports = async (...args) => {
    const mod = await factory(...args);
    const malloc = mod._malloc;
    mod._malloc = (n) => {
      ++allocations;
      return malloc(n);
    };
    return mod;
  };
}

const f64 = (n, v = 1) => new Float64Array(n).fill(v);
const q = () => f64(64, 2);
const px = (n) => new Uint8Array(n);

// {call, error, sentence}: the call with the module bd, the class it throws, and the name
// of the sentence its message begins with.
const cases = [
  { name: "dct of an Array", call: (bd) => bd.dct([1, 2]), error: TypeError, sentence: "BlocksType" },
  { name: "dct of an Int16Array", call: (bd) => bd.dct(new Int16Array(64)), error: TypeError, sentence: "BlocksType" },
  { name: "dct of 65 values", call: (bd) => bd.dct(f64(65)), error: RangeError, sentence: "BadLength" },
  { name: "dct of 63 values", call: (bd) => bd.dct(f64(63)), error: RangeError, sentence: "BadLength" },
  { name: "idct of a Float32Array", call: (bd) => bd.idct(new Float32Array(64), q()), error: TypeError, sentence: "CoefType" },
  { name: "idct of 100 values", call: (bd) => bd.idct(f64(100), q()), error: RangeError, sentence: "BadLength" },
  { name: "idct with an Array table", call: (bd) => bd.idct(f64(64), Array(64).fill(1)), error: TypeError, sentence: "TableType" },
  { name: "idct with 63 table values", call: (bd) => bd.idct(f64(64), f64(63)), error: RangeError, sentence: "TableLength" },
  { name: "idct with 128 table values, one channel", call: (bd) => bd.idct(f64(128), f64(128)), error: RangeError, sentence: "TableLength" },
  { name: "idct with channels 0", call: (bd) => bd.idct(f64(64), q(), { channels: 0 }), error: RangeError, sentence: "Channels" },
  { name: "idct with channels 1.5", call: (bd) => bd.idct(f64(64), q(), { channels: 1.5 }), error: RangeError, sentence: "Channels" },
  { name: "idct of 3 blocks, 2 channels", call: (bd) => bd.idct(f64(192), f64(128), { channels: 2 }), error: RangeError, sentence: "Channels" },
  { name: "quantise of an Int16Array", call: (bd) => bd.quantise(new Int16Array(64), q()), error: TypeError, sentence: "BlocksType" },
  { name: "quantise of 65 values", call: (bd) => bd.quantise(f64(65), q()), error: RangeError, sentence: "BadLength" },
  { name: "quantise with an Array table", call: (bd) => bd.quantise(f64(64), [1]), error: TypeError, sentence: "TableType" },
  { name: "quantise with 96 table values", call: (bd) => bd.quantise(f64(64), f64(96)), error: RangeError, sentence: "TableLength" },
  { name: "quantise of 3 blocks, 2 tables", call: (bd) => bd.quantise(f64(192), f64(128)), error: RangeError, sentence: "TableCount" },
  { name: "quantise of NaN", call: (bd) => bd.quantise(f64(64, NaN), q()), error: RangeError, sentence: "NotFinite" },
  { name: "quantise with a table entry 0", call: (bd) => bd.quantise(f64(64), f64(64, 0)), error: RangeError, sentence: "TableValues" },
  { name: "quantise with a table entry 1.5", call: (bd) => bd.quantise(f64(64), f64(64, 1.5)), error: RangeError, sentence: "TableValues" },
  { name: "quantise to 40000", call: (bd) => bd.quantise(f64(64, 320000), f64(64, 1)), error: RangeError, sentence: "Wide" },
  { name: "encode of an Array", call: (bd) => bd.encode([0], 1, 1, 1, q()), error: TypeError, sentence: "PixelsType" },
  { name: "encode of an Int16Array", call: (bd) => bd.encode(new Int16Array(1), 1, 1, 1, q()), error: TypeError, sentence: "PixelsType" },
  { name: "encode of width -1", call: (bd) => bd.encode(px(1), -1, 1, 1, q()), error: RangeError, sentence: "ImageSize" },
  { name: "encode of height 1.5", call: (bd) => bd.encode(px(1), 1, 1.5, 1, q()), error: RangeError, sentence: "ImageSize" },
  { name: "encode of 0 channels", call: (bd) => bd.encode(px(0), 1, 1, 0, q()), error: RangeError, sentence: "ImageSize" },
  { name: "encode of a width given as text", call: (bd) => bd.encode(px(1), "1", 1, 1, q()), error: RangeError, sentence: "ImageSize" },
  { name: "encode of too few samples", call: (bd) => bd.encode(px(5), 2, 2, 2, q()), error: RangeError, sentence: "PixelsLength" },
  { name: "encode of too many samples", call: (bd) => bd.encode(px(9), 2, 2, 2, q()), error: RangeError, sentence: "PixelsLength" },
  { name: "encode of an image too large", call: (bd) => bd.encode(px(1), 65536, 65536, 1, q()), error: RangeError, sentence: "TooLarge" },
  { name: "encode with 2 tables for 3 channels", call: (bd) => bd.encode(px(3), 1, 1, 3, f64(128)), error: RangeError, sentence: "TableCount" },
  { name: "encode with a table of an Array", call: (bd) => bd.encode(px(1), 1, 1, 1, Array(64).fill(1)), error: TypeError, sentence: "TableType" },
  { name: "encode with a table entry 65536", call: (bd) => bd.encode(px(1), 1, 1, 1, f64(64, 65536)), error: RangeError, sentence: "TableValues" },
  { name: "encode with a table entry NaN", call: (bd) => bd.encode(px(1), 1, 1, 1, f64(64, NaN)), error: RangeError, sentence: "TableValues" },
  { name: "decode of a Uint8Array", call: (bd) => bd.decode(px(64), 1, 1, 1, q()), error: TypeError, sentence: "CoefType" },
  { name: "decode of one block too few", call: (bd) => bd.decode(new Int16Array(64), 9, 1, 1, q()), error: RangeError, sentence: "StackLength" },
  { name: "decode of one block too many", call: (bd) => bd.decode(new Int16Array(128), 8, 8, 1, q()), error: RangeError, sentence: "StackLength" },
  { name: "decode of width NaN", call: (bd) => bd.decode(new Int16Array(64), NaN, 1, 1, q()), error: RangeError, sentence: "ImageSize" },
  { name: "decode with a table entry 0.5", call: (bd) => bd.decode(new Int16Array(64), 8, 8, 1, f64(64, 0.5)), error: RangeError, sentence: "TableValues" },
  { name: "decode with 3 tables for 2 channels", call: (bd) => bd.decode(new Int16Array(128), 8, 8, 2, f64(192)), error: RangeError, sentence: "TableCount" },
  { name: "table of quality 0", call: (bd) => bd.table(0), error: RangeError, sentence: "Quality" },
  { name: "table of quality 101", call: (bd) => bd.table(101), error: RangeError, sentence: "Quality" },
  { name: "table of quality 50.5", call: (bd) => bd.table(50.5), error: RangeError, sentence: "Quality" },
  { name: "table of quality '50'", call: (bd) => bd.table("50"), error: TypeError, sentence: "Quality" },
  { name: "table of kind 'Luma'", call: (bd) => bd.table(50, "Luma"), error: RangeError, sentence: "Kind" },
  { name: "table of kind 'toString'", call: (bd) => bd.table(50, "toString"), error: RangeError, sentence: "Kind" },
  { name: "rgbToYcbcr of 4 samples for 1 pixel", call: (bd) => bd.rgbToYcbcr(px(4), 1, 1), error: RangeError, sentence: "Rgb" },
  { name: "ycbcrToRgb of a Float64Array", call: (bd) => bd.ycbcrToRgb(f64(3), 1, 1), error: TypeError, sentence: "Rgb" },
  { name: "fromImageData of null", call: (bd) => bd.fromImageData(null), error: TypeError, sentence: "ImageData" },
  { name: "fromImageData of an Array's data", call: (bd) => bd.fromImageData({ data: [0, 0, 0, 255], width: 1, height: 1 }), error: TypeError, sentence: "ImageData" },
  { name: "fromImageData of 3 values a pixel", call: (bd) => bd.fromImageData({ data: new Uint8ClampedArray(3), width: 1, height: 1 }), error: RangeError, sentence: "ImageData" },
  { name: "fromImageData of a pixel with alpha 254", call: (bd) => bd.fromImageData({ data: Uint8ClampedArray.of(0, 0, 0, 255, 1, 2, 3, 254), width: 2, height: 1 }), error: RangeError, sentence: "Alpha" },
  { name: "fromImageData with alpha 'keep'", call: (bd) => bd.fromImageData({ data: new Uint8ClampedArray(4), width: 1, height: 1 }, { alpha: "keep" }), error: RangeError, sentence: "AlphaOption" },
  { name: "toImageData of 2 channels", call: (bd) => bd.toImageData(px(2), 1, 1, 2), error: RangeError, sentence: "ImageSize" },
  { name: "toImageData of too few samples", call: (bd) => bd.toImageData(px(2), 1, 1, 3), error: RangeError, sentence: "PixelsLength" },
];

for (const kernel of KERNELS) {
  test(`every refusal, with its sentence and no memory taken, ${kernel}`, async () => {
    const bd = await blockdct().load({ simd: kernel === "simd" });
    for (const c of cases) {
      assert.ok(say[c.sentence], `${c.name}: no sentence ${c.sentence}`);
      const before = allocations;
      assert.throws(() => c.call(bd), (e) => {
        assert.equal(e.constructor, c.error, `${c.name}: ${e.constructor.name} ${e.message}`);
        assert.ok(e.message.startsWith(say[c.sentence]), `${c.name}: "${e.message}" is not "${say[c.sentence]}..."`);
        return true;
      }, c.name);
      assert.equal(allocations, before, `${c.name}: refused after taking the module's memory`);
    }
    // The allocator is watched: a call that is not refused takes memory.
    bd.dct(f64(64));
    assert.ok(allocations > 0);
  });
}

test("asking for SIMD where the engine has none is refused with its sentence", async () => {
  const validate = WebAssembly.validate;
  WebAssembly.validate = () => false;
  try {
    await assert.rejects(blockdct().load({ simd: true }), { message: say.NoSimd });
    assert.equal((await blockdct().load()).kernel, "scalar");
  } finally {
    WebAssembly.validate = validate;
  }
  assert.equal((await blockdct().load()).kernel, "simd");
});
