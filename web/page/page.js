// The teaching page: a picture through blockdct's codec at the chosen quality, the error it
// leaves, and one block's numbers from samples to decoded values. A classic script, so that
// the page works from disk as well as from a server. window.blockdctPage holds its state.
(function () {
  "use strict";

  const SYNTHETIC_WIDTH = 320;
  const SYNTHETIC_HEIGHT = 212; // not a multiple of 8: the last block row repeats the picture's last row
  const MAX_SIDE = 1600; // larger pictures are scaled down, and the notice says so

  const $ = (id) => document.getElementById(id);
  const page = {
    state: {
      ready: false,
      kernel: null,
      source: null, // {label, width, height, pixels: Uint8Array w*h*3 RGB}
      mode: "grey",
      quality: 50,
      channel: 0,
      channels: 1,
      psnr: null,
      sse: null,
      zeros: null,
      coefficientCount: null,
      zeroShare: null,
      checksum: null, // FNV-1a (32 bits) of the reconstruction's bytes, as hex
      reference: null, // what the reconstruction is compared with: the grey plane or the RGB picture
      reconstruction: null, // Uint8Array, grey or RGB
      coefficients: null, // Int16Array, (rows, cols, channels, 8, 8) in C order
      block: null, // the chosen block's numbers
      error: null, // the last refusal shown, or null
    },
  };
  window.blockdctPage = page;

  let bd = null;
  let planes = null; // the encoded picture: grey plane (1 channel) or YCbCr (3), interleaved
  let tables = null;
  let lastFile = null;
  let pending = false;

  // ---- small helpers -------------------------------------------------------------------

  function fnv1a(bytes) {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) {
      h ^= bytes[i];
      h = Math.imul(h, 0x01000193) >>> 0;
    }
    return h.toString(16).padStart(8, "0");
  }

  function greyOf(rgb) {
    const ycc = bd.rgbToYcbcr(rgb, page.state.source.width, page.state.source.height);
    const grey = new Uint8Array(ycc.length / 3);
    for (let i = 0; i < grey.length; i++) grey[i] = ycc[3 * i];
    return grey;
  }

  function showNotice(text, kind) {
    const n = $("notice");
    n.textContent = text || "";
    n.hidden = !text;
    n.className = "notice" + (kind ? " " + kind : "");
  }

  function format(v) {
    return Object.is(v, -0) ? "0" : String(v);
  }

  // ---- the built-in picture --------------------------------------------------------------

  function drawSynthetic(w, h) {
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const g = canvas.getContext("2d");
    g.fillStyle = "#ffffff";
    g.fillRect(0, 0, w, h);

    // A grey ramp across the top, and a ramp of hues below it.
    const ramp = g.createLinearGradient(0, 0, w, 0);
    ramp.addColorStop(0, "#000000");
    ramp.addColorStop(1, "#ffffff");
    g.fillStyle = ramp;
    g.fillRect(0, 0, w, 28);
    const hues = g.createLinearGradient(0, 0, w, 0);
    ["#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff", "#ff0000"].forEach((c, i, a) =>
      hues.addColorStop(i / (a.length - 1), c));
    g.fillStyle = hues;
    g.fillRect(0, 28, w, 24);

    // A sky over a field, soft gradients for the DC terms to carry.
    const sky = g.createLinearGradient(0, 52, 0, 150);
    sky.addColorStop(0, "#2b6cb0");
    sky.addColorStop(1, "#bee3f8");
    g.fillStyle = sky;
    g.fillRect(0, 52, 196, 98);
    const sun = g.createRadialGradient(150, 82, 2, 150, 82, 26);
    sun.addColorStop(0, "#fffbea");
    sun.addColorStop(0.6, "#f6c343");
    sun.addColorStop(1, "rgba(246,195,67,0)");
    g.fillStyle = sun;
    g.fillRect(118, 52, 64, 60);
    g.fillStyle = "#2f855a";
    g.beginPath();
    g.moveTo(0, 150);
    g.quadraticCurveTo(60, 112, 120, 134);
    g.quadraticCurveTo(160, 148, 196, 124);
    g.lineTo(196, 150);
    g.closePath();
    g.fill();

    // Sharp edges: a checkerboard of shrinking squares and fine stripes, where the high
    // frequencies live.
    let x = 200;
    for (const size of [12, 8, 4, 2]) {
      for (let yy = 52; yy < 100; yy += size) {
        for (let xx = x; xx < x + 28; xx += size) {
          g.fillStyle = ((xx - x) / size + (yy - 52) / size) % 2 === 0 ? "#111111" : "#eeeeee";
          g.fillRect(xx, yy, size, size);
        }
      }
      x += 30;
    }
    for (let i = 0; i < 60; i++) {
      g.fillStyle = i % 2 ? "#ffffff" : "#333333";
      g.fillRect(200 + 2 * i, 102, 2, 22);
    }
    g.strokeStyle = "#000000";
    g.lineWidth = 1.5;
    g.beginPath();
    for (let i = 0; i < 6; i++) {
      g.moveTo(200 + 20 * i, 148);
      g.lineTo(214 + 20 * i, 128);
    }
    g.stroke();

    // Colour patches: saturated primaries, a skin tone, pastels.
    const patches = ["#e53e3e", "#38a169", "#3182ce", "#ecc94b", "#d53f8c", "#00b5d8", "#e0ac8a", "#805ad5",
                     "#f7fafc", "#1a202c"];
    patches.forEach((c, i) => {
      g.fillStyle = c;
      g.fillRect(4 + 31 * i, 156, 28, 20);
    });

    // Text, the hardest test of all.
    g.fillStyle = "#1a202c";
    g.font = "bold 22px sans-serif";
    g.textBaseline = "alphabetic";
    g.fillText("8\u00d78 blocks", 6, 202);
    g.fillStyle = "#c53030";
    g.font = "italic 15px serif";
    g.fillText("DCT \u2192 IDCT", 196, 200);
    return g.getImageData(0, 0, w, h);
  }

  // ---- pictures in -----------------------------------------------------------------------

  function alphaChoice() {
    return document.querySelector('input[name="alpha"]:checked').value;
  }

  function usePicture(imageData, label) {
    let partial = 0;
    for (let i = 3; i < imageData.data.length; i += 4) if (imageData.data[i] < 255) partial++;
    const choice = alphaChoice();
    let picture;
    try {
      picture = bd.fromImageData(imageData, { alpha: choice });
    } catch (e) {
      page.state.error = e.message;
      showNotice(partial > 0
        ? `${label} was not loaded: ${partial} of its ${imageData.width * imageData.height} pixels are ` +
          "transparent or partly so. Choose \u201cflatten over white\u201d to composite it over white, " +
          "or pick another picture."
        : `${label} was not loaded: ${e.message}`, "refused");
      return false;
    }
    page.state.error = null;
    page.state.source = { label, width: picture.width, height: picture.height, pixels: picture.pixels };
    if (partial > 0) {
      showNotice(`Flattened over white: ${partial} of ${label}'s pixels were transparent or partly so, and ` +
                 "the picture shown is the one composited over white.", "changed");
    } else {
      showNotice("");
    }
    setupCanvases();
    recompute();
    // The chosen block stays where it was, within the new picture.
    selectBlock(page.state.block ? page.state.block.row : 0, page.state.block ? page.state.block.col : 0);
    return true;
  }

  function loadSynthetic() {
    lastFile = null;
    usePicture(drawSynthetic(SYNTHETIC_WIDTH, SYNTHETIC_HEIGHT), "The built-in picture");
  }

  async function loadFile(file) {
    if (!file) return;
    lastFile = file;
    let bitmap;
    try {
      // No colour-space conversion, so that the samples are the file's own.
      bitmap = await createImageBitmap(file, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    } catch (e) {
      showNotice(`${file.name} could not be read as a picture by this browser.`, "refused");
      return;
    }
    let w = bitmap.width;
    let h = bitmap.height;
    const scale = Math.min(1, MAX_SIDE / Math.max(w, h));
    w = Math.max(1, Math.round(w * scale));
    h = Math.max(1, Math.round(h * scale));
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const g = canvas.getContext("2d", { colorSpace: "srgb" });
    g.imageSmoothingQuality = "high";
    g.drawImage(bitmap, 0, 0, w, h);
    const loaded = usePicture(g.getImageData(0, 0, w, h), file.name);
    if (loaded && scale < 1) {
      const note = `${file.name} is ${bitmap.width}\u00d7${bitmap.height}: shown scaled down to ${w}\u00d7${h}, ` +
                   "so that the codec keeps up with the slider.";
      showNotice($("notice").hidden ? note : `${$("notice").textContent} ${note}`, "changed");
    }
  }

  // ---- the codec -------------------------------------------------------------------------

  function recompute() {
    const s = page.state;
    if (!s.source) return;
    const { width: w, height: h, pixels } = s.source;
    const q = s.quality;
    if (s.mode === "grey") {
      s.channels = 1;
      planes = greyOf(pixels);
      tables = bd.table(q, "luma");
      s.coefficients = bd.encode(planes, w, h, 1, tables);
      s.reconstruction = bd.decode(s.coefficients, w, h, 1, tables);
      s.reference = planes;
    } else {
      s.channels = 3;
      planes = bd.rgbToYcbcr(pixels, w, h);
      const luma = bd.table(q, "luma");
      const chroma = bd.table(q, "chroma");
      tables = new Float64Array(192);
      tables.set(luma, 0);
      tables.set(chroma, 64);
      tables.set(chroma, 128);
      s.coefficients = bd.encode(planes, w, h, 3, tables);
      s.reconstruction = bd.ycbcrToRgb(bd.decode(s.coefficients, w, h, 3, tables), w, h);
      s.reference = pixels;
    }
    let sse = 0;
    for (let i = 0; i < s.reference.length; i++) {
      const d = s.reconstruction[i] - s.reference[i];
      sse += d * d;
    }
    s.sse = sse;
    s.psnr = sse === 0 ? Infinity : 10 * Math.log10((255 * 255) / (sse / s.reference.length));
    let zeros = 0;
    for (let i = 0; i < s.coefficients.length; i++) if (s.coefficients[i] === 0) zeros++;
    s.zeros = zeros;
    s.coefficientCount = s.coefficients.length;
    s.zeroShare = zeros / s.coefficients.length;
    s.checksum = fnv1a(s.reconstruction);
    drawPictures();
    showFigures();
    if (s.block) selectBlock(s.block.row, s.block.col);
  }

  function schedule() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      recompute();
    });
  }

  // ---- drawing ---------------------------------------------------------------------------

  function setupCanvases() {
    const { width: w, height: h } = page.state.source;
    for (const id of ["original", "reconstruction", "error"]) {
      const c = $(id);
      c.width = w;
      c.height = h;
      c.style.aspectRatio = `${w} / ${h}`;
      const frame = c.parentElement;
      frame.style.setProperty("--bw", `${(800 / w)}%`);
      frame.style.setProperty("--bh", `${(800 / h)}%`);
      frame.style.aspectRatio = `${w} / ${h}`;
    }
    $("original-detail").textContent = `${w}\u00d7${h}`;
  }

  function put(id, pixels, channels) {
    const { width: w, height: h } = page.state.source;
    const img = bd.toImageData(pixels, w, h, channels);
    const c = $(id);
    const data = new ImageData(img.data, w, h);
    c.getContext("2d").putImageData(data, 0, 0);
    return data;
  }

  let replayTimer = null;

  function drawPictures() {
    const s = page.state;
    if (replayTimer) {
      cancelAnimationFrame(replayTimer);
      replayTimer = null;
    }
    put("original", s.mode === "grey" ? s.reference : s.source.pixels, s.mode === "grey" ? 1 : 3);
    put("reconstruction", s.reconstruction, s.channels);
    const gain = Number($("gain").value);
    const err = new Uint8Array(s.reference.length);
    for (let i = 0; i < err.length; i++) {
      const v = 128 + gain * (s.reconstruction[i] - s.reference[i]);
      err[i] = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    put("error", err, s.channels);
    const full = Math.ceil(127 / gain);
    $("error-scale").textContent = `Reconstruction \u2212 original, \u00d7${gain}, around mid-grey (no error). ` +
      `Lighter: too bright, darker: too dark; white and black are \u00b1${full} levels or more.` +
      (s.mode === "ycbcr" ? " Each of R, G and B on its own." : "");
  }

  function replay() {
    const s = page.state;
    if (!s.source) return;
    const { width: w, height: h } = s.source;
    const c = $("reconstruction");
    const g = c.getContext("2d");
    const img = bd.toImageData(s.reconstruction, w, h, s.channels);
    const data = new ImageData(img.data, w, h);
    const rows = Math.ceil(h / 8);
    const cols = Math.ceil(w / 8);
    const total = rows * cols;
    const perFrame = Math.max(1, Math.ceil(total / 90)); // about a second and a half
    g.fillStyle = "#d9dde3";
    g.fillRect(0, 0, w, h);
    let k = 0;
    const step = () => {
      for (let n = 0; n < perFrame && k < total; n++, k++) {
        const i = Math.floor(k / cols);
        const j = k % cols;
        g.putImageData(data, 0, 0, 8 * j, 8 * i, 8, 8);
      }
      replayTimer = k < total ? requestAnimationFrame(step) : null;
    };
    if (replayTimer) cancelAnimationFrame(replayTimer);
    replayTimer = requestAnimationFrame(step);
  }

  function showFigures() {
    const s = page.state;
    $("psnr").textContent = s.psnr === Infinity ? "\u221e dB" : `${s.psnr.toFixed(2)} dB`;
    $("zeros").textContent = `${(100 * s.zeroShare).toFixed(1)}%`;
    const rows = Math.ceil(s.source.height / 8);
    const cols = Math.ceil(s.source.width / 8);
    $("nblocks").textContent = `${rows}\u00d7${cols}` + (s.channels > 1 ? "\u00d73" : "");
    $("quality-value").textContent = String(s.quality);
    $("reconstruction-detail").textContent = `q = ${s.quality}`;
    $("error-detail").textContent = `\u00d7${$("gain").value}`;
  }

  // ---- one block -------------------------------------------------------------------------

  function selectBlock(row, col, channel) {
    const s = page.state;
    if (!s.source) return;
    const { width: w, height: h } = s.source;
    const rows = Math.ceil(h / 8);
    const cols = Math.ceil(w / 8);
    row = Math.min(rows - 1, Math.max(0, row | 0));
    col = Math.min(cols - 1, Math.max(0, col | 0));
    if (channel !== undefined) s.channel = channel;
    const k = s.mode === "grey" ? 0 : s.channel;
    const ch = s.channels;

    // The samples as the codec takes them: the last row and column repeated past the edge.
    const samples = new Float64Array(64);
    for (let r = 0; r < 8; r++) {
      for (let c = 0; c < 8; c++) {
        const y = Math.min(h - 1, 8 * row + r);
        const x = Math.min(w - 1, 8 * col + c);
        samples[8 * r + c] = planes[(y * w + x) * ch + k];
      }
    }
    const shifted = samples.map((v) => v - 128);
    const coefficients = bd.dct(shifted);
    const table = tables.slice(64 * (tables.length === 64 ? 0 : k), 64 * (tables.length === 64 ? 0 : k) + 64);
    const quantised = bd.quantise(coefficients, table);
    const decoded = bd.idct(quantised, table);
    const at = ((row * cols + col) * ch + k) * 64;
    const encoded = s.coefficients.subarray(at, at + 64);
    s.block = {
      row,
      col,
      channel: k,
      samples: Array.from(samples),
      coefficients: Array.from(coefficients),
      table: Array.from(table),
      quantised: Array.from(quantised),
      decoded: Array.from(decoded),
      zigzag: Array.from(bd.zigzag(), (i) => quantised[i]),
      // The block through dct and quantise equals the whole picture's encode: one codec.
      matchesEncode: quantised.every((v, i) => v === encoded[i]),
    };
    showBlock();
    markBlock();
  }

  function markBlock() {
    const s = page.state;
    const { width: w, height: h } = s.source;
    for (const frame of document.querySelectorAll(".canvas-frame")) {
      let mark = frame.querySelector(".mark");
      if (!mark) {
        mark = document.createElement("div");
        mark.className = "mark";
        frame.appendChild(mark);
      }
      const bw = Math.min(8, w - 8 * s.block.col);
      const bh = Math.min(8, h - 8 * s.block.row);
      mark.style.left = `${(100 * 8 * s.block.col) / w}%`;
      mark.style.top = `${(100 * 8 * s.block.row) / h}%`;
      mark.style.width = `${(100 * bw) / w}%`;
      mark.style.height = `${(100 * bh) / h}%`;
    }
  }

  const CHANNEL_NAMES = ["Y", "Cb", "Cr"];

  function fillGrid(id, values, paint) {
    const t = $(id);
    t.textContent = "";
    const body = document.createElement("tbody");
    for (let r = 0; r < 8; r++) {
      const tr = document.createElement("tr");
      for (let c = 0; c < 8; c++) {
        const td = document.createElement("td");
        const i = 8 * r + c;
        td.dataset.index = String(i);
        td.textContent = format(values[i]);
        paint(td, values[i], i);
        tr.appendChild(td);
      }
      body.appendChild(tr);
    }
    t.appendChild(body);
  }

  const paintSample = (td, v) => {
    td.style.background = `rgb(${v},${v},${v})`;
    td.style.color = v < 118 ? "#ffffff" : "#111111";
  };
  const LOG_TOP = Math.log1p(1024);
  const paintSigned = (strength) => (td, v) => {
    if (v === 0) {
      td.classList.add("zero");
      return;
    }
    const a = Math.min(1, Math.log1p(Math.abs(v)) / (LOG_TOP / strength));
    td.style.background = v > 0 ? `rgba(214, 96, 77, ${0.12 + 0.7 * a})` : `rgba(67, 147, 195, ${0.12 + 0.7 * a})`;
    if (a > 0.75) td.style.color = "#ffffff";
  };
  const paintTable = (td, v) => {
    td.style.background = `rgba(214, 158, 46, ${0.08 + 0.6 * Math.min(1, v / 120)})`;
  };

  function showBlock() {
    const s = page.state;
    const b = s.block;
    const { width: w, height: h } = s.source;
    const kind = s.mode === "grey" ? "grey" : CHANNEL_NAMES[b.channel];
    $("block-title").textContent = `Block row ${b.row}, column ${b.col}` + (s.mode === "grey" ? " (grey)" : `, ${kind}`);
    const y0 = 8 * b.row;
    const x0 = 8 * b.col;
    let where = `Pixels ${x0}..${Math.min(w, x0 + 8) - 1} across, ${y0}..${Math.min(h, y0 + 8) - 1} down.`;
    if (x0 + 8 > w || y0 + 8 > h) {
      where += " The block runs past the picture's edge: its last column and row are repeated to fill it, as the codec does.";
    }
    const nonzero = b.quantised.filter((v) => v !== 0).length;
    $("block-summary").textContent = `${where} ${nonzero} of its 64 quantised coefficients are not zero.`;
    $("table-caption").textContent = s.mode === "grey" || b.channel === 0
      ? `the luma table at quality ${s.quality}` : `the chroma table at quality ${s.quality}`;
    fillGrid("grid-samples", b.samples, paintSample);
    fillGrid("grid-coefficients", b.coefficients, paintSigned(1));
    fillGrid("grid-table", b.table, paintTable);
    fillGrid("grid-quantised", b.quantised, paintSigned(4));
    fillGrid("grid-decoded", b.decoded, paintSample);
    const order = bd.zigzag();
    const rank = new Array(64);
    order.forEach((index, k) => { rank[index] = k; });
    fillGrid("grid-zigzag", rank, (td, k, i) => {
      td.style.background = `hsl(${210 - 2.6 * k}, 60%, ${92 - 0.35 * k}%)`;
      if (b.quantised[i] !== 0) td.classList.add("kept");
    });

    let last = -1;
    b.zigzag.forEach((v, k) => { if (v !== 0) last = k; });
    const list = $("zigzag");
    list.textContent = "";
    b.zigzag.forEach((v, k) => {
      const li = document.createElement("li");
      li.dataset.index = String(order[k]);
      li.innerHTML = `<span class="k">${k}</span><span class="v">${format(v)}</span>`;
      if (k > last) li.classList.add("tail");
      else if (v !== 0) li.classList.add(v > 0 ? "pos" : "neg");
      list.appendChild(li);
    });
    $("zigzag-summary").textContent = last < 0
      ? "Every coefficient is zero: the block is one flat value, 128, after decoding."
      : `The scan runs from the DC term to the highest frequency; after position ${last} the remaining ` +
        `${63 - last} are zero, which a codec sends as one end-of-block mark.`;
  }

  function hover(index) {
    for (const el of document.querySelectorAll(".hot")) el.classList.remove("hot");
    const b = page.state.block;
    if (index === null || !b) {
      $("hover-detail").textContent = "Point at a cell to follow it through every grid.";
      return;
    }
    for (const el of document.querySelectorAll(`.inspector [data-index="${index}"]`)) el.classList.add("hot");
    const r = index >> 3;
    const c = index & 7;
    const k = Array.from(bd.zigzag()).indexOf(index);
    $("hover-detail").textContent = `Row ${r}, column ${c} (vertical frequency ${r}, horizontal ${c}), ` +
      `zig-zag position ${k}: sample ${b.samples[index]}, coefficient ${b.coefficients[index]}, ` +
      `table ${b.table[index]}, quantised ${b.quantised[index]}, decoded ${b.decoded[index]}.`;
  }

  // ---- wiring ----------------------------------------------------------------------------

  function blockAt(canvas, event) {
    const box = canvas.getBoundingClientRect();
    const { width: w, height: h } = page.state.source;
    const x = Math.floor(((event.clientX - box.left) / box.width) * w);
    const y = Math.floor(((event.clientY - box.top) / box.height) * h);
    return [Math.floor(y / 8), Math.floor(x / 8)];
  }

  function wire() {
    const quality = $("quality");
    quality.addEventListener("input", () => {
      page.state.quality = Number(quality.value);
      $("quality-value").textContent = quality.value;
      schedule();
    });
    for (const radio of document.querySelectorAll('input[name="mode"]')) {
      radio.addEventListener("change", () => setMode(radio.value));
    }
    for (const radio of document.querySelectorAll('input[name="channel"]')) {
      radio.addEventListener("change", () => {
        page.state.channel = Number(radio.value);
        if (page.state.block) selectBlock(page.state.block.row, page.state.block.col);
      });
    }
    for (const radio of document.querySelectorAll('input[name="alpha"]')) {
      radio.addEventListener("change", () => { if (lastFile) loadFile(lastFile); });
    }
    $("synthetic").addEventListener("click", loadSynthetic);
    $("file").addEventListener("change", (e) => loadFile(e.target.files[0]));
    $("replay").addEventListener("click", replay);
    $("gain").addEventListener("change", () => { drawPictures(); showFigures(); });
    $("grid").addEventListener("change", (e) => $("pictures").classList.toggle("show-grid", e.target.checked));

    const pictures = $("pictures");
    pictures.addEventListener("dragover", (e) => {
      e.preventDefault();
      pictures.classList.add("dragging");
    });
    pictures.addEventListener("dragleave", () => pictures.classList.remove("dragging"));
    pictures.addEventListener("drop", (e) => {
      e.preventDefault();
      pictures.classList.remove("dragging");
      if (e.dataTransfer.files.length) loadFile(e.dataTransfer.files[0]);
    });

    for (const id of ["original", "reconstruction", "error"]) {
      const canvas = $(id);
      canvas.tabIndex = 0;
      canvas.setAttribute("role", "img");
      canvas.setAttribute("aria-label", `${id}: click a block to inspect it; the arrow keys move the choice`);
      canvas.addEventListener("click", (e) => {
        if (!page.state.source) return;
        const [row, col] = blockAt(canvas, e);
        selectBlock(row, col);
      });
      canvas.addEventListener("keydown", (e) => {
        const b = page.state.block;
        if (!b) return;
        const move = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] }[e.key];
        if (!move) return;
        e.preventDefault();
        selectBlock(b.row + move[0], b.col + move[1]);
      });
    }

    const inspector = $("inspector");
    inspector.addEventListener("mouseover", (e) => {
      const cell = e.target.closest("[data-index]");
      hover(cell ? Number(cell.dataset.index) : null);
    });
    inspector.addEventListener("mouseleave", () => hover(null));
  }

  function setMode(mode) {
    page.state.mode = mode;
    document.body.classList.toggle("grey-mode", mode === "grey");
    for (const radio of document.querySelectorAll('input[name="channel"]')) radio.disabled = mode === "grey";
    for (const radio of document.querySelectorAll('input[name="mode"]')) radio.checked = radio.value === mode;
    recompute();
  }

  function setQuality(q) {
    $("quality").value = String(q);
    page.state.quality = Number($("quality").value);
    recompute();
  }

  page.setQuality = setQuality;
  page.setMode = setMode;
  page.selectBlock = selectBlock;
  page.loadSynthetic = loadSynthetic;

  page.ready = (async () => {
    wire();
    document.body.classList.add("grey-mode");
    for (const radio of document.querySelectorAll('input[name="channel"]')) radio.disabled = true;
    try {
      // ?kernel=scalar or ?kernel=simd asks for one module; otherwise the loader chooses.
      const kernel = new URLSearchParams(location.search).get("kernel");
      bd = await blockdct.load(kernel === "simd" || kernel === "scalar" ? { simd: kernel === "simd" } : undefined);
    } catch (e) {
      $("kernel").textContent = `The WebAssembly module did not load: ${e.message}`;
      throw e;
    }
    page.state.kernel = bd.kernel;
    $("kernel").textContent = `Running blockdct's ${bd.kernel} WebAssembly module.`;
    page.state.quality = Number($("quality").value);
    page.state.mode = document.querySelector('input[name="mode"]:checked').value;
    setMode(page.state.mode);
    loadSynthetic();
    selectBlock(10, 12);
    page.state.ready = true;
  })();
})();
