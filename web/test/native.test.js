"use strict";
// Both modules against the native build, bit for bit: the C interface's results on random
// inputs (tests/web_fixture.cpp), for the transforms, and for encode and decode of grey and
// colour images, one table or one per channel, sizes on and off whole tiles, the empty one.
const { test } = require("node:test");
const fs = require("node:fs");
const path = require("node:path");
const { KERNELS, assertBits, blockdct, nativeFolder, read } = require("./support.js");

test("every case equals the native build's result, in both modules", async (t) => {
  const dir = nativeFolder(t, "web_fixture");
  const lines = fs.readFileSync(path.join(dir, "cases.txt"), "utf8").trim().split("\n");
  const kinds = new Set(lines.map((line) => line.split(" ")[0]));
  for (const kind of ["dct", "idct", "encode", "decode", "decode_f64"])
    if (!kinds.has(kind)) throw new Error("the native cases hold no " + kind);
  for (const kernel of KERNELS) {
    const bd = await blockdct().load({ simd: kernel === "simd" });
    if (bd.kernel !== kernel) throw new Error("asked for " + kernel + ", loaded " + bd.kernel);
    for (const line of lines) {
      const [kind, ...f] = line.split(" ");
      const what = `${kernel}: ${line}`;
      if (kind === "dct") {
        assertBits(bd.dct(read(dir, f[1])), read(dir, f[2]), what);
      } else if (kind === "idct") {
        assertBits(bd.idct(read(dir, f[1]), read(dir, f[2])), read(dir, f[3]), what);
      } else {
        const [width, height, channels] = f.slice(0, 3).map(Number);
        const [input, tables, expected] = f.slice(4).map((file) => read(dir, file));
        const out = kind === "encode"
          ? bd.encode(input, width, height, channels, tables)
          : bd.decode(input, width, height, channels, tables);
        assertBits(out, expected, what);
      }
    }
  }
});

// A picture larger than the module's first memory, so that it grows during the call: a
// tile repeated, each of whose blocks must come out as the tile's own blocks do.
test("a picture that grows the module's memory gives its tile's blocks", async () => {
  const tile = 64, times = 40, side = tile * times, channels = 3;
  for (const kernel of KERNELS) {
    const bd = await blockdct().load({ simd: kernel === "simd" });
    const small = Uint8Array.from({ length: tile * tile * channels }, (_, i) => (i * 7919) % 251);
    const big = new Uint8Array(side * side * channels);
    for (let y = 0; y < side; ++y) {
      const row = small.subarray((y % tile) * tile * channels, (y % tile + 1) * tile * channels);
      for (let t = 0; t < times; ++t) big.set(row, (y * side + t * tile) * channels);
    }
    const q = bd.table(80);
    const want = bd.encode(small, tile, tile, channels, q), got = bd.encode(big, side, side, channels, q);
    const perTile = (tile / 8) * channels * 64, perRow = (side / 8) * channels * 64;
    for (let by = 0; by < side / 8; by += 37)
      for (let bx = 0; bx < side / 8; bx += 23) {
        const at = by * perRow + bx * channels * 64;
        const from = (by % (tile / 8)) * perTile + (bx % (tile / 8)) * channels * 64;
        assertBits(got.slice(at, at + channels * 64), want.slice(from, from + channels * 64), `${kernel}: block ${by}, ${bx}`);
      }
    const back = bd.decode(got, side, side, channels, q), tileBack = bd.decode(want, tile, tile, channels, q);
    for (let y = 0; y < side; y += 97)
      for (let x = 0; x < side; x += 89)
        for (let c = 0; c < channels; ++c)
          if (back[(y * side + x) * channels + c] !== tileBack[((y % tile) * tile + (x % tile)) * channels + c])
            throw new Error(`${kernel}: decoded (${x}, ${y}, ${c}) is not its tile's`);
  }
});
