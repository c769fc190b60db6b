// blockdct in JavaScript: the library and its C interface as WebAssembly, behind calls on
// typed arrays. A CommonJS module in node (require("blockdct")) and a classic script in a
// page, where it defines the global blockdct and loads its module and sentences from the
// folder it was loaded from (from a web server and from file:// alike).
//
// Blocks are 64 values each, block after block, element (r, c) of a block at 8r + c; images
// are interleaved samples, row after row, as a NumPy (H, W, C) array holds them. Every
// argument is checked here, before the module's memory is touched; a refusal is a
// TypeError (a wrong kind of value) or a RangeError (a wrong length, size or value) with a
// sentence of messages/.
(function (root, factory) {
  "use strict";
  if (typeof module === "object" && module.exports) {
    module.exports = factory(
      function () {
        return Promise.resolve(require("./messages.js"));
      },
      function (kernel) {
        return Promise.resolve(require("./blockdct-" + kernel + ".js"));
      }
    );
  } else {
    var script = typeof document !== "undefined" ? document.currentScript : null;
    var base = script && script.src ? script.src.replace(/[^/]*([?#].*)?$/, "") : "";
    var loadScript = function (file, global) {
      if (root[global]) return Promise.resolve(root[global]);
      return new Promise(function (resolve, reject) {
        var s = document.createElement("script");
        s.src = base + file;
        s.onload = function () {
          resolve(root[global]);
        };
        s.onerror = function () {
          reject(new Error("blockdct: cannot load " + s.src));
        };
        document.head.appendChild(s);
      });
    };
    root.blockdct = factory(
      function () {
        return loadScript("messages.js", "blockdctMessages");
      },
      function (kernel) {
        return loadScript("blockdct-" + kernel + ".js", "blockdct_" + kernel);
      }
    );
  }
})(typeof self !== "undefined" ? self : this, function (loadMessages, loadFactory) {
  "use strict";

  var ROW_MAJOR = 1;
  var KINDS = { luma: 0, chroma: 1 };
  // The largest buffer the module addresses: byte counts stay below 2^31.
  var MAX_BYTES = 2147483647;

  // A module with one function that returns a v128: valid only where SIMD is.
  var SIMD_PROBE = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03, 0x02, 0x01,
    0x00, 0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b
  ]);

  function hasSimd() {
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(SIMD_PROBE);
    } catch (e) {
      return false;
    }
  }

  // Whether x is a typed array of one of the kinds named ("Float64Array"), from this page or
  // from another realm (a frame's, say), where instanceof would say no.
  function isA(x) {
    if (!ArrayBuffer.isView(x)) return false;
    var tag = Object.prototype.toString.call(x).slice(8, -1);
    for (var i = 1; i < arguments.length; ++i) if (tag === arguments[i]) return true;
    return false;
  }

  function describe(x) {
    if (x === null || x === undefined) return String(x);
    if (typeof x === "number") return "the number " + x;
    if (typeof x === "string") return "the text " + JSON.stringify(x);
    var name = typeof x !== "object" ? typeof x : x.constructor && x.constructor.name ? x.constructor.name : "object";
    return (/^[AEIOUaeiou]/.test(name) ? "an " : "a ") + name;
  }

  function listed(values) {
    return values.map(function (v) {
      return typeof v === "number" ? String(v) : describe(v);
    }).join(", ");
  }

  // What a caller most likely meant, for the mistakes that are easy to make: a quality for a
  // table, a plain Array or another typed array for a Float64Array, a canvas ImageData for
  // its samples.
  function hint(x, wanted) {
    if (wanted === "table" && typeof x === "number") return " Pass bd.table(" + x + "), not the quality.";
    if (wanted === "Float64Array" && (Array.isArray(x) || ArrayBuffer.isView(x)))
      return " Convert it with Float64Array.from(...).";
    if (wanted === "table" && Array.isArray(x) && x.length > 0 && ArrayBuffer.isView(x[0]))
      return " Join one table for each channel into one Float64Array of 64 values each, one after another.";
    if (wanted === "table" && (Array.isArray(x) || ArrayBuffer.isView(x))) return " Convert it with Float64Array.from(...).";
    if (wanted === "pixels" && x && typeof x === "object" && "data" in x && "width" in x)
      return " For a canvas ImageData pass bd.fromImageData(imageData).pixels, with channels 3.";
    if (wanted === "pixels" && Array.isArray(x)) return " Convert it with Uint8Array.from(...).";
    return "";
  }

  function zigzagOrder() {
    var order = [];
    for (var k = 0; k < 64; ++k) order.push(k);
    // Along the anti-diagonals r + c = d, upwards (r falling) where d is even.
    order.sort(function (a, b) {
      var ra = a >> 3, rb = b >> 3, da = ra + (a & 7), db = rb + (b & 7);
      if (da !== db) return da - db;
      return da % 2 === 1 ? ra - rb : rb - ra;
    });
    return Int32Array.from(order);
  }

  // Rounds halves away from zero and limits to 0..255, NaN giving 0: Python's to_uint8.
  function toUint8(x) {
    var whole = Math.trunc(x);
    var r = Math.abs(x - whole) >= 0.5 ? whole + Math.sign(x) : whole;
    if (!(r > 0)) return 0;
    return r > 255 ? 255 : r;
  }

  function api(mod, kernel, say) {
    var c = mod;

    function refuse(Kind, name, found) {
      throw new Kind(say[name] + (found ? " " + found : ""));
    }

    function whole(x, least) {
      return typeof x === "number" && Number.isInteger(x) && x >= least;
    }

    function checkBlocks(a, types, typeName) {
      if (!isA.apply(null, [a].concat(types)))
        refuse(TypeError, typeName, "It is " + describe(a) + "." + hint(a, "Float64Array"));
      if (a.length % 64 !== 0) refuse(RangeError, "BadLength", "Its length is " + a.length + ".");
      if (a.length * 8 > MAX_BYTES) refuse(RangeError, "TooLarge", "Its length is " + a.length + ".");
    }

    function checkTableType(t) {
      if (!isA(t, "Float64Array")) refuse(TypeError, "TableType", "It is " + describe(t) + "." + hint(t, "table"));
    }

    // The first entry of tables that is not a whole number from 1 to 65535, or -1.
    function badEntry(t) {
      for (var i = 0; i < t.length; ++i) if (!(t[i] >= 1 && t[i] <= 65535 && Math.floor(t[i]) === t[i])) return i;
      return -1;
    }

    function checkTableValues(t) {
      var i = badEntry(t);
      if (i >= 0) refuse(RangeError, "TableValues", "Entry " + i + " is " + t[i] + ".");
    }

    function checkImage(pixels, width, height, channels) {
      if (!isA(pixels, "Uint8Array", "Uint8ClampedArray"))
        refuse(TypeError, "PixelsType", "It is " + describe(pixels) + "." + hint(pixels, "pixels"));
      if (!whole(width, 0) || !whole(height, 0) || !whole(channels, 1))
        refuse(RangeError, "ImageSize", "They are " + listed([width, height, channels]) + ".");
      var samples = width * height * channels;
      if (samples > MAX_BYTES) refuse(RangeError, "TooLarge", "The image holds " + samples + " samples.");
      if (pixels.length !== samples)
        refuse(RangeError, "PixelsLength", "It holds " + pixels.length + ", and " + width + " * " + height + " * " +
          channels + " is " + samples + ".");
    }

    function stackLength(width, height, channels) {
      var n = Math.ceil(height / 8) * Math.ceil(width / 8) * channels * 64;
      if (n * 2 > MAX_BYTES) refuse(RangeError, "TooLarge", "The coefficients would be " + n + " values.");
      return n;
    }

    function checkTables(tables, channels) {
      checkTableType(tables);
      if (tables.length !== 64 && tables.length !== 64 * channels)
        refuse(RangeError, "TableCount", "The tables hold " + tables.length + " values for " + channels +
          " channels: 64 or " + 64 * channels + ".");
      checkTableValues(tables);
    }

    // Memory of the module for one call, freed after it whatever happens.
    function withMemory(sizes, work) {
      var ptrs = [];
      try {
        for (var i = 0; i < sizes.length; ++i) {
          var p = c._malloc(Math.max(sizes[i], 8));
          if (!p) throw new RangeError(say.TooLarge);
          ptrs.push(p);
        }
        return work(ptrs);
      } finally {
        for (var j = 0; j < ptrs.length; ++j) c._free(ptrs[j]);
      }
    }

    function f64(ptr, n) {
      return new Float64Array(c.HEAPU8.buffer, ptr, n);
    }

    function text(ptr) {
      var heap = c.HEAPU8, end = ptr;
      while (heap[end]) ++end;
      var s = "";
      for (var i = ptr; i < end; ++i) s += String.fromCharCode(heap[i]);
      return s;
    }

    // The checks above leave the module nothing to refuse; a code here is a fault of ours.
    function ok(code) {
      if (code !== 0) throw new Error("blockdct: " + text(c._blockdct_error_message(code)));
    }

    function dct(blocks) {
      checkBlocks(blocks, ["Float64Array"], "BlocksType");
      var n = blocks.length;
      return withMemory([n * 8], function (p) {
        f64(p[0], n).set(blocks);
        ok(c._blockdct_fdct(p[0], n, p[0], n, ROW_MAJOR));
        return f64(p[0], n).slice();
      });
    }

    function channelsOption(options) {
      var ch = options && options.channels !== undefined ? options.channels : 1;
      if (!whole(ch, 1)) refuse(RangeError, "Channels", "It is " + ch + ".");
      return ch;
    }

    function idct(coef, table, options) {
      checkBlocks(coef, ["Float64Array", "Int16Array"], "CoefType");
      checkTableType(table);
      var ch = channelsOption(options);
      if (table.length !== 64 && table.length !== 64 * ch)
        refuse(RangeError, "TableLength", "Its length is " + table.length + ", with " + ch + " channels.");
      var n = coef.length, blocks = n / 64;
      if (blocks % ch !== 0) refuse(RangeError, "Channels", "It is " + ch + ", for " + blocks + " blocks.");
      return withMemory([n * 8, table.length * 8], function (p) {
        f64(p[0], n).set(coef);
        f64(p[1], table.length).set(table);
        if (table.length === 64) {
          ok(c._blockdct_idct(p[0], n, p[0], n, p[1], 64, ROW_MAJOR));
        } else {
          for (var b = 0; b < blocks; ++b) {
            var at = p[0] + b * 512;
            ok(c._blockdct_idct(at, 64, at, 64, p[1] + (b % ch) * 512, 64, ROW_MAJOR));
          }
        }
        return f64(p[0], n).slice();
      });
    }

    function quantise(y, table) {
      checkBlocks(y, ["Float64Array"], "BlocksType");
      checkTableType(table);
      if (table.length === 0 || table.length % 64 !== 0)
        refuse(RangeError, "TableLength", "Its length is " + table.length + ".");
      var ch = table.length / 64, blocks = y.length / 64;
      if (blocks % ch !== 0)
        refuse(RangeError, "TableCount", "The tables are " + ch + ", for " + blocks + " blocks.");
      for (var i = 0; i < y.length; ++i) if (!isFinite(y[i])) refuse(RangeError, "NotFinite", "y[" + i + "] is " + y[i] + ".");
      checkTableValues(table);
      var out = new Int16Array(y.length);
      for (var k = 0; k < y.length; ++k) {
        var x = y[k] / (8 * table[(((k / 64) | 0) % ch) * 64 + (k % 64)]);
        var w = Math.trunc(x);
        // x - w is exact, so halves are found without rounding error.
        var q = Math.abs(x - w) >= 0.5 ? w + Math.sign(x) : w;
        if (q < -32768 || q > 32767) refuse(RangeError, "Wide", "y[" + k + "] gives " + q + ".");
        out[k] = q;
      }
      return out;
    }

    // Runs `work` with the image and stack layouts of the row-major (H, W, C) image.
    function layouts(width, height, channels, work) {
      return withMemory([28, 24, 4], function (p) {
        ok(c._blockdct_image_layout_of(height, width, channels, ROW_MAJOR, p[0], p[2]));
        ok(c._blockdct_stack_layout_of(height, width, channels, ROW_MAJOR, p[1], p[2]));
        return work(p[0], p[1]);
      });
    }

    function encode(pixels, width, height, channels, tables) {
      checkImage(pixels, width, height, channels);
      checkTables(tables, channels);
      var samples = pixels.length, n = stackLength(width, height, channels), count = tables.length / 64;
      return withMemory([samples, n * 2, tables.length * 8], function (p) {
        c.HEAPU8.set(pixels, p[0]);
        f64(p[2], tables.length).set(tables);
        return layouts(width, height, channels, function (image, stack) {
          ok(c._blockdct_encode(p[1], n, stack, p[0], samples, image, p[2], count, ROW_MAJOR));
          return new Int16Array(c.HEAPU8.buffer, p[1], n).slice();
        });
      });
    }

    function decode(coef, width, height, channels, tables) {
      if (!whole(width, 0) || !whole(height, 0) || !whole(channels, 1))
        refuse(RangeError, "ImageSize", "They are " + listed([width, height, channels]) + ".");
      if (!isA(coef, "Int16Array", "Float64Array"))
        refuse(TypeError, "CoefType", "It is " + describe(coef) + ".");
      var samples = width * height * channels;
      if (samples > MAX_BYTES) refuse(RangeError, "TooLarge", "The image holds " + samples + " samples.");
      var n = stackLength(width, height, channels);
      if (coef.length !== n)
        refuse(RangeError, "StackLength", "They are " + coef.length + " values, for " + n + ".");
      checkTables(tables, channels);
      var wide = isA(coef, "Float64Array"), count = tables.length / 64;
      return withMemory([samples, n * (wide ? 8 : 2), tables.length * 8], function (p) {
        if (wide) f64(p[1], n).set(coef);
        else new Int16Array(c.HEAPU8.buffer, p[1], n).set(coef);
        f64(p[2], tables.length).set(tables);
        return layouts(width, height, channels, function (image, stack) {
          var decodeCall = wide ? c._blockdct_decode_f64 : c._blockdct_decode;
          ok(decodeCall(p[0], samples, image, p[1], n, stack, p[2], count, ROW_MAJOR));
          return c.HEAPU8.slice(p[0], p[0] + samples);
        });
      });
    }

    function table(quality, kind) {
      if (typeof quality !== "number") refuse(TypeError, "Quality", "It is " + describe(quality) + ".");
      if (!whole(quality, 1) || quality > 100) refuse(RangeError, "Quality", "It is " + quality + ".");
      if (kind === undefined) kind = "luma";
      if (!Object.prototype.hasOwnProperty.call(KINDS, kind)) refuse(RangeError, "Kind", "It is " + String(kind) + ".");
      return withMemory([512], function (p) {
        ok(c._blockdct_table(p[0], 64, quality, KINDS[kind], ROW_MAJOR));
        return f64(p[0], 64).slice();
      });
    }

    function checkRgb(pixels, width, height) {
      if (!whole(width, 0) || !whole(height, 0))
        refuse(RangeError, "ImageSize", "They are " + listed([width, height, 3]) + ".");
      if (!isA(pixels, "Uint8Array", "Uint8ClampedArray"))
        refuse(TypeError, "Rgb", "It is " + describe(pixels) + ".");
      if (pixels.length !== width * height * 3)
        refuse(RangeError, "Rgb", "It holds " + pixels.length + ", for " + width * height + " pixels.");
    }

    // Full-range YCbCr as JFIF defines it, in double precision: Python's rgb_to_ycbcr.
    function rgbToYcbcr(pixels, width, height) {
      checkRgb(pixels, width, height);
      var out = new Uint8Array(pixels.length);
      for (var i = 0; i < pixels.length; i += 3) {
        var r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        out[i] = toUint8(0.299 * r + 0.587 * g + 0.114 * b);
        out[i + 1] = toUint8(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
        out[i + 2] = toUint8(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
      }
      return out;
    }

    function ycbcrToRgb(pixels, width, height) {
      checkRgb(pixels, width, height);
      var out = new Uint8Array(pixels.length);
      for (var i = 0; i < pixels.length; i += 3) {
        var y = pixels[i], cb = pixels[i + 1], cr = pixels[i + 2];
        out[i] = toUint8(y + 1.402 * (cr - 128));
        out[i + 1] = toUint8(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128));
        out[i + 2] = toUint8(y + 1.772 * (cb - 128));
      }
      return out;
    }

    // RGBA to RGB. A pixel that is not opaque is refused, or with {alpha: "flatten"}
    // composited over white: each of R, G, B becomes (v a + 255 (255 - a)) / 255, rounded
    // to the nearest whole number, halves up.
    function fromImageData(imageData, options) {
      var alpha = options && options.alpha !== undefined ? options.alpha : "refuse";
      if (alpha !== "refuse" && alpha !== "flatten") refuse(RangeError, "AlphaOption", "It is " + String(alpha) + ".");
      if (!imageData || typeof imageData !== "object") refuse(TypeError, "ImageData", "It is " + describe(imageData) + ".");
      var data = imageData.data, width = imageData.width, height = imageData.height;
      if (!isA(data, "Uint8ClampedArray", "Uint8Array"))
        refuse(TypeError, "ImageData", "Its data is " + describe(data) + ".");
      if (!whole(width, 0) || !whole(height, 0) || data.length !== width * height * 4)
        refuse(RangeError, "ImageData", "Its data holds " + data.length + " values, for " + width + " by " + height + ".");
      var out = new Uint8Array(width * height * 3);
      for (var i = 0, o = 0; i < data.length; i += 4, o += 3) {
        var a = data[i + 3];
        if (a === 255) {
          out[o] = data[i];
          out[o + 1] = data[i + 1];
          out[o + 2] = data[i + 2];
        } else if (alpha === "refuse") {
          var pixel = i / 4;
          refuse(RangeError, "Alpha", "Pixel (" + (pixel % width) + ", " + Math.floor(pixel / width) +
            ") (x, y) has alpha " + a + ".");
        } else {
          for (var k = 0; k < 3; ++k) out[o + k] = Math.floor((data[i + k] * a + 255 * (255 - a) + 127) / 255);
        }
      }
      return { pixels: out, width: width, height: height };
    }

    // Grey (1 channel) is replicated into R, G and B; 3 channels are R, G, B. Opaque.
    function toImageData(pixels, width, height, channels) {
      if (channels !== 1 && channels !== 3) refuse(RangeError, "ImageSize", "channels is " + channels + ": 1 or 3 here.");
      checkImage(pixels, width, height, channels);
      var data = new Uint8ClampedArray(width * height * 4);
      for (var i = 0, o = 0; o < data.length; i += channels, o += 4) {
        data[o] = pixels[i];
        data[o + 1] = pixels[i + (channels === 3 ? 1 : 0)];
        data[o + 2] = pixels[i + (channels === 3 ? 2 : 0)];
        data[o + 3] = 255;
      }
      if (typeof ImageData === "function" && width > 0 && height > 0) return new ImageData(data, width, height);
      return { data: data, width: width, height: height };
    }

    return {
      kernel: kernel,
      version: text(c._blockdct_version()),
      dct: dct,
      idct: idct,
      quantise: quantise,
      encode: encode,
      decode: decode,
      table: table,
      zigzag: zigzagOrder,
      rgbToYcbcr: rgbToYcbcr,
      ycbcrToRgb: ycbcrToRgb,
      fromImageData: fromImageData,
      toImageData: toImageData
    };
  }

  var loaded = {};

  // Loads a module: the SIMD one where the engine has SIMD, else the scalar one;
  // {simd: true} or {simd: false} asks for one. Each is loaded once.
  function load(options) {
    var want = options && options.simd !== undefined ? options.simd : undefined;
    return loadMessages().then(function (messages) {
      var simd = hasSimd();
      if (want === true && !simd) throw new Error(messages.js.NoSimd);
      var kernel = (want === undefined ? simd : want) ? "simd" : "scalar";
      if (!loaded[kernel]) {
        loaded[kernel] = loadFactory(kernel)
          .then(function (factory) {
            return factory();
          })
          .then(function (mod) {
            return api(mod, kernel, messages.js);
          });
      }
      return loaded[kernel];
    });
  }

  return { load: load, hasSimd: hasSimd };
});
