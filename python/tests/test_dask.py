"""blockdct on Dask distributed: blockdct.dask against one in-memory call, its refusals, the
dataset job of examples/ against its serial result, errors that reach the client, and the
cluster recipe of docs/dask.md run as it stands. Everything runs on 127.0.0.1."""

import ast
import glob
import importlib.util
import os
import pathlib
import re
import shlex
import signal
import socket
import subprocess
import sys

import numpy as np
import pytest

distributed = pytest.importorskip(
    "distributed", reason="Debian's python3-distributed is not installed (tools/install-deps.sh python installs it)")
import dask  # noqa: E402
import dask.array as da  # noqa: E402

import blockdct  # noqa: E402
import blockdct.dask as bdask  # noqa: E402

# Debian's Tornado 6.2 deprecates what Distributed 2022.12 calls as a LocalCluster starts.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "coefficient_stats.py"
TIMEOUT = 120  # seconds for anything to start, answer or stop; far beyond what it takes


def load_example():
    found = importlib.util.spec_from_file_location("coefficient_stats", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    sys.modules[found.name] = module
    found.loader.exec_module(module)
    return module


job = load_example()


@pytest.fixture(scope="module")
def client():
    """A LocalCluster of 2 worker processes on 127.0.0.1, as the example starts it."""
    cluster = job.local_cluster(2, dashboard=None)
    try:
        with distributed.Client(cluster, timeout=TIMEOUT) as c:
            c.wait_for_workers(2, timeout=TIMEOUT)
            yield c
    finally:
        cluster.close(timeout=TIMEOUT)


def picture(shape, seed):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:shape[0], 0:shape[1]]
    smooth = 128 + 80 * np.sin(x / 5) * np.cos(y / 7)
    if len(shape) == 3:
        smooth = smooth[..., None] + 30 * np.arange(shape[2])
    return np.clip(smooth + rng.normal(0, 20, shape), 0, 255).astype(np.uint8)


def the_same(got, expected):
    return got.shape == expected.shape and got.dtype == expected.dtype and np.array_equal(got, expected)


def declared_right(x):
    """Every chunk the workers compute has the shape that x.chunks declares."""
    keys = list(np.ndindex(x.numblocks))
    for key, part in zip(keys, dask.compute(*[x.blocks[key] for key in keys])):
        want = tuple(x.chunks[axis][k] for axis, k in enumerate(key))
        assert part.shape == want, f"chunk {key} is {part.shape}, declared {want}"


def test_dask_is_loaded_by_blockdct_dask_alone():
    code = "import sys, blockdct; assert 'dask' not in sys.modules; import blockdct.dask; assert 'dask' in sys.modules"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=TIMEOUT)
    assert done.returncode == 0, done.stderr


def test_workers_run_the_clients_interpreter_and_package(client):
    here = (sys.executable, blockdct.__file__)
    found = client.run(lambda: (__import__("sys").executable, __import__("blockdct").__file__))
    assert len(found) == 2 and all(v == here for v in found.values()), found
    assert all(v.startswith(f"blockdct {blockdct.__version__} ") for v in job.check_workers(client).values())


# (image shape, image chunks, block-grid chunks for decode): odd sizes, ragged last chunks,
# chunks of one block, a split channel axis, an image in one chunk, an empty image.
CODEC_CASES = [
    ((45, 70), (16, 32), (2, 3)),
    ((21, 30), (8, 8), (3, 4)),
    ((61, 33, 3), (24, -1, 2), (5, 2)),
    ((200, 131), (64, 48), (7, 4)),
    ((8, 8), (-1, -1), (1, 1)),
    ((1, 1), (8, 8), (1, 1)),
    ((13, 21, 2), (8, 16, 1), (1, 1)),
    ((0, 5), (8, 8), (1, 1)),
]


@pytest.mark.parametrize("shape, chunks, grid", CODEC_CASES)
def test_encode_and_decode_equal_one_in_memory_call(client, shape, chunks, grid):
    img = picture(shape, sum(shape))
    q = blockdct.table(75)
    c = bdask.encode(da.from_array(img, chunks=chunks), q)
    want = blockdct.encode(img, q)
    assert c.shape == want.shape and c.dtype == want.dtype
    assert the_same(c.compute(), want), f"{shape} in chunks {chunks}"
    declared_right(c)
    expected = blockdct.decode(want, q, shape)
    tail = want.ndim - 2
    # The blocks as encode gives them, in one chunk of their tail axes, with the tail split
    # everywhere (the channels in one chunk each), and with one axis of a block split alone.
    split = [grid + (-1,) * tail, grid + (1,) * (tail - 2) + (4, 4), grid + (-1,) * (tail - 1) + (2,)]
    for blocks in [c] + [da.from_array(want, chunks=chunks) for chunks in split]:
        out = bdask.decode(blocks, q, shape)
        assert the_same(out.compute(), expected), f"{shape} from blocks in chunks {blocks.chunks}"
        declared_right(out)


