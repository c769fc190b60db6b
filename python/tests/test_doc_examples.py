"""The Python page's examples (docs/python.md) run as they stand, on generated images: the round trip and
its fused form, which gives the same arrays, and the thread and Dask examples, whose
results equal one thread's."""

import re

import numpy as np
import pytest


def example(readme, name):
    """The code block after the page's marker '<!-- python NAME example'."""
    text = readme.read_text()
    found = re.findall(r"<!-- python " + name + r" example[^\n]*\n```python\n(.*?)```", text, re.S)
    assert len(found) == 1, f"the page marks its {name} example once"
    return found[0]


def picture(h, w, seed):
    y, x = np.mgrid[0:h, 0:w]
    noise = np.random.default_rng(seed).integers(0, 40, (h, w))
    return np.clip(120 + 90 * np.sin(x / (7 + seed)) * np.cos(y / 11) + noise, 0, 255).astype(np.uint8)


@pytest.fixture(scope="module")
def readme(source_dir):
    return source_dir / "docs" / "python.md"


def test_the_round_trip(readme):
    code = example(readme, "round-trip")
    assert len([line for line in code.splitlines() if line.strip()]) <= 10, "at most ten lines"
    img = picture(150, 203, 1)
    space = {"img": img}
    exec(code, space)
    assert 25 < space["psnr"] < 60, f"PSNR {space['psnr']:.2f} dB"
    assert space["out"].shape == img.shape and space["out"].dtype == np.uint8
    composed = {"c": space["c"], "out": space["out"]}
    fused = example(readme, "fused")
    assert len([line for line in fused.splitlines() if line.strip()]) == 2, "two lines"
    exec(fused, space)
    assert space["c"].dtype == np.int16 and np.array_equal(space["c"], composed["c"]), "fused c is the chain's"
    assert space["out"].dtype == np.uint8 and np.array_equal(space["out"], composed["out"]), "fused out is the chain's"


def test_threads_and_dask_give_one_threads_results(readme):
    images = [picture(h, w, k) for k, (h, w) in enumerate([(480, 640), (37, 45), (1024, 768), (8, 8),
                                                           (301, 199), (720, 1280), (64, 2000), (999, 3)])]
    huge = picture(2300, 2100, 9)
    space = {"images": images, "huge": huge}
    exec("import numpy as np\nimport blockdct\n" + example(readme, "threads"), space)
    codec = space["codec"]
    for k, (img, out) in enumerate(zip(images, space["outs"])):
        assert np.array_equal(out, codec(img)), f"image {k} of shape {img.shape}"
    exec(example(readme, "dask"), space)
    assert np.array_equal(space["out"], codec(huge)), "Dask's chunks give the whole image's result"


def test_the_front_doors_example(source_dir):
    code = example(source_dir / "README.md", "front-door")
    space = {}
    exec(code, space)
    img, q = space["img"], space["q"]
    assert space["c"].shape == (6, 8, 8, 8) and space["c"].dtype == np.int16, "the coefficients its comment says"
    assert space["out"].shape == img.shape and space["out"].dtype == np.uint8, "the image its comment says"
    import blockdct

    r = blockdct.idct(blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q), q)
    assert np.array_equal(space["out"], blockdct.image(r, img.shape).astype(np.uint8)), "the composed chain's image"
