"use strict";
// The worked examples of both transforms (tests/worked_examples.h, as the native
// worked_examples_fixture writes them, column-major), in both modules, and the helpers'
// examples as the Python package's documentation gives them.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { KERNELS, assertBits, blockdct, nativeFolder, read } = require("./support.js");

// Blocks of the column-major file (r + 8c) in the package's row-major order (8r + c).
function rowMajor(values) {
  const out = new Float64Array(values.length);
  for (let b = 0; b < values.length; b += 64)
    for (let r = 0; r < 8; ++r) for (let c = 0; c < 8; ++c) out[b + 8 * r + c] = values[b + r + 8 * c];
  return out;
}

function block(values, i) {
  return values.subarray(64 * i, 64 * i + 64);
}

for (const kernel of KERNELS) {
  test(`the worked examples of both transforms, ${kernel}`, async (t) => {
    const bd = await blockdct().load({ simd: kernel === "simd" });
    const dir = nativeFolder(t, "worked_examples_fixture");
    const names = (kind) => fs.readFileSync(path.join(dir, `worked_${kind}.txt`), "utf8").trim().split("\n");
    const values = (file) => rowMajor(read(dir, file));

    const forward = names("forward");
    const input = values("worked_forward_in.f64"), expected = values("worked_forward_expected.f64");
    assert.ok(forward.length > 0);
    forward.forEach((name, i) => assertBits(bd.dct(block(input, i).slice()), block(expected, i).slice(), name));

    const inverse = names("inverse");
    const coef = values("worked_inverse_coef.f64"), table = values("worked_inverse_table.f64");
    const back = values("worked_inverse_expected.f64");
    assert.ok(inverse.length > 0);
    inverse.forEach((name, i) =>
      assertBits(bd.idct(block(coef, i).slice(), block(table, i).slice()), block(back, i).slice(), name));
  });
}

test("the helpers' examples", async () => {
  const bd = await blockdct().load();
  const cases = [
    { call: "table(50)[0..4]", got: () => Array.from(bd.table(50).slice(0, 4)), want: [16, 11, 10, 16] },
    { call: "table(50, 'chroma')[0..4]", got: () => Array.from(bd.table(50, "chroma").slice(0, 4)), want: [17, 18, 24, 47] },
    { call: "table(100)", got: () => Array.from(new Set(bd.table(100))), want: [1] },
    { call: "table(1)[0]", got: () => bd.table(1)[0], want: 255 },
    { call: "zigzag()[0..6]", got: () => Array.from(bd.zigzag().slice(0, 6)), want: [0, 1, 8, 16, 9, 2] },
    { call: "zigzag()[58..64]", got: () => Array.from(bd.zigzag().slice(58)), want: [61, 54, 47, 55, 62, 63] },
    { call: "zigzag() sorted", got: () => Array.from(bd.zigzag()).sort((a, b) => a - b).join(), want: [...Array(64).keys()].join() },
    { call: "quantise(12 everywhere, ones)", got: () => Array.from(new Set(bd.quantise(new Float64Array(64).fill(12), new Float64Array(64).fill(1)))), want: [2] },
    { call: "quantise of halves, away from zero", got: () => Array.from(bd.quantise(Float64Array.from({ length: 64 }, (_, k) => [4, -4, 12, -12, 3.99][k % 5]), new Float64Array(64).fill(1)).slice(0, 5)), want: [1, -1, 2, -2, 0] },
    { call: "quantise(96, tables 1, 2, 3)", got: () => Array.from(bd.quantise(new Float64Array(192).fill(96), Float64Array.from({ length: 192 }, (_, k) => 1 + Math.floor(k / 64)))).filter((_, k) => k % 64 === 0), want: [12, 6, 4] },
    { call: "rgbToYcbcr", got: () => Array.from(bd.rgbToYcbcr(Uint8Array.of(255, 0, 0, 128, 128, 128), 2, 1)), want: [76, 85, 255, 128, 128, 128] },
    { call: "ycbcrToRgb(rgbToYcbcr)", got: () => Array.from(bd.ycbcrToRgb(bd.rgbToYcbcr(Uint8Array.of(255, 0, 0, 10, 200, 30), 1, 2), 1, 2)), want: [254, 0, 0, 10, 200, 30] },
    { call: "fromImageData, opaque", got: () => Array.from(bd.fromImageData({ data: Uint8ClampedArray.of(1, 2, 3, 255, 4, 5, 6, 255), width: 2, height: 1 }).pixels), want: [1, 2, 3, 4, 5, 6] },
    { call: "fromImageData, flattened over white", got: () => Array.from(bd.fromImageData({ data: Uint8ClampedArray.of(0, 100, 255, 0, 0, 100, 255, 128, 10, 20, 30, 255), width: 3, height: 1 }, { alpha: "flatten" }).pixels), want: [255, 255, 255, 127, 177, 255, 10, 20, 30] },
    { call: "toImageData, grey", got: () => Array.from(bd.toImageData(Uint8Array.of(7, 200), 1, 2, 1).data), want: [7, 7, 7, 255, 200, 200, 200, 255] },
    { call: "toImageData, colour", got: () => Array.from(bd.toImageData(Uint8Array.of(1, 2, 3), 1, 1, 3).data), want: [1, 2, 3, 255] },
    { call: "encode of an empty image", got: () => bd.encode(new Uint8Array(0), 0, 9, 3, bd.table(50)).length, want: 0 },
    { call: "decode(encode) of a flat grey 9 by 9, quality 100", got: () => Array.from(new Set(bd.decode(bd.encode(new Uint8Array(81).fill(77), 9, 9, 1, bd.table(100)), 9, 9, 1, bd.table(100)))), want: [77] },
    { call: "idct with a table per channel", got: () => Array.from(bd.idct(Float64Array.from({ length: 128 }, (_, k) => (k % 64 === 0 ? 8 : 0)), Float64Array.from({ length: 128 }, (_, k) => (k < 64 ? 1 : 2)), { channels: 2 })).filter((_, k) => k % 64 === 0), want: [129, 130] },
    { call: "idct with one table for 2 channels", got: () => Array.from(bd.idct(Float64Array.from({ length: 128 }, (_, k) => (k % 64 === 0 ? 8 : 0)), new Float64Array(64).fill(2), { channels: 2 })).filter((_, k) => k % 64 === 0), want: [130, 130] },
  ];
  for (const c of cases) assert.deepEqual(c.got(), c.want, c.call);
});