@pytest.mark.parametrize("shape, chunks", [((45, 70), (16, 32)), ((45, 70, 3), (16, 24, 3))])
def test_encode_and_decode_take_one_task_per_chunk(shape, chunks):
    # A task more per chunk (map_blocks' block_info) costs a round trip to the scheduler
    # before each decode, and keeps Dask from fusing each decode with its encode.
    img = da.from_array(picture(shape, 5), chunks=chunks)
    c = bdask.encode(img, blockdct.table(75))
    out = bdask.decode(c, blockdct.table(75), shape)
    tasks = {layer: len(graph) for layer, graph in out.__dask_graph__().layers.items()}
    assert tasks[out.name] == tasks[c.name] == img.npartitions and len(tasks) == 3, tasks


def test_a_table_per_channel_passes_through(client):
    img = picture((37, 50, 3), 3)
    q = np.stack([blockdct.table(75), blockdct.table(60, "chroma"), blockdct.table(60, "chroma")])
    try:
        want = blockdct.encode(img, q)
    except ValueError:
        pytest.skip("this blockdct.encode takes no table per channel")
    c = bdask.encode(da.from_array(img, chunks=(16, 24, 1)), q)
    assert the_same(c.compute(), want)
    assert the_same(bdask.decode(c, q, img.shape).compute(), blockdct.decode(want, q, img.shape))
    # Blocks whose channels are split: merged, so that each chunk meets its tables.
    split = da.from_array(want, chunks=(2, 3, 1, 8, 8))
    assert the_same(bdask.decode(split, q, img.shape).compute(), blockdct.decode(want, q, img.shape))


def doc_block(kind, name):
    text = (ROOT / "docs" / "dask.md").read_text()
    found = re.findall(r"<!-- dask " + name + r"[^\n]*\n```" + kind + r"\n(.*?)```", text, re.S)
    assert len(found) == 1, f"docs/dask.md marks its {name} once"
    return found[0]


def test_the_pages_array_example(client, tmp_path, monkeypatch):
    scan = picture((4100, 4103), 7)
    np.save(tmp_path / "scan.npy", scan)
    monkeypatch.chdir(tmp_path)
    space = {}
    exec(doc_block("python", "array example"), space)
    q = blockdct.table(75)
    assert the_same(space["out"], blockdct.decode(blockdct.encode(scan, q), q, scan.shape))


def test_dct_and_idct_equal_one_in_memory_call(client):
    s = np.random.default_rng(5).normal(0, 300, (5, 7, 8, 8))
    q = blockdct.table(50)
    for chunks in [(2, 3, 8, 8), (1, -1, 4, 2), (-1, -1, -1, -1), (2, 2, 8, 4), (3, 1, 1, 8)]:
        a = da.from_array(s, chunks=chunks)
        assert the_same(bdask.dct(a).compute(), blockdct.dct(s)), chunks
        assert the_same(bdask.idct(a, q).compute(), blockdct.idct(s, q)), chunks
    # A table for each entry of axis -3, that axis split into chunks or not.
    tables = np.stack([blockdct.table(50), blockdct.table(90), np.ones((8, 8)),
                       blockdct.table(20), blockdct.table(75), blockdct.table(5), 7 * np.ones((8, 8))])
    for chunks in [(2, 3, 8, 8), (1, -1, 4, 2), (5, 7, 8, 8)]:
        a = da.from_array(s, chunks=chunks)
        assert the_same(bdask.idct(a, tables).compute(), blockdct.idct(s, tables)), chunks
    with pytest.raises(ValueError, match="one for each of"):
        bdask.idct(da.from_array(s[:, :3]), tables)


