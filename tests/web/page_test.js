// The teaching page in headless Chromium, from a local server (with the module the loader
// chooses) and from disk (with the scalar one): it loads the WebAssembly module, the slider
// moves the quality, a click chooses a block, and the reconstruction, PSNR, zero share and
// the block's numbers equal the Python package's on the same picture (native_check.py). A
// picture with transparent pixels is refused, and flattened only when asked, with the
// notice saying so. Screenshots at a laptop's and a phone's size go to the screenshots
// folder, where the layout is also checked for overflow.
//
//   node page_test.js SITE PYTHON SCREENSHOTS
// SITE holds the package (blockdct.js and its modules) with the page in SITE/page; PYTHON
// is an interpreter that imports blockdct; CHROMIUM may name the browser.
"use strict";

const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const url = require("url");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [site, python, screenshots] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const VIEWPORTS = [
  { name: "laptop", width: 1366, height: 768, deviceScaleFactor: 1 },
  { name: "phone", width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
];

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}\n     ${String(e.stack || e).split("\n").join("\n     ")}`);
  }
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                ".json": "application/json", ".png": "image/png" };
function serve(root) {
  const server = http.createServer((req, res) => {
    const file = path.join(root, decodeURIComponent(new URL(req.url, "http://x").pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A w x h RGBA PNG, alpha falling from 255 on the left to 0 on the right.
function pngWithAlpha(w, h) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "ascii");
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA
  const raw = Buffer.alloc(h * (1 + 4 * w));
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const at = y * (1 + 4 * w) + 1 + 4 * x;
      raw.set([40 + 10 * x, 200 - 8 * y, 90, Math.round(255 * (1 - x / (w - 1)))], at);
    }
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

// What the page shows and holds, in a form that leaves the browser.
function pageState() {
  const s = window.blockdctPage.state;
  const b64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  return {
    kernel: s.kernel, mode: s.mode, quality: s.quality, width: s.source.width, height: s.source.height,
    pixels: b64(s.source.pixels), reconstruction: b64(s.reconstruction), checksum: s.checksum, sse: s.sse,
    psnr: s.psnr === Infinity ? null : s.psnr, zeros: s.zeros, coefficientCount: s.coefficientCount,
    zeroShare: s.zeroShare, block: s.block, error: s.error, shown: {
      psnr: document.getElementById("psnr").textContent, zeros: document.getElementById("zeros").textContent,
      quality: document.getElementById("quality-value").textContent,
      quantised: [...document.querySelectorAll("#grid-quantised td")].map((td) => Number(td.textContent)),
      zigzag: [...document.querySelectorAll("#zigzag .v")].map((v) => Number(v.textContent)),
    },
  };
}

async function waitUntil(page, predicate, ...args) {
  await page.waitForFunction(predicate, { timeout: 30000 }, ...args);
}

// Clicks the centre of block (row, col) on the canvas ID, as a user would.
async function clickBlock(page, id, row, col) {
  const where = await page.evaluate((id, row, col) => {
    const c = document.getElementById(id);
    c.scrollIntoView({ block: "center" });
    const box = c.getBoundingClientRect();
    const { width: w, height: h } = window.blockdctPage.state.source;
    const x = Math.min(w - 1, 8 * col + 4);
    const y = Math.min(h - 1, 8 * row + 4);
    return { x: box.left + ((x + 0.5) / w) * box.width, y: box.top + ((y + 0.5) / h) * box.height };
  }, id, row, col);
  await page.mouse.click(where.x, where.y);
  await waitUntil(page, (row, col) => {
    const b = window.blockdctPage.state.block;
    return b && b.row === row && b.col === col;
  }, row, col);
}

// Drags the slider's thumb to the share FRACTION of its track.
async function slideTo(page, fraction) {
  const box = await (await page.$("#quality")).boundingBox();
  const from = await page.evaluate(() => window.blockdctPage.state.quality);
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + ((from - 1) / 99) * box.width, y);
  await page.mouse.down();
  await page.mouse.move(box.x + fraction * box.width, y, { steps: 8 });
  await page.mouse.up();
  const value = Number(await page.$eval("#quality", (e) => e.value));
  await waitUntil(page, (q) => window.blockdctPage.state.quality === q &&
                  document.getElementById("reconstruction-detail").textContent === `q = ${q}`, value);
  return value;
}

function native(cases) {
  const run = childProcess.spawnSync(python, [path.join(__dirname, "native_check.py")],
                                     { input: JSON.stringify(cases), maxBuffer: 1 << 28 });
  assert.strictEqual(run.status, 0, `native_check.py failed:\n${run.stderr}`);
  return JSON.parse(run.stdout);
}

function compare(got, want, label) {
  const where = `${label} (${got.mode}, q = ${got.quality}, block row ${got.block.row}, column ${got.block.col}, ` +
                `channel ${got.block.channel})`;
  if (got.reconstruction !== want.reconstruction) {
    const a = Buffer.from(got.reconstruction, "base64");
    const b = Buffer.from(want.reconstruction, "base64");
    let i = 0;
    while (i < a.length && a[i] === b[i]) i++;
    assert.fail(`${where}: the reconstruction differs from the native one at byte ${i} of ${b.length}: ` +
                `${a[i]}, native ${b[i]}`);
  }
  assert.strictEqual(got.checksum, want.checksum, `${where}: checksum`);
  assert.strictEqual(got.sse, want.sse, `${where}: squared error`);
  if (want.psnr === null) assert.strictEqual(got.psnr, null, `${where}: PSNR`);
  else assert.ok(Math.abs(got.psnr - want.psnr) <= 1e-9 * want.psnr, `${where}: PSNR ${got.psnr}, native ${want.psnr}`);
  assert.strictEqual(got.zeros, want.zeros, `${where}: zero count`);
  assert.strictEqual(got.coefficientCount, want.coefficientCount, `${where}: coefficient count`);
  for (const key of ["samples", "coefficients", "table", "quantised", "decoded", "zigzag"]) {
    assert.deepStrictEqual(got.block[key], want.block[key], `${where}: the block's ${key}`);
  }
  assert.ok(got.block.matchesEncode, `${where}: the block's quantised values are the picture's encoded ones`);
  assert.deepStrictEqual(got.shown.quantised, want.block.quantised, `${where}: the quantised grid as shown`);
  assert.deepStrictEqual(got.shown.zigzag, want.block.zigzag, `${where}: the zig-zag row as shown`);
  assert.strictEqual(got.shown.psnr, want.psnr === null ? "\u221e dB" : `${want.psnr.toFixed(2)} dB`, `${where}: PSNR shown`);
  assert.strictEqual(got.shown.zeros, `${(100 * want.zeros / want.coefficientCount).toFixed(1)}%`, `${where}: zeros shown`);
}

