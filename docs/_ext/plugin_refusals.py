"""Each plug-in's refusals, written into the page that holds the marker line
<!-- each plug-in's refusals --> as it is read: a table for each plug-in of
plugins/contracts.def, one row for each refusal its contract gives it, with the contract's
calls, the identifier and the sentence of messages/plugin_refusals.def. On the repository
host the marker is a comment, and the page shows what it says by hand."""

import pathlib
import re

from sphinx.errors import ExtensionError

MARKER = "<!-- each plug-in's refusals -->"
ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTRACTS = ROOT / "plugins" / "contracts.def"
SENTENCES = ROOT / "messages" / "plugin_refusals.def"

PLUGIN = re.compile(r'^BLOCKDCT_PLUGIN\((\w+), *(\d+), *(\d+), *(\w+), *([\w-]+), *"([^"]*)"\)\s*$')
CHECK = re.compile(r'^BLOCKDCT_CHECK\((\w+), *(\d+), *"([^"]*)", *(\w+)\)\s*$')
REFUSAL = re.compile(r'^BLOCKDCT_REFUSAL\((\w+), *(\w+), *"(.*)"\)\s*$')


def read(path, pattern):
    return [m.groups() for m in map(pattern.match, path.read_text(encoding="utf-8").splitlines()) if m]


def number(text):
    return {"nan": "NaN", "inf": "Inf", "-inf": "-Inf"}.get(text, text)


def expression(value):
    """A contract's value, <class>:<dims>[=<values>], as Octave and MATLAB write it."""
    kind, _, rest = value.partition(":")
    dims, _, values = rest.partition("=")
    shape = dims.split("x")
    size = ", ".join(shape)
    values = values.split(",") if values else []
    count = 1
    for d in shape:
        count *= int(d)
    if kind == "cell":
        return f"cell({size})"
    if kind == "struct":
        return "struct()" if count == 1 else f"repmat(struct(), {size})"
    row = len(shape) == 2 and shape[0] == "1" and count <= 8
    if kind == "char":
        codes = values if len(values) > 1 else (values or ["0"]) * (count if row else 1)
        text = "".join(chr(int(v)) for v in codes)
        return f"'{text}'" if row else f"repmat('{text}', {size})"
    if kind == "logical":
        return f"{'true' if values and values[0] != '0' else 'false'}({size})"
    if len(values) > 1 or (values and count == 1):
        listed = " ".join(number(v) for v in values)
        listed = f"[{listed}]" if len(values) > 1 else listed
        return listed if kind == "double" else f"{kind}({listed})"
    fill = number(values[0]) if values else "0"
    base = kind if kind not in ("complex", "sparse") else "double"
    cls = "" if base == "double" else f", '{base}'"
    if fill == "0":
        array = f"zeros({size}{cls})"
    elif fill == "1":
        array = f"ones({size}{cls})"
    elif fill in ("NaN", "Inf", "-Inf"):
        array = f"{fill}({size}{cls})"
    else:
        array = f"{fill} * ones({size}{cls})"
    if kind == "complex":
        return f"complex({array}, 1)"
    if kind == "sparse":
        return f"sparse({array})"
    return array


def counts(valid, noun):
    """The other counts of inputs or outputs from 0 to valid + 1, in words."""
    others = [str(k) for k in range(valid + 2) if k != valid]
    return f"{', '.join(others[:-1])} or {others[-1]} {noun}" if len(others) > 1 else f"{others[0]} {noun}"


def tables():
    refusals = {name: (mnemonic, sentence) for name, mnemonic, sentence in read(SENTENCES, REFUSAL)}
    checks = read(CONTRACTS, CHECK)
    out = []
    for name, inputs, outputs, count_refusal, _, call in read(CONTRACTS, PLUGIN):
        args = call.split()
        valid = f"`{name}({', '.join(expression(a) for a in args)})`"
        rows = {count_refusal: [counts(int(inputs), "inputs")], "OneOutput": [counts(int(outputs), "outputs")]}
        for plugin, position, value, refusal in checks:
            if plugin != name:
                continue
            k = int(position)
            shown = [expression(a) if i != k - 1 else expression(value) for i, a in enumerate(args)]
            rows.setdefault(refusal, []).append(f"`{name}({', '.join(shown)})`")
        rows.setdefault("BadOutput", []).append("the host hands back an output array other than the one asked for")
        out += [f"### {name}", "", f"{valid} gives a result; these calls are refused:", "",
                "| calls | identifier | message |", "|---|---|---|"]
        for refusal, calls in rows.items():
            if refusal not in refusals:
                raise ExtensionError(f"{CONTRACTS}: {name} names {refusal}, which {SENTENCES} lacks")
            mnemonic, sentence = refusals[refusal]
            out.append(f"| {', '.join(calls)} | `blockdct:{name}:{mnemonic}` | `{name}: {sentence}` |")
        out.append("")
    return "\n".join(out)


def fill(app, docname, source):
    if MARKER in source[0]:
        app.env.note_dependency(str(CONTRACTS))
        app.env.note_dependency(str(SENTENCES))
        source[0] = source[0].replace(MARKER, tables())


def setup(app):
    app.connect("source-read", fill)
    return {"version": "1", "parallel_read_safe": True, "parallel_write_safe": True}