# Chunkings whose interior chunks are not whole blocks: refused, naming a rechunk that mends
# them, each side the nearest multiple of 8 to its largest chunk, and at least 8.
BAD_CHUNKINGS = [
    ((100, 100), (50, 48), "Chunk 0 along the rows has 50", {0: 48, 1: 48}),
    ((100, 100), (48, 50), "Chunk 0 along the columns has 50", {0: 48, 1: 48}),
    ((100, 100), ((40, 44, 16), 100), "Chunk 1 along the rows has 44", {0: 48, 1: 96}),
    ((100, 90, 3), (16, (12, 78), 3), "Chunk 0 along the columns has 12", {0: 16, 1: 80}),
    ((130, 70), (60, 70), "Chunk 0 along the rows has 60", {0: 64, 1: 72}),
    ((20, 20), (3, 20), "Chunk 0 along the rows has 3", {0: 8, 1: 16}),
]


@pytest.mark.parametrize("shape, chunks, where, want", BAD_CHUNKINGS)
def test_chunks_that_split_blocks_are_refused_with_their_fix(client, shape, chunks, where, want):
    img = picture(shape, 1)
    d = da.from_array(img, chunks=chunks)
    with pytest.raises(ValueError) as caught:
        bdask.encode(d, blockdct.table(75))
    message = str(caught.value)
    assert message.startswith(bdask.BAD_CHUNKS) and where in message, message
    fix = ast.literal_eval(re.search(r"img\.rechunk\((\{.*?\})\)", message).group(1))
    assert fix == want, message
    mended = bdask.encode(d.rechunk(fix), blockdct.table(75))
    assert the_same(mended.compute(), blockdct.encode(img, blockdct.table(75))), fix


# The in-memory calls' sentences as users read them, not taken from the package.
NOT_UINT8 = "Image must be of dtype uint8: convert it with blockdct.to_uint8(255 * img)"
BAD_IMAGE = "Image must be an (H, W) or (H, W, C) array."
TABLES_SHAPE = "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel;"
TABLE_VALUES = "Quantisation table entries must be whole numbers from 1 to 65535."
BAD_STACK = "Coefficients must be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8),"
BAD_SHAPE = "Image shape must be (H, W) or (H, W, C), in whole numbers."
UNKNOWN_CHUNKS = "Chunk sizes must be known: call compute_chunk_sizes() on the array first."


def test_refusals_come_at_once_with_the_in_memory_sentences():
    q = blockdct.table(75)
    image = da.zeros((16, 16), dtype=np.uint8, chunks=8)
    blocks = da.zeros((2, 2, 8, 8), dtype=np.int16, chunks=1)
    unknown = da.zeros((16, 16), dtype=np.uint8, chunks=8)[da.ones(16, dtype=bool, chunks=8)]
    unknown_blocks = blocks[da.ones(2, dtype=bool, chunks=1)]
    cases = [
        (lambda: bdask.encode(image.astype(np.float64), q), TypeError, NOT_UINT8),
        (lambda: bdask.encode(da.zeros((2, 8, 8, 1), dtype=np.uint8), q), ValueError, BAD_IMAGE),
        (lambda: bdask.encode(image, np.ones((4, 4))), ValueError, TABLES_SHAPE),
        (lambda: bdask.encode(unknown, q), ValueError, UNKNOWN_CHUNKS),
        (lambda: bdask.decode(unknown_blocks, q, (16, 16)), ValueError, UNKNOWN_CHUNKS),
        (lambda: bdask.encode(np.zeros((16, 16), np.uint8), q), TypeError, "blockdct.dask.encode takes a Dask array"),
        (lambda: bdask.decode(blocks, q, (17, 16)), ValueError, BAD_STACK),
        (lambda: bdask.decode(blocks, q, (16.0, 16)), ValueError, BAD_SHAPE),
        (lambda: bdask.decode(blocks, np.zeros((8, 8)), (17, 16)), ValueError, TABLE_VALUES),  # first, as there
        (lambda: bdask.dct(da.zeros((3, 8, 7), chunks=1)), ValueError, "Input argument must be an 8 by 8 array."),
        (lambda: bdask.dct(da.zeros((3, 8, 8), dtype=complex)), TypeError, "Input argument must be a real, full numeric array."),
        (lambda: bdask.idct(da.zeros((3, 7, 8)), q), ValueError, "Input argument must be 8 by 8 array."),
        (lambda: bdask.idct(da.zeros((3, 8, 8)), np.ones(64)), ValueError, TABLES_SHAPE),
    ]
    for k, (call, kind, sentence) in enumerate(cases):
        with pytest.raises(kind) as caught:
            call()
        assert str(caught.value).startswith(sentence), f"case {k}: {caught.value}"


