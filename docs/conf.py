# The documentation site, built by make docs into build/docs/html with Debian's Sphinx,
# MyST (Markdown pages) and numpydoc (the docstrings' sections). The API reference is
# generated from the installed package's docstrings, so make docs builds with the
# interpreter of make python's environment.
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent

project = "blockdct"
author = "The blockdct developers"
copyright = "2026, the blockdct developers"
release = version = (ROOT / "VERSION").read_text().split()[0]

extensions = ["myst_parser", "numpydoc", "sphinx.ext.autodoc"]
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
