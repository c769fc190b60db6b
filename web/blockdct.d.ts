// blockdct: the library as WebAssembly, behind calls on typed arrays. Blocks are 64 values
// each, block after block, element (r, c) of a block at 8r + c; images are interleaved
// samples, row after row (a NumPy (H, W, C) array's order). Every call checks its
// arguments before the module's memory is touched: a TypeError for a wrong kind of value, a
// RangeError for a wrong length, size or value.

export interface LoadOptions {
  /** true for the SIMD module (an Error where the engine has no WebAssembly SIMD), false for
   * the scalar one; by default the SIMD one where WebAssembly.validate accepts SIMD. */
  simd?: boolean;
}

export interface ChannelOptions {
  /** Blocks of this many channels in turn, with one table of 64 values for them all or one
   * for each channel: block b takes table b % channels. */
  channels?: number;
}

export interface ImageDataLike {
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

export interface FromImageDataOptions {
  /** "refuse" (the default) throws a RangeError for any pixel with alpha below 255;
   * "flatten" composites such pixels over white. */
  alpha?: "refuse" | "flatten";
}

export interface RgbImage {
  /** width * height * 3 samples, R, G, B for each pixel. */
  pixels: Uint8Array;
  width: number;
  height: number;
}

export interface Blockdct {
  /** The module loaded: "simd" or "scalar". Both give the same bits. */
  readonly kernel: "simd" | "scalar";
  /** The library's version, "MAJOR.MINOR.PATCH". */
  readonly version: string;
  /** Forward 2-D DCT of every block: 8 times the orthonormal DCT-II of the truncated values. */
  dct(blocks: Float64Array): Float64Array;
  /** Dequantising inverse 2-D DCT: coefficient times table entry, transformed back, plus 128,
   * limited to 0..255. */
  idct(coef: Float64Array | Int16Array, table: Float64Array, options?: ChannelOptions): Float64Array;
  /** round(y / (8 q)), halves away from zero; 64 * C table values give block b table b % C. */
  quantise(y: Float64Array, table: Float64Array): Int16Array;
  /** The image's (ceil(H/8), ceil(W/8), C, 8, 8) coefficient stack, in C order. */
  encode(pixels: Uint8Array | Uint8ClampedArray, width: number, height: number, channels: number,
         tables: Float64Array): Int16Array;
  /** The width * height * channels image of a coefficient stack. */
  decode(coef: Int16Array | Float64Array, width: number, height: number, channels: number,
         tables: Float64Array): Uint8Array;
  /** The example table of kind "luma" (the default) or "chroma" at quality 1..100. */
  table(quality: number, kind?: "luma" | "chroma"): Float64Array;
  /** zigzag()[k] is the index 8r + c of the k-th coefficient in zig-zag order. */
  zigzag(): Int32Array;
  /** Full-range YCbCr (JFIF) of width * height RGB pixels, and back. */
  rgbToYcbcr(pixels: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array;
  ycbcrToRgb(pixels: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array;
  /** A canvas's RGBA as RGB. */
  fromImageData(imageData: ImageDataLike, options?: FromImageDataOptions): RgbImage;
  /** RGBA for a canvas, opaque, grey (1 channel) replicated into R, G and B, or RGB (3). */
  toImageData(pixels: Uint8Array | Uint8ClampedArray, width: number, height: number,
              channels: 1 | 3): ImageDataLike;
}

/** Loads a module, once for each kind. */
export function load(options?: LoadOptions): Promise<Blockdct>;
/** Whether this engine has WebAssembly SIMD. */
export function hasSimd(): boolean;