def test_a_workers_error_reaches_the_client_with_its_type_and_message(client):
    q = blockdct.table(75)
    cases = [
        (blockdct.encode, (np.zeros((8, 8)), q), TypeError, NOT_UINT8),
        (blockdct.decode, (np.zeros((1, 1, 8, 8)), q, (9, 8)), ValueError, BAD_STACK),
        (blockdct.table, (0,), ValueError, None),
    ]
    for k, (function, args, kind, sentence) in enumerate(cases):
        try:
            function(*args)
        except Exception as error:
            here = error
        with pytest.raises(kind) as caught:
            client.submit(function, *args, pure=False).result(timeout=TIMEOUT)
        assert type(caught.value) is type(here) and str(caught.value) == str(here), f"case {k}"
        assert sentence is None or str(caught.value).startswith(sentence), f"case {k}"


def write_png(path, a, bitdepth=8):
    png = pytest.importorskip("png", reason="Debian's python3-png is not installed")
    h, w = a.shape[:2]
    planes = 1 if a.ndim == 2 else a.shape[2]
    with open(path, "wb") as file:
        png.Writer(w, h, greyscale=planes == 1, bitdepth=bitdepth).write(file, a.reshape(h, w * planes).tolist())


@pytest.fixture(scope="module")
def photos(tmp_path_factory):
    """A few small PNGs: grey, colour, 16-bit colour (reduced, with a warning), and a broken one."""
    folder = tmp_path_factory.mktemp("photos")
    write_png(folder / "a_grey.png", picture((37, 50), 1))
    write_png(folder / "b_colour.png", picture((24, 17, 3), 2))
    write_png(folder / "c_deep.png", picture((19, 30, 3), 3).astype(np.uint16) * 257, bitdepth=16)
    (folder / "d_broken.png").write_bytes(b"\x89PNG\r\n\x1a\n not a picture")
    return sorted(str(p) for p in folder.iterdir())


def same_stats(got, want):
    for key in want:
        if isinstance(want[key], np.ndarray):
            assert np.array_equal(got[key], want[key]), key
        else:
            assert got[key] == want[key], key
    return job.digest(got) == job.digest(want)


def test_the_job_on_a_cluster_equals_its_serial_result(client, photos):
    names = [job.synthetic_name(seed, 40) for seed in range(5)] + photos
    options = dict(q1=70, q2=85, clip=12, batch=3)
    want = job.serial(names, **options)
    assert want["images"] == len(names) - 1 and [e[:2] for e in want["errors"]] == [(photos[-1], "FormatError")]
    assert [name for name, _ in want["warnings"]] == [photos[2]], want["warnings"]
    assert same_stats(job.run(client, names, fan_in=2, **options), want)
    assert same_stats(job.run(client, names, fan_in=8, show_progress=False, **options), want)


def test_the_job_asked_to_raise_stops_at_a_bad_image_with_its_error(client, photos):
    missing = photos[0] + ".gone"
    with pytest.raises(FileNotFoundError, match=re.escape(missing)):
        job.run(client, [job.synthetic_name(1, 16), missing], bad="raise", batch=1, show_progress=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def recipe():
    """The commands of docs/dask.md's recipe, one per line."""
    return [line for line in doc_block("sh", "recipe").splitlines() if line.strip()]


def wheel():
    """The wheel that make python built: make test-python runs the suite from build/python."""
    found = sorted(glob.glob("dist/blockdct-*.whl")) or sorted(glob.glob(f"{ROOT}/build/python/dist/blockdct-*.whl"))
    return found[-1] if found else None


class Started:
    """Processes started here, each in a session of its own, stopped (and then killed) by their id."""

    def __init__(self, folder):
        self.folder, self.running = folder, []

    def start(self, argv, name, env=None):
        log = open(self.folder / f"{name}.log", "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, cwd=ROOT, env=env,
                                   start_new_session=True)
        self.running.append((process, log))
        return process

    def stop(self):
        for process, log in reversed(self.running):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=30)
            log.close()

    def logs(self):
        return "\n".join(f"--- {p.name}\n{p.read_text()[-3000:]}" for p in sorted(self.folder.glob("*.log")))


