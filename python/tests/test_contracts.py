"""The package beside the plug-ins: each plug-in's contract (plugins/contracts.def) names the
package's function that does the same work, which must be there, or - for none, on purpose.
A plug-in added without a word on its Python side fails here."""

import re

import blockdct

PLUGIN = re.compile(r'^BLOCKDCT_PLUGIN\((\w+), *(\d+), *(\d+), *(\w+), *([\w-]+), *"([^"]*)"\)\s*$')


def contracts(source_dir):
    lines = (source_dir / "plugins" / "contracts.def").read_text().splitlines()
    found = [m.groups() for m in map(PLUGIN.match, lines) if m]
    written = [line for line in lines if line.startswith("BLOCKDCT_PLUGIN(")]
    assert found and len(found) == len(written), f"plugins/contracts.def: {len(written)} contracts, {len(found)} read"
    return found


def test_every_plugin_names_its_python_function_or_none(source_dir):
    for plugin, _inputs, _outputs, _count, python, _call in contracts(source_dir):
        if python == "-":
            continue
        assert callable(getattr(blockdct, python, None)), f"{plugin}'s contract names blockdct.{python}, which is not there"
