# The documentation site, built by make docs into build/docs/html with Debian's Sphinx,
# MyST (Markdown pages) and numpydoc (the docstrings' sections). The API reference is
# generated from the installed package's docstrings, so make docs builds with the
# interpreter of make python's environment. The C and C++ API reference (c.md) is Breathe's,
# from the XML that Doxygen writes of the installed headers into a folder of its own for
# each build.
import atexit
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The site's own extensions (docs/_ext): plugin_refusals writes each plug-in's refusals.
sys.path.insert(0, str(ROOT / "docs" / "_ext"))

project = "blockdct"
author = "The blockdct developers"
copyright = "2026, the blockdct developers"
release = version = (ROOT / "VERSION").read_text().split()[0]

extensions = ["myst_parser", "numpydoc", "sphinx.ext.autodoc", "breathe", "plugin_refusals"]
source_suffix = {".md": "markdown"}
root_doc = "index"
exclude_patterns = ["_build"]
# Every page of docs/ is in the site's table of contents (index.md), so that a new page
# needs no entry here.
myst_heading_anchors = 3
numpydoc_show_class_members = False
# The docstrings name parameters and types in words (array_like, ndarray): no links.
numpydoc_xref_param_type = False
autodoc_typehints = "none"

html_theme = "alabaster"
html_title = f"blockdct {release}"
html_show_sourcelink = False
html_theme_options = {"nosidebar": False, "description": "Bit-exact fixed-point 8x8 DCT and IDCT"}
# The site's own style sheet (docs/_static), after the theme's: code blocks wrap their lines.
html_static_path = ["_static"]
html_css_files = ["code_blocks.css"]

# The public headers, as cmake --install puts them into include/blockdct.
HEADERS = ["capi/blockdct.h", "transform/block_transform.h", "transform/codec.h", "transform/block.h"]
_doxygen_out = pathlib.Path(tempfile.mkdtemp(prefix="blockdct-doxygen-"))
atexit.register(shutil.rmtree, _doxygen_out, ignore_errors=True)
_doxyfile = "\n".join([
    "INPUT = " + " ".join(str(ROOT / h) for h in HEADERS),
    f"OUTPUT_DIRECTORY = {_doxygen_out}",
    "GENERATE_XML = YES", "GENERATE_HTML = NO", "GENERATE_LATEX = NO",
    "EXTRACT_ALL = YES", "QUIET = YES", "WARN_IF_UNDOCUMENTED = NO", "WARN_AS_ERROR = YES",
    "MACRO_EXPANSION = YES", "TYPEDEF_HIDES_STRUCT = YES", "EXPAND_ONLY_PREDEF = YES",
    # The export and noexcept spellings, as a C compiler sees them, and not listed.
    'PREDEFINED = BLOCKDCT_API= BLOCKDCT_NOEXCEPT= "BLOCKDCT_ENUM(name)=enum name"',
    "EXCLUDE_SYMBOLS = BLOCKDCT_API BLOCKDCT_NOEXCEPT BLOCKDCT_ENUM BLOCKDCT_H",
])
subprocess.run(["doxygen", "-"], input=_doxyfile, text=True, check=True, cwd=_doxygen_out)
breathe_projects = {"blockdct": str(_doxygen_out / "xml")}
breathe_default_project = "blockdct"
breathe_domain_by_extension = {"h": "cpp"}
breathe_show_include = False
# The standard library's types, which the reference names and no page describes.
nitpick_ignore = [("cpp:identifier", name) for name in
                  ["size_t", "ptrdiff_t", "int16_t", "uint8_t", "std", "std::size_t", "std::ptrdiff_t",
                   "std::int16_t", "std::uint8_t"]]