def test_the_recipes_first_line_installs_as_root_and_through_sudo_otherwise(tmp_path):
    """The packages' line, run with apt-get, sudo and id stood in for: as root it calls
    apt-get itself (a root machine may have no sudo), as another user through sudo."""
    line = recipe()[0]
    stand_ins = {"apt-get": 'echo "apt-get $*"', "sudo": 'printf "sudo "; exec "$@"', "id": 'echo "$USER_ID"'}
    for name, body in stand_ins.items():
        (tmp_path / name).write_text(f"#!/bin/sh\n{body}\n")
        (tmp_path / name).chmod(0o755)
    install = "apt-get install --no-install-recommends python3-distributed python3-png python3-venv"
    for uid, want in [("0", install), ("1000", "sudo " + install)]:
        env = dict(os.environ, PATH=f"{tmp_path}:{os.environ['PATH']}", USER_ID=uid)
        done = subprocess.run(["bash", "-c", line], capture_output=True, text=True, env=env, timeout=TIMEOUT)
        assert (done.returncode, done.stdout.strip()) == (0, want), f"uid {uid}: {done.stdout}{done.stderr}"


def test_the_recipes_commands_run_the_job_and_refuse_a_worker_without_blockdct(tmp_path, photos):
    commands = recipe()
    assert " apt-get install --no-install-recommends " in commands[0], commands[0]
    port = free_port()
    environment = tmp_path / "blockdct-env"
    built = wheel()

    python = str(environment / "bin" / "python") if built else sys.executable

    def argv(line):
        line = line.replace("~/blockdct-env/bin/python", python).replace("~/blockdct-env", str(environment))
        line = line.replace("10.0.0.1:8786", f"127.0.0.1:{port}")
        line = line.replace("--host 10.0.0.1 --port 8786", f"--host 127.0.0.1 --port {port} --dashboard-address :0")
        line = line.replace("/shared/photos/*.png", os.path.dirname(photos[0]) + "/*.png")
        if built:
            line = line.replace("dist/blockdct-*.whl", built)
        words = []
        for word in shlex.split(line):
            words += sorted(glob.glob(word)) if "*" in word else [word]
        return words

    def start(line, name, extra=None):
        """A line's process, with the line's leading NAME=value words in its environment."""
        words, assigned = argv(line), {}
        while re.fullmatch(r"[A-Z_]+=\S*", words[0]):
            assigned.update([words.pop(0).split("=", 1)])
        return started.start(words, name, dict(env, **assigned, **(extra or {})))

    setup, scheduler, worker, job_line = commands[1:3], commands[3], commands[4], commands[5]
    assert "-m dask scheduler" in scheduler and "-m dask worker" in worker and "coefficient_stats.py" in job_line
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    if built:
        for line in setup:
            done = subprocess.run(argv(line), capture_output=True, text=True, timeout=TIMEOUT, env=env)
            assert done.returncode == 0, f"{line}\n{done.stdout}\n{done.stderr}"
    # Without make python's wheel, the recipe's commands run from this suite's own Python.
    where = subprocess.run([python, "-c", "import blockdct.dask; print(blockdct.__file__)"], capture_output=True,
                           text=True, timeout=TIMEOUT, env=env)
    assert where.returncode == 0, where.stderr
    where = where.stdout.strip()
    started = Started(tmp_path)
    try:
        start(scheduler, "scheduler")
        start(worker, "workers")
        with distributed.Client(f"tcp://127.0.0.1:{port}", timeout=TIMEOUT) as c:
            c.wait_for_workers(2, timeout=TIMEOUT)
            found = job.check_workers(c)
            assert set(found.values()) == {f"blockdct {blockdct.__version__} from {where}"}, found
            done = subprocess.run(argv(job_line), capture_output=True, text=True, timeout=TIMEOUT, cwd=ROOT, env=env)
            assert done.returncode == 0, f"{done.stdout}\n{done.stderr}\n{started.logs()}"
            want = job.digest(job.serial(sorted(glob.glob(os.path.dirname(photos[0]) + "/*.png"))))
            assert f"sha256 of the statistics: {want}" in done.stdout, done.stdout
            assert "100% Completed" in done.stdout, "Dask's progress bar"
            # A worker whose Python finds no blockdct (here one that a stand-in hides) is named.
            hidden = tmp_path / "hidden" / "blockdct"
            hidden.mkdir(parents=True)
            (hidden / "__init__.py").write_text("raise ImportError('no blockdct here')\n")
            start(worker.replace("--nworkers 2", "--nworkers 1"), "lone", {"PYTHONPATH": str(hidden.parent)})
            c.wait_for_workers(3, timeout=TIMEOUT)
            with pytest.raises(RuntimeError, match="cannot import blockdct: ImportError: no blockdct here"):
                job.check_workers(c)
    except BaseException:
        print(started.logs())
        raise
    finally:
        started.stop()