async function noOverflow(page, label) {
  const wide = await page.evaluate(() => {
    const limit = document.documentElement.clientWidth;
    const out = [];
    if (document.documentElement.scrollWidth > limit) out.push(`the page is ${document.documentElement.scrollWidth}px wide`);
    for (const el of document.querySelectorAll("main *, header *")) {
      const box = el.getBoundingClientRect();
      if (box.width > 0 && box.right > limit + 0.5) out.push(`${el.tagName}#${el.id}.${el.className} ends at ${box.right}`);
      if (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== "visible" && el.tagName === "TD") {
        out.push(`a cell of ${el.closest("table").id} cuts "${el.textContent}"`);
      }
    }
    return out.slice(0, 8);
  });
  assert.deepStrictEqual(wide, [], `${label}: content past the window's edge`);
}

async function run(browser, address, label, tmp) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  await page.setViewport(VIEWPORTS[0]);
  await page.goto(address, { waitUntil: "load" });
  await page.evaluate(() => window.blockdctPage.ready);
  const cases = [];

  await check(`${label}: the module loads`, async () => {
    const kernel = await page.evaluate(() => window.blockdctPage.state.kernel);
    const asked = new URL(address).searchParams.get("kernel");
    assert.ok(asked ? kernel === asked : kernel === "simd" || kernel === "scalar", `kernel ${kernel}`);
    console.log(`     the ${kernel} module`);
  });

  await check(`${label}: the slider and a click, grey`, async () => {
    const q = await slideTo(page, 0.2);
    assert.ok(q > 5 && q < 40, `the slider at a fifth of its track gave ${q}`);
    await page.focus("#quality");
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowRight");
    await waitUntil(page, (q) => window.blockdctPage.state.quality === q, q + 3);
    await clickBlock(page, "reconstruction", 7, 11);
    cases.push(await page.evaluate(pageState));
    // The last block row runs past the picture's edge.
    await clickBlock(page, "error", 26, 39);
    cases.push(await page.evaluate(pageState));
  });

  await check(`${label}: YCbCr, a table per channel, the Cr block`, async () => {
    await page.click('input[name="mode"][value="ycbcr"] + span');
    await waitUntil(page, () => window.blockdctPage.state.channels === 3);
    await page.click('input[name="channel"][value="2"] + span');
    await slideTo(page, 0.9);
    await clickBlock(page, "original", 20, 3);
    await waitUntil(page, () => window.blockdctPage.state.block.channel === 2);
    cases.push(await page.evaluate(pageState));
    await slideTo(page, 1);
    await page.click('input[name="channel"][value="0"] + span');
    await waitUntil(page, () => window.blockdctPage.state.block.channel === 0);
    cases.push(await page.evaluate(pageState));
  });

  await check(`${label}: every state equals the native build`, async () => {
    assert.strictEqual(cases.length, 4, "a state for each step");
    const answers = native(cases);
    cases.forEach((got, i) => compare(got, answers[i], label));
    console.log(`     ${cases.map((c) => `${c.mode} q=${c.quality} ${c.checksum} ${c.psnr === null ? "inf" : c.psnr.toFixed(3)} dB`).join("; ")}`);
  });

  await check(`${label}: screenshots, and nothing past the window's edge`, async () => {
    // Switching to and from a phone's viewport reloads the page: each waits for it anew.
    const resize = async (viewport) => {
      await page.setViewport(viewport);
      await waitUntil(page, () => window.blockdctPage && window.blockdctPage.state.ready);
    };
    for (const viewport of VIEWPORTS) {
      await resize(viewport);
      await page.evaluate(() => window.scrollTo(0, 0));
      await new Promise((r) => setTimeout(r, 150));
      await noOverflow(page, `${label}, ${viewport.name}`);
      await page.screenshot({ path: path.join(screenshots, `${label}-${viewport.name}.png`) });
      await page.screenshot({ path: path.join(screenshots, `${label}-${viewport.name}-full.png`), fullPage: true });
    }
    await resize(VIEWPORTS[0]);
    // The docs' picture: grey at a low quality, a block on the checkerboard's edge.
    await page.evaluate(() => {
      window.blockdctPage.setMode("grey");
      window.blockdctPage.setQuality(25);
      window.blockdctPage.selectBlock(8, 28);
      window.scrollTo(0, 0);
    });
    await page.screenshot({ path: path.join(screenshots, `${label}-teaching.png`),
                            clip: { x: 0, y: 0, width: 1366, height: 1130 } });
  });

  await check(`${label}: transparent pixels refused, then flattened with a word`, async () => {
    const file = path.join(tmp, "alpha.png");
    fs.writeFileSync(file, pngWithAlpha(24, 16));
    const before = await page.evaluate(() => window.blockdctPage.state.checksum);
    await (await page.$("#file")).uploadFile(file);
    await waitUntil(page, () => window.blockdctPage.state.error !== null);
    const refused = await page.evaluate(() => ({
      notice: document.getElementById("notice").textContent, hidden: document.getElementById("notice").hidden,
      checksum: window.blockdctPage.state.checksum, width: window.blockdctPage.state.source.width,
    }));
    assert.ok(!refused.hidden && /not loaded/.test(refused.notice), `refusal shown: ${refused.notice}`);
    assert.strictEqual(refused.checksum, before, "the picture shown stays the one before");
    await page.click('input[name="alpha"][value="flatten"]');
    await waitUntil(page, () => window.blockdctPage.state.source.width === 24);
    const flat = await page.evaluate(() => ({
      notice: document.getElementById("notice").textContent, error: window.blockdctPage.state.error,
      left: Array.from(window.blockdctPage.state.source.pixels.subarray(0, 3)),
      right: Array.from(window.blockdctPage.state.source.pixels.subarray(69, 72)),
    }));
    assert.strictEqual(flat.error, null);
    assert.ok(/Flattened over white/.test(flat.notice), `flattening shown: ${flat.notice}`);
    assert.deepStrictEqual(flat.left, [40, 200, 90], "an opaque pixel kept as it is");
    assert.deepStrictEqual(flat.right, [255, 255, 255], "a transparent pixel is white");
    await page.click('input[name="alpha"][value="refuse"]');
    await page.click("#synthetic");
    await waitUntil(page, () => window.blockdctPage.state.source.width === 320);
  });

  await check(`${label}: no error in the console`, async () => {
    assert.deepStrictEqual(problems, []);
  });
  await page.close();
}

(async () => {
  fs.mkdirSync(screenshots, { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "blockdct-page-"));
  const server = await serve(site);
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", `--user-data-dir=${path.join(tmp, "profile")}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    const { port } = server.address();
    await run(browser, `http://127.0.0.1:${port}/page/index.html`, "server", tmp);
    // From disk with the scalar module, which a browser without SIMD gets.
    await run(browser, `${url.pathToFileURL(path.join(site, "page", "index.html")).href}?kernel=scalar`, "disk", tmp);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} failed` : `all passed; screenshots in ${screenshots}`);
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
