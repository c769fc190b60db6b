"use strict";
// What a newcomer to the package plausibly gets wrong, one row each: refused with the
// sentence named (and the hint, where the package gives one), or taken as the pages say.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { blockdct, packageDir } = require("./support.js");

const say = require(path.join(packageDir, "messages.js")).js;

const W = 10, H = 6;
const grey = () => new Uint8Array(W * H).fill(100);
const rgb = () => new Uint8Array(W * H * 3).fill(100);
const rgba = () => new Uint8ClampedArray(W * H * 4).fill(255);
const imageData = () => ({ data: rgba(), width: W, height: H });
const blocksOf = (w, h, c) => Math.ceil(w / 8) * Math.ceil(h / 8) * c;

// {name, call(bd, t), error, sentence, hint}: refused with `error`, its message the
// sentence `sentence` and containing `hint`; or {name, call, taken(result, bd, t)}: taken,
// and what it gives checked.
const mistakes = [
  { name: "encode of a canvas ImageData", call: (bd, t) => bd.encode(imageData(), W, H, 4, t), error: TypeError, sentence: "PixelsType", hint: "bd.fromImageData(imageData).pixels" },
  { name: "encode of a plain Array", call: (bd, t) => bd.encode(Array(W * H).fill(0), W, H, 1, t), error: TypeError, sentence: "PixelsType", hint: "Uint8Array.from" },
  { name: "encode of samples 0..1 in a Float64Array", call: (bd, t) => bd.encode(new Float64Array(W * H), W, H, 1, t), error: TypeError, sentence: "PixelsType" },
  { name: "encode with the quality for the table", call: (bd) => bd.encode(grey(), W, H, 1, 75), error: TypeError, sentence: "TableType", hint: "bd.table(75)" },
  { name: "encode with the table as a plain Array", call: (bd, t) => bd.encode(grey(), W, H, 1, Array.from(t)), error: TypeError, sentence: "TableType", hint: "Float64Array.from" },
  { name: "encode with the table as a Uint8Array", call: (bd, t) => bd.encode(grey(), W, H, 1, Uint8Array.from(t)), error: TypeError, sentence: "TableType", hint: "Float64Array.from" },
  { name: "encode with an Array of three tables", call: (bd, t) => bd.encode(rgb(), W, H, 3, [t, t, t]), error: TypeError, sentence: "TableType", hint: "one Float64Array" },
  { name: "encode without the table", call: (bd) => bd.encode(grey(), W, H, 1), error: TypeError, sentence: "TableType", hint: "It is undefined." },
  { name: "encode without channels or table", call: (bd) => bd.encode(grey(), W, H), error: RangeError, sentence: "ImageSize", hint: "undefined" },
  { name: "encode of the image with its size as one array", call: (bd, t) => bd.encode(grey(), [W, H], 1, t), error: RangeError, sentence: "ImageSize", hint: "an Array" },
  { name: "encode of RGBA samples said to be RGB", call: (bd, t) => bd.encode(rgba(), W, H, 3, t), error: RangeError, sentence: "PixelsLength" },
  { name: "encode of RGB samples said to be grey", call: (bd, t) => bd.encode(rgb(), W, H, 1, t), error: RangeError, sentence: "PixelsLength" },
  { name: "encode of RGBA samples as 4 channels (alpha is encoded as a fourth plane)", call: (bd, t) => bd.encode(rgba(), W, H, 4, t), taken: (c) => assert.equal(c.length, blocksOf(W, H, 4) * 64) },
  { name: "encode with height and width swapped (another image of the same samples)", call: (bd, t) => bd.encode(grey(), H, W, 1, t), taken: (c) => assert.equal(c.length, blocksOf(H, W, 1) * 64) },
  { name: "encode with the table of quality 0", call: (bd) => bd.encode(grey(), W, H, 1, bd.table(0)), error: RangeError, sentence: "Quality" },
  { name: "decode without the table", call: (bd, t) => bd.decode(bd.encode(grey(), W, H, 1, t), W, H, 1), error: TypeError, sentence: "TableType" },
  { name: "decode with the quality for the table", call: (bd, t) => bd.decode(bd.encode(grey(), W, H, 1, t), W, H, 1, 50), error: TypeError, sentence: "TableType", hint: "bd.table(50)" },
  { name: "decode with another image's size", call: (bd, t) => bd.decode(bd.encode(grey(), W, H, 1, t), 2 * W, H, 1, t), error: RangeError, sentence: "StackLength" },
  { name: "decode of colour coefficients as grey", call: (bd, t) => bd.decode(bd.encode(rgb(), W, H, 3, t), W, H, 1, t), error: RangeError, sentence: "StackLength" },
  { name: "decode of a Float32Array", call: (bd, t) => bd.decode(new Float32Array(128), W, H, 1, t), error: TypeError, sentence: "CoefType" },
  { name: "decode of an Array of coefficients", call: (bd, t) => bd.decode(Array(128).fill(0), W, H, 1, t), error: TypeError, sentence: "CoefType" },
  { name: "dct of 8-bit samples", call: (bd) => bd.dct(new Uint8Array(64)), error: TypeError, sentence: "BlocksType", hint: "Float64Array.from" },
  { name: "dct of a plain Array", call: (bd) => bd.dct(Array(64).fill(0)), error: TypeError, sentence: "BlocksType", hint: "Float64Array.from" },
  { name: "dct of one row of 8", call: (bd) => bd.dct(new Float64Array(8)), error: RangeError, sentence: "BadLength" },
  { name: "dct of a whole image's samples", call: (bd) => bd.dct(Float64Array.from(grey())), error: RangeError, sentence: "BadLength" },
  { name: "idct without the table", call: (bd) => bd.idct(new Float64Array(64)), error: TypeError, sentence: "TableType", hint: "It is undefined." },
  { name: "idct with the quality for the table", call: (bd) => bd.idct(new Float64Array(64), 50), error: TypeError, sentence: "TableType", hint: "bd.table(50)" },
  { name: "idct of the quantised Int16Array (its inverse, as the page says)", call: (bd, t) => bd.idct(new Int16Array(64), t), taken: (r) => assert.ok(r.every((v) => v === 128)) },
  { name: "quantise with the quality for the table", call: (bd) => bd.quantise(new Float64Array(64), 75), error: TypeError, sentence: "TableType", hint: "bd.table(75)" },
  { name: "quantise of an encode's Int16Array (quantising twice)", call: (bd, t) => bd.quantise(bd.encode(grey(), W, H, 1, t), t), error: TypeError, sentence: "BlocksType" },
  { name: "table of a quality as text", call: (bd) => bd.table("75"), error: TypeError, sentence: "Quality", hint: "the text \"75\"" },
  { name: "table of quality 0.75", call: (bd) => bd.table(0.75), error: RangeError, sentence: "Quality" },
  { name: "table of no quality", call: (bd) => bd.table(), error: TypeError, sentence: "Quality", hint: "undefined" },
  { name: "table of kind luminance", call: (bd) => bd.table(50, "luminance"), error: RangeError, sentence: "Kind" },
  { name: "table with the kind first", call: (bd) => bd.table("chroma", 50), error: TypeError, sentence: "Quality" },
  { name: "rgbToYcbcr of RGBA samples", call: (bd) => bd.rgbToYcbcr(rgba(), W, H), error: RangeError, sentence: "Rgb" },
  { name: "rgbToYcbcr of an ImageData", call: (bd) => bd.rgbToYcbcr(imageData(), W, H), error: TypeError, sentence: "Rgb" },
  { name: "fromImageData of the data alone", call: (bd) => bd.fromImageData(rgba()), error: TypeError, sentence: "ImageData" },
  { name: "fromImageData of a transparent picture", call: (bd) => bd.fromImageData({ data: new Uint8ClampedArray(W * H * 4), width: W, height: H }), error: RangeError, sentence: "Alpha", hint: "Pixel (0, 0)" },
  { name: "fromImageData with alpha: true", call: (bd) => bd.fromImageData(imageData(), { alpha: true }), error: RangeError, sentence: "AlphaOption" },
  { name: "toImageData without channels", call: (bd) => bd.toImageData(grey(), W, H), error: RangeError, sentence: "ImageSize" },
  { name: "toImageData of 4 channels", call: (bd) => bd.toImageData(new Uint8Array(W * H * 4), W, H, 4), error: RangeError, sentence: "ImageSize" },
];

test("a newcomer's mistakes are refused with their sentences, or taken as documented", async () => {
  const bd = await blockdct().load();
  const t = bd.table(75);
  for (const m of mistakes) {
    if (m.taken) {
      m.taken(m.call(bd, t), bd, t);
      continue;
    }
    assert.ok(say[m.sentence], `${m.name}: no sentence ${m.sentence}`);
    assert.throws(() => m.call(bd, t), (e) => {
      assert.equal(e.constructor, m.error, `${m.name}: ${e.constructor.name}: ${e.message}`);
      assert.ok(e.message.startsWith(say[m.sentence]), `${m.name}: "${e.message}" is not "${say[m.sentence]}..."`);
      if (m.hint) assert.ok(e.message.includes(m.hint), `${m.name}: "${e.message}" does not say "${m.hint}"`);
      return true;
    }, m.name);
  }
});
