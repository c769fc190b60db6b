"""Speed of the Python package: dct and idct on a C-contiguous (262144, 8, 8) float64 stack
(a 4096 x 4096 image) against NumPy's copy of the same array, in one run, and the same
calls on 1, 2 and 4 threads over four quarter-stacks that stay in cache; then a codec's
round trip of a 2048 x 2048 uint8 image, composed of the calls and fused (encode, decode),
beside dct(out=) and idct(out=) on as many blocks.
Run with the interpreter the package is installed for:
build/python/venv/bin/python bench/python_bench.py"""

import os
import threading
import time

import numpy as np

import blockdct

BLOCKS = 262144
REPEATS = 7


def best(call, repeats=REPEATS):
    """The fastest of several runs, in nanoseconds per block."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times) / BLOCKS * 1e9


def one_run():
    rng = np.random.default_rng(1)
    a = rng.integers(-128, 128, (BLOCKS, 8, 8)).astype(np.float64)
    q = blockdct.table(75)
    c = blockdct.quantise(blockdct.dct(a), q)
    out = np.empty_like(a)
    figures = {
        "np.copy(a)": lambda: np.copy(a),
        "dct(a)": lambda: blockdct.dct(a),
        "idct(c, q)": lambda: blockdct.idct(c, q),
        "np.copyto(out, a)": lambda: np.copyto(out, a),
        "dct(a, out=out)": lambda: blockdct.dct(a, out=out),
        "idct(c, q, out=out)": lambda: blockdct.idct(c, q, out=out),
    }
    # Interleaved, so that each figure sees the machine as the others do.
    results = {name: float("inf") for name in figures}
    for _ in range(3):
        for name, call in figures.items():
            results[name] = min(results[name], best(call, 3))
    print(f"Python {blockdct.__version__}: ns per 8x8 block, C-contiguous ({BLOCKS}, 8, 8) float64, fastest of 9")
    print(f"{'call':<22} {'ns/block':>9} {'vs copy':>8}")
    for name, ns in results.items():
        floor = results["np.copyto(out, a)"] if "out" in name else results["np.copy(a)"]
        print(f"{name:<22} {ns:9.1f} {ns / floor:8.2f}")
    for name, floor in [("dct(a)", "np.copy(a)"), ("idct(c, q)", "np.copy(a)")]:
        ratio = results[name] / results[floor]
        print(f"ratio {name} / {floor}: {ratio:.2f} (target <= 1.5: {'met' if ratio <= 1.5 else 'missed'})")


def threads():
    quarter = 2048  # blocks: 1 MiB in and 1 MiB out, 8 MiB in all, in the shared cache
    rounds = 100
    rng = np.random.default_rng(2)
    stacks = [rng.integers(-128, 128, (quarter, 8, 8)).astype(np.float64) for _ in range(4)]
    outs = [np.empty_like(s) for s in stacks]
    q = blockdct.table(75)
    coefs = [blockdct.quantise(blockdct.dct(s), q) for s in stacks]
    calls = {
        "dct": lambda k: blockdct.dct(stacks[k], out=outs[k]),
        "idct": lambda k: blockdct.idct(coefs[k], q, out=outs[k]),
    }

    def timed(call, workers):
        """Seconds for the four quarters, `rounds` times each, shared among `workers` threads."""
        share = [list(range(w, 4, workers)) for w in range(workers)]
        barrier = threading.Barrier(workers + 1)

        def work(mine):
            barrier.wait()
            for _ in range(rounds):
                for k in mine:
                    call(k)
            barrier.wait()

        pool = [threading.Thread(target=work, args=(share[w],)) for w in range(workers)]
        for t in pool:
            t.start()
        barrier.wait()
        start = time.perf_counter()
        barrier.wait()
        elapsed = time.perf_counter() - start
        for t in pool:
            t.join()
        return elapsed

    print(f"\nThreads: four quarter-stacks of {quarter} blocks, {rounds} rounds; {os.cpu_count()} cores")
    print(f"{'call':<6} {'threads':>7} {'ns/block':>9} {'speed-up':>9}")
    for name, call in calls.items():
        single = None
        for workers in (1, 2, 4):
            seconds = min(timed(call, workers) for _ in range(5))
            ns = seconds / (4 * rounds * quarter) * 1e9
            single = single or seconds
            print(f"{name:<6} {workers:7d} {ns:9.1f} {single / seconds:9.2f}")
        speedup = single / seconds
        print(f"{name}: 4 threads / 1 thread {speedup:.2f} (target >= 2.5: {'met' if speedup >= 2.5 else 'missed'})")


def round_trip():
    side = 2048
    y, x = np.mgrid[0:side, 0:side]
    noise = np.random.default_rng(3).integers(0, 40, (side, side))
    img = np.clip(120 + 90 * np.sin(x / 37) * np.cos(y / 23) + noise, 0, 255).astype(np.uint8)
    q = blockdct.table(75)

    def composed():
        c = blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q)
        return blockdct.image(blockdct.idct(c, q), img.shape).astype(np.uint8)

    def fused():
        return blockdct.decode(blockdct.encode(img, q), q, img.shape)

    # The transforms alone on as many blocks, into arrays made once: the floor of the
    # fused round trip.
    rng = np.random.default_rng(4)
    stack = rng.integers(-128, 128, (side * side // 64, 8, 8)).astype(np.float64)
    coef = blockdct.quantise(blockdct.dct(stack), q)
    out = np.empty_like(stack)

    def transforms():
        blockdct.dct(stack, out=out)
        blockdct.idct(coef, q, out=out)

    assert np.array_equal(composed(), fused())
    chains = {"composed": composed, "fused": fused, "dct+idct": transforms}
    seconds = {name: float("inf") for name in chains}
    for _ in range(3):
        for name, call in chains.items():
            for _ in range(3):
                start = time.perf_counter()
                call()
                seconds[name] = min(seconds[name], time.perf_counter() - start)
    megapixels = side * side / 1e6
    print(f"\nRound trip of a {side} x {side} uint8 image (table(75)), fastest of 9")
    print(f"{'chain':<9} {'ms':>8} {'ms/MP':>7}")
    for name, s in seconds.items():
        print(f"{name:<9} {s * 1e3:8.1f} {s * 1e3 / megapixels:7.2f}")
    print(f"ratio composed / fused: {seconds['composed'] / seconds['fused']:.2f}")
    ratio = seconds["fused"] / seconds["dct+idct"]
    print(f"ratio fused / (dct(out=) + idct(out=)) on {side * side // 64} blocks: {ratio:.2f} "
          f"(target <= 0.9: {'met' if ratio <= 0.9 else 'missed'})")


if __name__ == "__main__":
    one_run()
    threads()
    round_trip()
