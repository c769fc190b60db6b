"""Coefficient statistics of a dataset of images, on Dask distributed, the same on a laptop
and on a cluster.

Each task takes a batch of images, reads them (PNG files, through the pure-Python ``png``
module of Debian's python3-png) or makes them (synthetic pictures, from a seed), encodes
each at the quality Q1, and returns the batch's statistics:

- a histogram of each of the 64 frequencies' quantised coefficients, clipped to -CLIP..CLIP;
- each image's count of nonzero AC coefficients;
- for each frequency, how many coefficients change when the image is recompressed at Q2,
  decoded and encoded again in one call (``blockdct.recompress``; the dequantised values
  compared, so that Q1 = Q2 counts what recompression alone changes).

The batches' statistics are summed on the cluster, in a tree of merges, and only the sum
comes back. An image that cannot be read or encoded is recorded with its error and left
out, unless ``--bad raise`` asks for the run to stop at it; warnings raised while an image
is worked on travel back with the statistics instead of staying in the worker's log.

    python3 examples/coefficient_stats.py                            # a LocalCluster, 64 synthetic images
    python3 examples/coefficient_stats.py --scheduler tcp://10.0.0.1:8786 /shared/photos/*.png
    python3 examples/coefficient_stats.py --serial --synthetic 8      # no Dask at all

Every worker must import the same blockdct (``check_workers`` says which do not); PNG paths
must name files that the workers can read, on a filesystem they share.
"""

import argparse
import hashlib
import sys
import time
import warnings

import numpy as np

import blockdct

SYNTHETIC = "synthetic"


# ---- on the workers ----------------------------------------------------------------------

def synthetic_name(seed, size):
    """The source that stands for synthetic picture `seed`: odd sizes near size x size."""
    return f"{SYNTHETIC}:{seed}:{size - 3 * (seed % 4)}:{size + 5 * (seed % 3)}"


def make_image(name):
    """The grey uint8 picture of a synthetic source: gradients, waves and noise, from its seed."""
    _, seed, h, w = name.split(":")
    seed, h, w = int(seed), int(h), int(w)
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    wave = 70 * np.sin(x / (5 + seed % 11)) * np.cos(y / (7 + seed % 5))
    picture = 110 + 0.2 * (x + y) + wave + rng.normal(0, 6 + seed % 9, (h, w))
    return np.clip(np.round(picture), 0, 255).astype(np.uint8)


def read_png(path):
    """A PNG file as a grey uint8 image: colour through the BT.601 luma weights, alpha left
    out, other bit depths scaled to 0..255 (with a warning for 16 bits)."""
    import png

    with open(path, "rb") as file:
        width, height, rows, info = png.Reader(file=file).asDirect()
        planes, depth = info["planes"], info["bitdepth"]
        a = np.vstack([np.asarray(row, dtype=np.float64) for row in rows]).reshape(height, width, planes)
    if depth != 8:
        if depth > 8:
            warnings.warn(f"{path}: {depth}-bit samples reduced to 8 bits", stacklevel=2)
        a = a * (255 / (2**depth - 1))
    if planes >= 3:
        a = a[..., 0] * 0.299 + a[..., 1] * 0.587 + a[..., 2] * 0.114
    else:
        a = a[..., 0]
    return np.clip(np.round(a), 0, 255).astype(np.uint8)


def load(name):
    return make_image(name) if name.startswith(SYNTHETIC + ":") else read_png(name)


def empty_stats(clip):
    return {
        "images": 0,
        "blocks": 0,
        "histograms": np.zeros((64, 2 * clip + 1), dtype=np.int64),
        "changed": np.zeros(64, dtype=np.int64),
        "nonzero_ac": [],  # (name, count) of each image, in the dataset's order
        "errors": [],      # (name, type, message) of each image left out
        "warnings": [],    # (name, message) of each warning raised while an image was worked on
    }


def image_stats(img, q1, q2, clip):
    """One image's histograms, nonzero AC count and changed coefficients, as arrays."""
    c1 = blockdct.encode(img, q1)
    c2 = blockdct.recompress(c1, q1, q2, img.shape)
    flat = c1.reshape(-1, 64)
    bins = 2 * clip + 1
    where = np.clip(flat, -clip, clip).astype(np.int64) + clip + bins * np.arange(64)
    histograms = np.bincount(where.ravel(), minlength=64 * bins).reshape(64, bins)
    d1 = flat.astype(np.int64) * q1.reshape(64).astype(np.int64)
    d2 = c2.reshape(-1, 64).astype(np.int64) * q2.reshape(64).astype(np.int64)
    changed = np.count_nonzero(d1 != d2, axis=0)
    return flat.shape[0], histograms, int(np.count_nonzero(flat[:, 1:])), changed


