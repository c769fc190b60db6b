"""Speed of the Python package: dct and idct on a C-contiguous (262144, 8, 8) float64 stack
(a 4096 x 4096 image) against NumPy's copy of the same array, in one run, and the same
calls on 1, 2 and 4 threads over four quarter-stacks that stay in cache; then a codec's
round trip of a 2048 x 2048 uint8 image, composed of the calls and fused (encode, decode),
beside dct(out=) and idct(out=) on as many blocks; a 4096 x 4096 x 3 image against its
three planes, workers= against one thread, and blockdct.dask on a LocalCluster against one
in-memory call. Each target ratio is printed beside its target.
Run with the interpreter the package is installed for:
build/python/venv/bin/python bench/python_bench.py"""

import os
import sys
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


def verdict(name, ratio, target, at_most):
    met = ratio <= target if at_most else ratio >= target
    print(f"ratio {name}: {ratio:.2f} (target {'<=' if at_most else '>='} {target}: {'met' if met else 'missed'})")


def interleaved(fn_calls, repeats=5):
    """The fastest of `repeats` runs of each call, the calls taking turns: {name: seconds}."""
    seconds = {name: float("inf") for name in fn_calls}
    for _ in range(repeats):
        for name, call in fn_calls.items():
            start = time.perf_counter()
            call()
            seconds[name] = min(seconds[name], time.perf_counter() - start)
    return seconds


def colour_and_workers():
    side = 4096
    y, x = np.mgrid[0:side, 0:side]
    noise = np.random.default_rng(5).integers(0, 40, (side, side, 3))
    base = 120 + 90 * np.sin(x / 37) * np.cos(y / 23)
    img = np.clip(base[:, :, None] + 20 * np.arange(3) + noise, 0, 255).astype(np.uint8)
    planes = [np.ascontiguousarray(img[:, :, k]) for k in range(3)]
    q = blockdct.table(75)
    stack = np.random.default_rng(6).integers(-128, 128, (BLOCKS, 8, 8)).astype(np.float64)
    out = np.empty_like(stack)

    def colour(workers=None):
        c = blockdct.encode(img, q, workers=workers)
        blockdct.decode(c, q, img.shape, workers=workers)

    def three():
        for p in planes:
            blockdct.decode(blockdct.encode(p, q), q, p.shape)

    s = interleaved({
        "colour": colour, "three planes": three, "colour, workers=8": lambda: colour(8),
        "dct(out=)": lambda: blockdct.dct(stack, out=out),
        "dct(out=), workers=4": lambda: blockdct.dct(stack, out=out, workers=4),
    }, repeats=7)
    print(f"\nA {side} x {side} x 3 uint8 image, encode + decode (table(75)), fastest of 7, interleaved")
    for name, sec in s.items():
        print(f"{name:<22} {sec * 1e3:8.1f} ms")
    verdict("colour / three planes", s["colour"] / s["three planes"], 1.1, True)
    verdict("colour workers=1 / workers=8", s["colour"] / s["colour, workers=8"], 3.5, False)
    verdict(f"dct(out=) on {BLOCKS} blocks, workers=1 / workers=4", s["dct(out=)"] / s["dct(out=), workers=4"],
            1.8, False)


def dask_tile(i, j, chunk):
    """Chunk (i, j) of the Dask benchmark's image."""
    return np.random.default_rng((7, i, j)).integers(0, 256, (chunk, chunk), dtype=np.uint8)


def dask_workers():
    try:
        import contextlib
        import dask
        import dask.array as da
        import blockdct.dask
        from distributed import Client, LocalCluster, wait
    except ImportError as error:
        print(f"\nblockdct.dask: skipped ({error})")
        return
    side, chunk = 16384, 2048
    tiles = side // chunk
    img = np.block([[dask_tile(i, j, chunk) for j in range(tiles)] for i in range(tiles)])
    q = blockdct.table(75)

    def in_memory():
        blockdct.decode(blockdct.encode(img, q), q, img.shape)

    env = dict(dask.config.get("distributed.nanny.pre-spawn-environ"))
    env.pop("MALLOC_TRIM_THRESHOLD_", None)
    calls = {"in memory": in_memory}
    with contextlib.ExitStack() as stack:
        stack.enter_context(dask.config.set({"distributed.nanny.pre-spawn-environ": env}))
        for workers in (1, 4):
            cluster = stack.enter_context(LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                                       dashboard_address=None))
            client = stack.enter_context(Client(cluster, set_as_default=False))
            # The image's chunks made on the workers, as a dataset loaded there would be.
            x = client.persist(da.map_blocks(lambda block_id: dask_tile(*block_id, chunk), dtype=np.uint8,
                                             chunks=((chunk,) * tiles,) * 2))
            with client.as_current():
                wait(x)

            def job(client=client, x=x):
                out = client.persist(blockdct.dask.decode(blockdct.dask.encode(x, q), q, img.shape))
                with client.as_current():
                    wait(out)
                # The same keys would be found in memory by the next run: drop them first.
                client.cancel(out)

            calls[f"{workers} worker{'s' if workers > 1 else ''}"] = job
        load = os.getloadavg()
        seconds = interleaved(calls)
    alone = seconds.pop("in memory")
    print(f"\nblockdct.dask encode + decode of a {side}^2 uint8 image in {chunk}^2 chunks already on the workers,"
          f" against one in-memory call ({alone * 1e3:.0f} ms), fastest of 5, interleaved;"
          f" load average {load[0]:.1f}")
    for (name, sec), target in zip(seconds.items(), (0.7, 2.0)):
        print(f"{name}: {sec * 1e3:.0f} ms")
        verdict(f"dask throughput, {name} / in memory", alone / sec, target, False)


if __name__ == "__main__":
    parts = sys.argv[1:] or ["one_run", "threads", "round_trip", "colour_and_workers", "dask_workers"]
    for part in parts:
        globals()[part]()
