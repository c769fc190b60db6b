"""Every entry point on many threads at once: each call gives one thread's result, and the
extension touches no Python object while the interpreter's lock is released, so that no
reference count is lost or gained (a race on a count raises or lowers it for good).
make test also runs this file under ThreadSanitizer."""

import gc
import sys
import threading

import numpy as np

import blockdct

THREADS = 8
ROUNDS = 300


def _own(a):
    """A copy of a whose dtype is an object of its own, equal to a's (native, aligned), which
    nothing else in the process holds: its reference count changes only by the calls."""
    return np.ascontiguousarray(a).astype(a.dtype.newbyteorder("="))


def _calls():
    """({what: call}, {input: its dtype object}): each path of each entry point."""
    rng = np.random.default_rng(29)
    img = _own(rng.integers(0, 256, (19, 21, 3), dtype=np.uint8))
    q = _own(blockdct.table(60))
    tables = _own(np.stack([blockdct.table(k) for k in (30, 60, 90)]))
    c = _own(blockdct.encode(img, tables))
    c64, c32, c8 = _own(c.astype(np.float64)), _own(c.astype(np.int32)), _own(c.astype(np.uint8))
    one, ones = _own(np.zeros((1, 1, 8, 8), np.int16)), _own(np.ones((8, 8)))
    y = _own(rng.integers(-2000, 2000, (4, 3, 8, 8)).astype(np.float64))
    y16 = _own(y.astype(np.int16))
    calls = {
        "encode": lambda: blockdct.encode(img, q),
        "encode, a table per channel": lambda: blockdct.encode(img, tables),
        # int16 and float64 are read where they lie, int32 gathered a chunk at a time.
        "decode of int16": lambda: blockdct.decode(c, tables, img.shape),
        "decode of float64": lambda: blockdct.decode(c64, q, img.shape),
        "decode of int32": lambda: blockdct.decode(c32, q, img.shape),
        "decode of one block": lambda: blockdct.decode(one, ones, (8, 8)),
        "dct of float64": lambda: blockdct.dct(y),
        "dct of int16, reversed": lambda: blockdct.dct(y16[::-1]),
        "idct": lambda: blockdct.idct(c, q),
        "idct, a table per channel": lambda: blockdct.idct(c8[:, ::-1], tables),
        "quantise": lambda: blockdct.quantise(y, tables),
    }
    inputs = {"img": img, "q": q, "tables": tables, "c": c, "c64": c64, "c32": c32, "c8": c8, "one": one,
              "ones": ones, "y": y, "y16": y16}
    return calls, {name: a.dtype for name, a in inputs.items()}


def _run_and_check(threads, dtypes, before, failures):
    """Runs the threads to their end, then checks that no call's result differed and that
    the reference count of no input's dtype moved from `before`."""
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    del threads
    gc.collect()
    after = {name: sys.getrefcount(d) for name, d in dtypes.items()}
    assert not failures, f"results that differ from one thread's: {sorted(set(failures))}"
    changed = {name: (before[name], after[name]) for name in dtypes if after[name] != before[name]}
    assert not changed, f"reference counts of the inputs' dtypes, before and after the threads: {changed}"


def test_many_threads_give_one_threads_results_and_keep_every_reference_count():
    calls, dtypes = _calls()
    alone = {what: call() for what, call in calls.items()}
    failures = []

    def work(seed, rounds=ROUNDS):
        order = list(calls)
        np.random.default_rng(seed).shuffle(order)
        for _ in range(rounds):
            for what in order:
                try:
                    got = calls[what]()
                except Exception as error:  # reported below, with the call
                    failures.append(f"{what}: {error!r}")
                    return
                if got.dtype != alone[what].dtype or not np.array_equal(got, alone[what]):
                    failures.append(what)

    # Once on this thread first, so that whatever NumPy keeps of a first call is kept.
    work(0, rounds=1)
    gc.collect()
    before = {name: sys.getrefcount(d) for name, d in dtypes.items()}
    _run_and_check([threading.Thread(target=work, args=(k,)) for k in range(THREADS)], dtypes, before, failures)


def test_calls_split_over_threads_on_many_threads_give_one_threads_results():
    """workers= within calls made on several threads at once: each call's own threads
    touch no Python object either, and every result is one thread's."""
    rng = np.random.default_rng(31)
    img = _own(rng.integers(0, 256, (176, 256, 3), dtype=np.uint8))  # two threads' worth of block rows
    q = _own(blockdct.table(60))
    c = _own(blockdct.encode(img, q))
    c32 = _own(c.astype(np.int32))
    y = _own(rng.integers(-2000, 2000, (2048, 8, 8)).astype(np.float64))
    calls = {
        "encode": lambda: blockdct.encode(img, q, workers=4),
        "decode of int16": lambda: blockdct.decode(c, q, img.shape, workers=4),
        "decode of int32": lambda: blockdct.decode(c32, q, img.shape, workers=4),
        "dct": lambda: blockdct.dct(y, workers=4),
        "dct, gathered": lambda: blockdct.dct(y[::-1], workers=4),
        "idct": lambda: blockdct.idct(y, q, workers=-1),
    }
    alone = {
        "encode": blockdct.encode(img, q), "decode of int16": blockdct.decode(c, q, img.shape),
        "decode of int32": blockdct.decode(c, q, img.shape), "dct": blockdct.dct(y), "dct, gathered": blockdct.dct(y[::-1]),
        "idct": blockdct.idct(y, q),
    }
    dtypes = {"img": img.dtype, "q": q.dtype, "c": c.dtype, "c32": c32.dtype, "y": y.dtype}
    failures = []

    def work():
        for _ in range(3):
            for what, call in calls.items():
                try:
                    got = call()
                except Exception as error:  # reported below, with the call
                    failures.append(f"{what}: {error!r}")
                    return
                if not np.array_equal(got, alone[what]):
                    failures.append(what)

    work()
    gc.collect()
    before = {name: sys.getrefcount(d) for name, d in dtypes.items()}
    _run_and_check([threading.Thread(target=work) for _ in range(4)], dtypes, before, failures)
