"use strict";
// What the package's tests share: the package that the build assembled
// (BLOCKDCT_WEB_PACKAGE), the native programs that write the cases and results to compare
// with (BLOCKDCT_WEB_FIXTURES, the tests/ folder of a native tree), and temporary folders
// that are removed when the test ends.
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const packageDir = process.env.BLOCKDCT_WEB_PACKAGE;
const fixtures = process.env.BLOCKDCT_WEB_FIXTURES;
assert.ok(packageDir && fixtures, "BLOCKDCT_WEB_PACKAGE and BLOCKDCT_WEB_FIXTURES name the package and the native tests/");

const KERNELS = ["simd", "scalar"];

// The folder exists until the test `t` ends.
function tempDir(t, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "blockdct-" + name + "-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Runs the native program `name` of the fixtures with a fresh folder, which it returns.
function nativeFolder(t, name) {
  const dir = tempDir(t, name);
  execFileSync(path.join(fixtures, name), [dir], { stdio: "inherit" });
  return dir;
}

const TYPES = { f64: Float64Array, i16: Int16Array, u8: Uint8Array };

// A file of raw little-endian values, typed by its suffix.
function read(dir, file) {
  const Type = TYPES[path.extname(file).slice(1)];
  const bytes = fs.readFileSync(path.join(dir, file));
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = new Type(bytes.byteLength / Type.BYTES_PER_ELEMENT);
  for (let i = 0; i < out.length; ++i) {
    if (Type === Float64Array) out[i] = view.getFloat64(8 * i, true);
    else if (Type === Int16Array) out[i] = view.getInt16(2 * i, true);
    else out[i] = view.getUint8(i);
  }
  return out;
}

// The first index at which two typed arrays differ in their bits (NaN equals NaN, and 0
// differs from -0), or -1.
function firstDifference(actual, expected) {
  if (actual.length !== expected.length) return Math.min(actual.length, expected.length);
  for (let i = 0; i < actual.length; ++i) if (!Object.is(actual[i], expected[i])) return i;
  return -1;
}

function assertBits(actual, expected, what) {
  assert.equal(actual.constructor, expected.constructor, what + ": the result's type");
  const i = firstDifference(actual, expected);
  assert.equal(i, -1, i < 0 ? "" : `${what}: element ${i} is ${actual[i]}, the native build's ${expected[i]}` +
    ` (lengths ${actual.length} and ${expected.length})`);
}

function blockdct() {
  return require(path.join(packageDir, "blockdct.js"));
}

module.exports = { KERNELS, assertBits, blockdct, nativeFolder, packageDir, read, tempDir };
