"use strict";
// The package as npm packs it: its tarball holds the files package.json names, installs
// into an empty project, loads there in a fresh node with both modules, and its
// declarations type-check a program that calls every function (tsc, where
// BLOCKDCT_TSC names it).
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { packageDir, tempDir } = require("./support.js");

const npm = process.env.BLOCKDCT_NPM || "npm";
const quiet = ["--no-audit", "--no-fund", "--offline", "--loglevel=error"];

function packed(t) {
  const out = tempDir(t, "pack");
  const [{ filename, files }] = JSON.parse(
    execFileSync(npm, ["pack", "--json", "--pack-destination", out, ...quiet], { cwd: packageDir, encoding: "utf8" }));
  return { tarball: path.join(out, path.basename(filename)), files: files.map((f) => f.path).sort() };
}

test("npm pack holds the package's files, and its tarball installs and loads", async (t) => {
  const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, "package.json"), "utf8"));
  const { tarball, files } = packed(t);
  assert.deepEqual(files, [...manifest.files, "package.json"].sort());

  const project = tempDir(t, "project");
  fs.writeFileSync(path.join(project, "package.json"), JSON.stringify({ name: "user", private: true }));
  execFileSync(npm, ["install", ...quiet, tarball], { cwd: project, stdio: "inherit" });
  const program = `
    const blockdct = require("blockdct");
    (async () => {
      const kernels = [];
      for (const simd of [true, false]) {
        const bd = await blockdct.load({ simd });
        const q = bd.table(90);
        const grey = Uint8Array.from({ length: 12 * 10 }, (_, i) => (i * 37) % 256);
        const back = bd.decode(bd.encode(grey, 12, 10, 1, q), 12, 10, 1, q);
        kernels.push([bd.kernel, bd.version, back.length]);
      }
      console.log(JSON.stringify(kernels));
    })().catch((e) => { console.error(e); process.exit(1); });`;
  const out = execFileSync(process.execPath, ["-e", program], { cwd: project, encoding: "utf8" });
  assert.deepEqual(JSON.parse(out), [["simd", manifest.version, 120], ["scalar", manifest.version, 120]]);

  const tsc = process.env.BLOCKDCT_TSC;
  if (!tsc) {
    t.diagnostic("tsc not found: the declarations are not type-checked");
    return;
  }
  fs.writeFileSync(path.join(project, "use.ts"), `
    import * as blockdct from "blockdct";
    async function main(): Promise<number> {
      const bd: blockdct.Blockdct = await blockdct.load({ simd: false });
      const q: Float64Array = bd.table(75, "chroma");
      const y: Float64Array = bd.dct(new Float64Array(64));
      const c: Int16Array = bd.quantise(y, q);
      const s: Float64Array = bd.idct(c, q, { channels: 1 });
      const coef: Int16Array = bd.encode(new Uint8Array(3), 1, 1, 3, q);
      const px: Uint8Array = bd.decode(coef, 1, 1, 3, q);
      const ycc: Uint8Array = bd.ycbcrToRgb(bd.rgbToYcbcr(px, 1, 1), 1, 1);
      const rgb: blockdct.RgbImage = bd.fromImageData({ data: new Uint8ClampedArray(4), width: 1, height: 1 },
                                                      { alpha: "flatten" });
      const data: blockdct.ImageDataLike = bd.toImageData(rgb.pixels, rgb.width, rgb.height, 3);
      const z: Int32Array = bd.zigzag();
      const kernel: "simd" | "scalar" = bd.kernel;
      return s.length + ycc.length + data.width + z[1] + kernel.length + (blockdct.hasSimd() ? 1 : 0);
    }
    main();
  `);
  execFileSync(tsc, ["--noEmit", "--strict", "--module", "commonjs", "--target", "es2020", "use.ts"],
    { cwd: project, stdio: "inherit" });
  // A mistake of type is one that tsc finds.
  fs.writeFileSync(path.join(project, "wrong.ts"),
    `import * as blockdct from "blockdct";\nblockdct.load().then((bd) => bd.table(50, "red"));\n`);
  assert.throws(() => execFileSync(tsc, ["--noEmit", "--strict", "--module", "commonjs", "--target", "es2020", "wrong.ts"],
    { cwd: project, stdio: "pipe" }));
});