def batch_stats(names, q1=75, q2=90, clip=20, bad="skip"):
    """The statistics of a batch of images, summed: one task's work.

    With bad="skip", an image that raises is recorded in "errors" and left out; with
    bad="raise" its error ends the task, and the run, with the error's own type and message.
    """
    t1, t2 = blockdct.table(q1), blockdct.table(q2)
    out = empty_stats(clip)
    for name in names:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            try:
                blocks, histograms, nonzero, changed = image_stats(load(name), t1, t2, clip)
            except Exception as error:
                if bad == "raise":
                    raise
                out["errors"].append((name, type(error).__name__, str(error)))
                blocks = None
        out["warnings"].extend((name, str(w.message)) for w in caught)
        if blocks is not None:
            out["images"] += 1
            out["blocks"] += blocks
            out["histograms"] += histograms
            out["changed"] += changed
            out["nonzero_ac"].append((name, nonzero))
    return out


def merge(*parts):
    """The sum of several batches' statistics, the lists kept in the order of the parts."""
    out = {key: (value.copy() if isinstance(value, np.ndarray) else value) for key, value in parts[0].items()}
    for key in ("nonzero_ac", "errors", "warnings"):
        out[key] = list(out[key])
    for part in parts[1:]:
        for key, value in part.items():
            out[key] = out[key] + value
    return out


def blockdct_version():
    """This process's blockdct version and the file it comes from, or the error of importing it."""
    try:
        import blockdct as here
    except Exception as error:
        return f"cannot import blockdct: {type(error).__name__}: {error}"
    return f"blockdct {here.__version__} from {here.__file__}"


# ---- on the client -----------------------------------------------------------------------

def batches(names, size):
    return [names[k:k + size] for k in range(0, len(names), size)]


def serial(names, q1=75, q2=90, clip=20, bad="skip", batch=16):
    """The statistics computed here, batch by batch, without Dask: what a cluster must equal."""
    return merge(*[batch_stats(b, q1, q2, clip, bad) for b in batches(names, batch)] or [empty_stats(clip)])


def _by_value():
    """Where this file is imported rather than run, the workers cannot import it: its
    functions then travel by value, as those of a script's main module do."""
    if __name__ != "__main__":
        import cloudpickle

        cloudpickle.register_pickle_by_value(sys.modules[__name__])


def check_workers(client, timeout=60):
    """Fail, rather than hang, where no worker comes or a worker's Python differs from ours.

    Waits up to `timeout` seconds for one worker; compares every worker's Python, Dask,
    NumPy and the rest with the client's (get_versions(check=True) raises on a mismatch); and
    asks each worker which blockdct it imports, raising with the workers that import none or
    another version.
    """
    _by_value()
    client.wait_for_workers(1, timeout=timeout)
    client.get_versions(check=True)
    ours = blockdct.__version__
    found = client.run(blockdct_version)
    wrong = {worker: what for worker, what in found.items() if not what.startswith(f"blockdct {ours} ")}
    if wrong:
        listed = "; ".join(f"{worker}: {what}" for worker, what in sorted(wrong.items()))
        raise RuntimeError(f"workers without blockdct {ours}: {listed}")
    return found


def run(client, names, q1=75, q2=90, clip=20, bad="skip", batch=16, fan_in=8, show_progress=True):
    """The statistics computed on the cluster behind `client`: a task per batch of images,
    then merges of `fan_in` results at a time on the workers, until one is left."""
    from distributed import progress

    _by_value()
    work = client.map(batch_stats, batches(names, batch), q1=q1, q2=q2, clip=clip, bad=bad, pure=False)
    everything = list(work)
    if not work:
        return empty_stats(clip)
    while len(work) > 1:
        work = [client.submit(merge, *work[k:k + fan_in], pure=False) for k in range(0, len(work), fan_in)]
        everything += work
    if show_progress:
        progress(everything, interval="100ms")
        print()
        # The scheduler's side of the bar stops at its next update, once it sees the bar gone;
        # a scheduler that closes before then logs the cancelled update as an error.
        time.sleep(0.3)
    return work[0].result()


