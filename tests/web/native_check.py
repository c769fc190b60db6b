"""The native build's answers for the teaching page's browser test.

Reads a JSON list of cases on stdin, each the page's picture (RGB bytes in base64, row-major,
interleaved), its mode ("grey" or "ycbcr"), quality and chosen block, and writes for each
what the Python package computes on the same picture: the reconstruction's bytes and their
FNV-1a checksum, the squared error and PSNR, the zero count, and the block's samples,
coefficients, table, quantised and decoded values. Run with make python's interpreter.
"""

import base64
import json
import math
import sys

import numpy as np

import blockdct


def fnv1a(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return f"{h:08x}"


def answer(case):
    w, h = case["width"], case["height"]
    rgb = np.frombuffer(base64.b64decode(case["pixels"]), dtype=np.uint8).reshape(h, w, 3)
    q = case["quality"]
    if case["mode"] == "grey":
        plane = blockdct.rgb_to_ycbcr(rgb)[..., 0].copy()
        table = blockdct.table(q, "luma")
        coef = blockdct.encode(plane, table)
        recon = blockdct.decode(coef, table, plane.shape)
        reference = plane
        row, col = case["block"]["row"], case["block"]["col"]
        samples = blockdct.blocks(plane)[row, col]
        block, block_table = coef[row, col], table
    else:
        plane = blockdct.rgb_to_ycbcr(rgb)
        tables = np.stack([blockdct.table(q, "luma"), blockdct.table(q, "chroma"), blockdct.table(q, "chroma")])
        coef = blockdct.encode(plane, tables)
        recon = blockdct.ycbcr_to_rgb(blockdct.decode(coef, tables, plane.shape))
        reference = rgb
        row, col, k = case["block"]["row"], case["block"]["col"], case["block"]["channel"]
        samples = blockdct.blocks(plane)[row, col, k]
        block, block_table = coef[row, col, k], tables[k]
    err = recon.astype(np.int64) - reference.astype(np.int64)
    sse = int(np.sum(err * err))
    return {
        "reconstruction": base64.b64encode(recon.tobytes()).decode("ascii"),
        "checksum": fnv1a(recon.tobytes()),
        "sse": sse,
        "psnr": None if sse == 0 else 10 * math.log10(255 * 255 / (sse / reference.size)),
        "zeros": int(np.count_nonzero(coef == 0)),
        "coefficientCount": int(coef.size),
        "block": {
            "samples": samples.ravel().tolist(),
            "coefficients": blockdct.dct(samples - 128).ravel().tolist(),
            "table": block_table.ravel().tolist(),
            "quantised": block.ravel().astype(int).tolist(),
            "decoded": blockdct.idct(block, block_table).ravel().tolist(),
            "zigzag": block.ravel()[blockdct.zigzag()].astype(int).tolist(),
        },
    }


if __name__ == "__main__":
    json.dump([answer(case) for case in json.load(sys.stdin)], sys.stdout)
