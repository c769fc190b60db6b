"use strict";
// node sentences.js OUT DEF...: writes OUT, a classic script and CommonJS module of the
// sentences of messages/*.def (blockdctMessages in a page, module.exports in node):
// {mex, python, c, js}, each a map from a sentence's name (a C code's name after
// BLOCKDCT_ERROR_) to the sentence, the words borrowed from another file resolved.
const fs = require("fs");
const path = require("path");

const [out, ...files] = process.argv.slice(2);
const entry = /^(BLOCKDCT_[A-Z_]+)\((\w+)(?:, *(\w+))?(?:, *("(?:[^"\\]|\\.)*"))?\)$/;
const sentences = { mex: {}, python: {}, c: {}, js: {} };
const borrowed = [];
for (const file of files) {
  fs.readFileSync(file, "utf8").split("\n").forEach((line, i) => {
    if (line === "" || line.startsWith("//")) return;
    const m = entry.exec(line.trim());
    if (!m) throw new Error(`${path.basename(file)}:${i + 1}: not an entry: ${line}`);
    const [, macro, name, second, literal] = m;
    const text = literal === undefined ? undefined : JSON.parse(literal);
    switch (macro) {
      case "BLOCKDCT_REFUSAL": sentences.mex[name] = text; break;
      case "BLOCKDCT_PY_REFUSAL": sentences.python[name] = text; break;
      case "BLOCKDCT_PY_PLUGIN_WORDS": borrowed.push(["python", name, "mex", name]); break;
      case "BLOCKDCT_C_TEXT": case "BLOCKDCT_C_REFUSAL": sentences.c[name] = text; break;
      case "BLOCKDCT_C_PLUGIN_WORDS": borrowed.push(["c", name, "mex", second]); break;
      case "BLOCKDCT_JS_REFUSAL": sentences.js[name] = text; break;
      case "BLOCKDCT_JS_PLUGIN_WORDS": borrowed.push(["js", name, "mex", name]); break;
      case "BLOCKDCT_JS_C_WORDS": borrowed.push(["js", name, "c", second]); break;
      default: throw new Error(`${path.basename(file)}:${i + 1}: no such entry: ${macro}`);
    }
  });
}
for (const [group, name, from, source] of borrowed) {
  if (sentences[from][source] === undefined) throw new Error(`${group}.${name}: no sentence ${from}.${source}`);
  sentences[group][name] = sentences[from][source];
}
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, `// Written by the build from messages/*.def: the sentences of every front end.
(function (root) {
  "use strict";
  var sentences = ${JSON.stringify(sentences, null, 2).replace(/\n/g, "\n  ")};
  if (typeof module === "object" && module.exports) module.exports = sentences;
  else root.blockdctMessages = sentences;
})(typeof self !== "undefined" ? self : this);
`);