def digest(stats):
    """One SHA-256 over every statistic, to compare runs at a glance."""
    h = hashlib.sha256()
    for key in ("images", "blocks"):
        h.update(str(stats[key]).encode())
    for key in ("histograms", "changed"):
        h.update(np.ascontiguousarray(stats[key], dtype="<i8").tobytes())
    for key in ("nonzero_ac", "errors", "warnings"):
        h.update(repr(stats[key]).encode())
    return h.hexdigest()


def report(stats, clip, out=sys.stdout):
    n, blocks = stats["images"], stats["blocks"]
    print(f"{n} images, {blocks} blocks; {len(stats['errors'])} left out", file=out)
    for name, kind, message in stats["errors"]:
        print(f"  left out {name}: {kind}: {message}", file=out)
    for name, message in stats["warnings"]:
        print(f"  warning for {name}: {message}", file=out)
    if n:
        counts = np.array([c for _, c in stats["nonzero_ac"]])
        print(f"nonzero AC coefficients per image: mean {counts.mean():.1f}, min {counts.min()}, "
              f"max {counts.max()}", file=out)
        zero = stats["histograms"][:, clip] / blocks
        print("share of zero coefficients by frequency (row u, column v):", file=out)
        for u in range(8):
            print("  " + " ".join(f"{z:4.2f}" for z in zero[8 * u:8 * u + 8]), file=out)
        changed = stats["changed"] / blocks
        print("share of coefficients changed by recompression, by frequency:", file=out)
        for u in range(8):
            print("  " + " ".join(f"{z:4.2f}" for z in changed[8 * u:8 * u + 8]), file=out)
    print(f"sha256 of the statistics: {digest(stats)}", file=out)


def local_cluster(workers, threads=1, host="127.0.0.1", dashboard=":8787"):
    """A LocalCluster of worker processes, on this interpreter and its environment.

    Its workers start without the nanny's MALLOC_TRIM_THRESHOLD_, which turns glibc's
    adaptive mmap threshold off and makes NumPy's large temporaries cost page faults anew
    each time: about 1.7 times the time of this job.
    """
    import dask
    from distributed import LocalCluster

    env = dict(dask.config.get("distributed.nanny.pre-spawn-environ"))
    env.pop("MALLOC_TRIM_THRESHOLD_", None)
    with dask.config.set({"distributed.nanny.pre-spawn-environ": env}):
        return LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True, host=host,
                            dashboard_address=dashboard)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("images", nargs="*", help="PNG files, which every worker can read (none: synthetic images)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running scheduler, tcp://host:port (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=2, help="the LocalCluster's worker processes (default 2)")
    parser.add_argument("--synthetic", type=int, default=64, metavar="N",
                        help="N synthetic images when no file is named (default 64)")
    parser.add_argument("--size", type=int, default=512, help="the synthetic images' side, about (default 512)")
    parser.add_argument("--q1", type=int, default=75, help="the quality the images are encoded at (default 75)")
    parser.add_argument("--q2", type=int, default=90, help="the quality they are recompressed at (default 90)")
    parser.add_argument("--clip", type=int, default=20, help="histograms run over -CLIP..CLIP (default 20)")
    parser.add_argument("--batch", type=int, default=16, help="images per task (default 16)")
    parser.add_argument("--bad", choices=("skip", "raise"), default="skip",
                        help="an image that fails: left out and listed (skip, the default), or the run's end (raise)")
    parser.add_argument("--serial", action="store_true", help="compute here, without Dask")
    args = parser.parse_args(argv)
    names = args.images or [synthetic_name(seed, args.size) for seed in range(args.synthetic)]
    options = dict(q1=args.q1, q2=args.q2, clip=args.clip, bad=args.bad, batch=args.batch)
    if args.serial:
        stats = serial(names, **options)
    else:
        from contextlib import nullcontext

        from distributed import Client

        # The client closes first, then the LocalCluster, if there is one.
        with (nullcontext(args.scheduler) if args.scheduler else local_cluster(args.workers)) as cluster:
            with Client(cluster) as client:
                check_workers(client)
                stats = run(client, names, **options)
    report(stats, args.clip)
    return 0


# The guard that LocalCluster needs: its worker processes start by importing this module
# again, and must not start clusters of their own.
if __name__ == "__main__":
    sys.exit(main())
