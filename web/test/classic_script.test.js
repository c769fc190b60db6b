"use strict";
// blockdct.js as a page's classic script: in a context of its own, with a page's globals and
// no CommonJS, it defines the global blockdct, and load() adds the script elements of its
// sentences and of the chosen module from its own folder, which run as a page runs them.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const url = require("node:url");
const vm = require("node:vm");
const { packageDir } = require("./support.js");

function page() {
  const added = [];
  const context = { console, TextDecoder, atob, added };
  context.self = context.window = context;
  const run = (file) => {
    context.document.currentScript = { src: url.pathToFileURL(file).href };
    vm.runInContext(fs.readFileSync(file, "utf8"), context, { filename: file });
    context.document.currentScript = null;
  };
  context.document = {
    currentScript: null,
    createElement: () => ({}),
    head: {
      appendChild(script) {
        added.push(path.basename(script.src));
        setImmediate(() => {
          run(url.fileURLToPath(script.src));
          script.onload();
        });
      },
    },
  };
  vm.createContext(context);
  run(path.join(packageDir, "blockdct.js"));
  return context;
}

test("a page's script loads the module it chooses and its sentences from its folder", async () => {
  const context = page();
  assert.equal(typeof context.blockdct.load, "function");
  assert.equal(context.module, undefined);
  const bd = await context.blockdct.load();
  const scalar = await context.blockdct.load({ simd: false });
  assert.deepEqual(context.added, ["messages.js", "blockdct-simd.js", "blockdct-scalar.js"]);
  assert.equal(bd.kernel, "simd");
  const q = bd.table(60);
  const pixels = Uint8Array.from({ length: 3 * 20 * 11 }, (_, i) => (i * 29) % 256);
  const a = bd.decode(bd.encode(pixels, 20, 11, 3, q), 20, 11, 3, q);
  const b = scalar.decode(scalar.encode(pixels, 20, 11, 3, q), 20, 11, 3, q);
  assert.deepEqual(Array.from(a), Array.from(b));
  assert.throws(() => bd.dct(new Float64Array(3)), { message: /^Blocks must be a whole number/ });
});
