"""The documentation: the site that make docs built, as headless Chromium shows it, lists
every public function of the package and of blockdct.dask, and shows every code line within
its column on a wide screen and a narrow one; a line of text comes between any two code
blocks of a page; and every file, folder and make target that the pages name exists.

Run by make docs with make python's interpreter, which imports the package.
BLOCKDCT_SOURCE_DIR names the project's root, BLOCKDCT_SITE the built site; CHROMIUM may
name the browser, which is otherwise chromium on PATH."""

import html
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import urllib.parse

import pytest

ROOT = pathlib.Path(os.environ.get("BLOCKDCT_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PAGES = sorted(["README.md", "CONTRIBUTING.md", "ARCHITECTURE.md", "python/README.md"]
               + [str(p.relative_to(ROOT)) for p in (ROOT / "docs").glob("*.md")])


def chromium():
    found = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    assert found, "no chromium on PATH (Debian's chromium; or set CHROMIUM)"
    return found


def rendered(page, options=()):
    """The page's document as the browser built it, scripts run; OPTIONS go to chromium."""
    with tempfile.TemporaryDirectory() as profile:
        command = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   f"--user-data-dir={profile}"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        done = subprocess.run(command + list(options) + ["--dump-dom", page.as_uri()], capture_output=True,
                              text=True, timeout=120)
    assert done.returncode == 0 and "</html>" in done.stdout, f"chromium could not show {page}:\n{done.stderr[-2000:]}"
    return done.stdout


# Marks, for each code block of a page, how wide its content is against its box.
MEASURE = """<script>window.addEventListener("load", () => {
  const rows = [...document.querySelectorAll("div.body pre")].map((pre) =>
    `${pre.scrollWidth} ${pre.clientWidth} ` +
    pre.textContent.split("\\n").reduce((a, b) => (b.length > a.length ? b : a)).slice(0, 60));
  const out = document.createElement("pre");
  out.id = "measured";
  out.textContent = rows.join("\\n");
  document.body.appendChild(out);
});</script>"""


def measured(page, width):
    """Each code block of the built page, shown in a window WIDTH pixels wide, as (content's
    width, box's width, the start of its longest line). The page is copied into a folder of
    its own, with the site as its base and the measuring script added."""
    text = page.read_text(encoding="utf-8")
    text = text.replace("<head>", f'<head><base href="{page.parent.as_uri()}/">', 1)
    text = text.replace("</body>", MEASURE + "</body>", 1)
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / page.name
        copy.write_text(text, encoding="utf-8")
        dom = rendered(copy, [f"--window-size={width},900", "--hide-scrollbars"])
    found = re.search(r'<pre id="measured">(.*?)</pre>', dom, re.S)
    assert found, f"the measuring script ran on {page.name}"
    rows = [(html.unescape(line).split(" ", 2) + [""])[:3] for line in found.group(1).splitlines() if line]
    return [(int(content), int(box), first) for content, box, first in rows]


@pytest.mark.parametrize("width", [1280, 480])
def test_every_code_line_shows_in_its_column(width):
    site = pathlib.Path(os.environ.get("BLOCKDCT_SITE", ROOT / "build" / "docs" / "html"))
    cut = []
    for page in sorted(site.glob("*.html")):
        cut += [f"{page.name}: {first!r} is {content}px in a box of {box}px"
                for content, box, first in measured(page, width) if content > box]
    assert cut == [], f"code blocks wider than their box at {width}px:\n" + "\n".join(cut)


def test_no_two_code_blocks_of_a_page_sit_back_to_back():
    """A reader sees which host each block is for: a line of text comes between two."""
    joined = []
    for page in PAGES:
        path = ROOT / page
        if path.exists():
            blocks = list(re.finditer(r"^```(\w*)\n.*?^```$", path.read_text(encoding="utf-8"), re.S | re.M))
            joined += [f"{page}: the {b.group(1) or 'plain'} block right after the {a.group(1) or 'plain'} one"
                       for a, b in zip(blocks, blocks[1:]) if not a.string[a.end():b.start()].strip()]
    assert joined == [], f"code blocks with no text between them: {joined}"


def test_the_site_lists_every_public_function():
    import blockdct

    site = pathlib.Path(os.environ.get("BLOCKDCT_SITE", ROOT / "build" / "docs" / "html"))
    index = rendered(site / "index.html")
    links = set(re.findall(r'href="([^"#]+)', index))
    assert "api.html" in links, f"the index links the API reference: {sorted(links)}"
    for page in ["install.html", "python.html"]:
        assert page in links, f"the index links {page}"
    api = rendered(site / "api.html")
    import blockdct.dask

    listed = set(re.findall(r'<dt[^>]* id="(blockdct\.[A-Za-z0-9_.]+)"', api))
    public = {f"blockdct.{name}" for name in blockdct.__all__}
    public |= {f"blockdct.dask.{name}" for name in blockdct.dask.__all__ if callable(getattr(blockdct.dask, name))}
    assert public - listed == set(), f"the API page lacks {sorted(public - listed)}"
    for name in public - {"blockdct.__version__"}:
        entry = api[api.index(f'id="{name}"'):]
        body = entry[:entry.find("</dd>")]
        assert "<p>" in body, f"{name} shows its docstring"


def test_the_refusals_page_lists_each_plugins_refusals():
    """The site's refusals page has a section for each plug-in of plugins/contracts.def that
    gives every refusal its contract gives it, the host's badOutput among them, with its
    identifier and its sentence from messages/plugin_refusals.def, after the plug-in's name."""
    def entries(name, pattern):
        return [m.groups() for m in map(re.compile(pattern).match, (ROOT / name).read_text().splitlines()) if m]

    sentences = {n: (m, s) for n, m, s in entries("messages/plugin_refusals.def", r'^BLOCKDCT_REFUSAL\((\w+), (\w+), "(.*)"\)$')}
    plugins = entries("plugins/contracts.def", r'^BLOCKDCT_PLUGIN\((\w+), \d+, \d+, (\w+),')
    checks = entries("plugins/contracts.def", r'^BLOCKDCT_CHECK\((\w+), .*, (\w+)\)$')
    assert plugins and checks and sentences, "the contracts and the sentences are read"
    site = pathlib.Path(os.environ.get("BLOCKDCT_SITE", ROOT / "build" / "docs" / "html"))
    # The text of each third-level section, by its heading.
    sections = {}
    for part in (site / "refusals.html").read_text(encoding="utf-8").split("<h3>")[1:]:
        text = html.unescape(re.sub(r"<[^>]+>", "", part.split("<h3>")[0]))
        sections[text.split("¶")[0].strip()] = text
    missing = []
    for name, count in plugins:
        section = sections.get(name, "")
        given = {count, "OneOutput", "BadOutput"} | {r for plugin, r in checks if plugin == name}
        missing += [f"{name}: {n}" for n in sorted(given)
                    if f"blockdct:{name}:{sentences[n][0]}" not in section or f"{name}: {sentences[n][1]}" not in section]
    assert missing == [], f"refusals.html lacks these refusals of the plug-ins' contracts: {missing}"


def tracked():
    names = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                           capture_output=True, text=True, check=True).stdout.split()
    files = {n for n in names if (ROOT / n).exists()}
    folders = {str(pathlib.PurePosixPath(n).parents[k]) for n in files for k in range(len(pathlib.PurePosixPath(n).parts) - 1)}
    return files, folders


FILES, FOLDERS = tracked()
TOP = {pathlib.PurePosixPath(n).parts[0] for n in FILES | FOLDERS}
BASENAMES = {pathlib.PurePosixPath(n).name for n in FILES}
SOURCE = re.compile(r"^[\w./<>*-]+\.(md|mk|m|cpp|h|py|pyi|sh|cmake|toml|txt|map|in|sce)$")


def named_paths(text):
    """The paths that a page names in code spans: those within the repository's folders,
    and file names of the kinds the repository holds. Placeholders (<name>) and build
    outputs are left out."""
    for span in re.findall(r"`([^`]+)`", re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)):
        token = span.strip().rstrip(",.:;")
        if " " in token or "(" in token or "=" in token or token.startswith(("http", "~", "/", "build")):
            continue
        first = token.split("/")[0]
        if ("/" in token and first in TOP) or SOURCE.match(token):
            yield token


def exists(token):
    token = token.rstrip("/")
    if "<" in token:
        pattern = re.escape(token)
        pattern = re.sub(r"<[^>]*>", "[^/]+", pattern.replace(r"\<", "<").replace(r"\>", ">"))
        return any(re.fullmatch(pattern, n) for n in FILES | FOLDERS)
    if "*" in token:
        return any(pathlib.PurePosixPath(n).match(token) for n in FILES)
    return token in FILES or token in FOLDERS or ("/" not in token and token in BASENAMES)


def make_targets():
    text = (ROOT / "Makefile").read_text()
    targets = set(re.findall(r"^([a-z][a-z0-9-]*)\s*:(?!=)", text, re.M))
    crosses = re.search(r"^CROSS_TARGETS \?= (.*)$", text, re.M).group(1).split()
    return targets | {f"cross-{t}" for t in crosses}


@pytest.mark.parametrize("page", PAGES)
def test_every_path_and_target_a_page_names_exists(page):
    path = ROOT / page
    if not path.exists():
        pytest.skip(f"no {page}")
    text = path.read_text()
    missing = sorted({t for t in named_paths(text) if not exists(t)})
    assert missing == [], f"{page} names what the tree does not hold: {missing}"
    links = [urllib.parse.unquote(link.split("#")[0]) for link in re.findall(r"\]\(([^)\s]+)\)", text)]
    broken = sorted({link for link in links
                     if link and not re.match(r"[a-z]+:", link) and not (path.parent / link).exists()})
    assert broken == [], f"{page} links what the tree does not hold: {broken}"
    targets = make_targets()
    # In code: a command's first word (comments left out), or a code span that starts so.
    fenced = re.findall(r"^```[^\n]*\n(.*?)^```", text, re.S | re.M)
    lines = [line.split("#")[0].split("%")[0] for block in fenced for line in block.splitlines()]
    named = {t for line in lines for t in re.findall(r"(?:^|&&|;|\|\|)\s*make ([a-z][a-z0-9-]*)", line)}
    spans = re.findall(r"`([^`]+)`", re.sub(r"^```.*?^```", "", text, flags=re.S | re.M))
    named |= {m.group(1) for m in (re.match(r"make ([a-z][a-z0-9-]*)", " ".join(s.split())) for s in spans) if m}
    assert named - targets == set(), f"{page} names make targets the Makefile lacks: {sorted(named - targets)}"
