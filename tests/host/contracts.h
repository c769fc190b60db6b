// The plug-ins' contracts (plugins/contracts.def) and their refusals
// (messages/plugin_refusals.def), read for the C++ harnesses of the stand-in host: each
// plug-in's counts and valid call, the calls that each refusal answers, and the arrays that
// the contracts' values describe.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "standin_host.h"

namespace contracts {

struct Refusal {
  const char *name;
  const char *mnemonic;
  const char *sentence;
};

#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) {#name, #mnemonic, sentence},
inline const Refusal kRefusals[] = {
#include "plugin_refusals.def"
};
#undef BLOCKDCT_REFUSAL

// Each sentence by its name: kOneOutput, kDctShape, ...
#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) inline constexpr char k##name[] = sentence;
#include "plugin_refusals.def"
#undef BLOCKDCT_REFUSAL

struct Plugin {
  const char *name;
  int inputs;
  int outputs;
  const char *countRefusal;
  const char *python;
  const char *call;  // the valid call's inputs, values separated by spaces
};

struct Check {
  const char *plugin;
  int input;  // counted from 1
  const char *value;
  const char *refusal;
};

// The valid call with one input more, `value` (a plug-in's optional last input): its
// refusal, or "-" for a result.
struct Optional {
  const char *plugin;
  const char *value;
  const char *refusal;
};

#define BLOCKDCT_PLUGIN(name, inputs, outputs, count, python, call) {#name, inputs, outputs, #count, #python, call},
#define BLOCKDCT_CHECK(plugin, input, value, refusal)
#define BLOCKDCT_OPTIONAL(plugin, value, refusal)
inline const Plugin kPlugins[] = {
#include "contracts.def"
};
#undef BLOCKDCT_PLUGIN
#undef BLOCKDCT_CHECK
#undef BLOCKDCT_OPTIONAL

#define BLOCKDCT_PLUGIN(name, inputs, outputs, count, python, call)
#define BLOCKDCT_CHECK(plugin, input, value, refusal) {#plugin, input, value, #refusal},
#define BLOCKDCT_OPTIONAL(plugin, value, refusal)
inline const Check kChecks[] = {
#include "contracts.def"
};
#undef BLOCKDCT_PLUGIN
#undef BLOCKDCT_CHECK
#undef BLOCKDCT_OPTIONAL

#define BLOCKDCT_PLUGIN(name, inputs, outputs, count, python, call)
#define BLOCKDCT_CHECK(plugin, input, value, refusal)
#define BLOCKDCT_OPTIONAL(plugin, value, refusal) {#plugin, value, #refusal},
inline const Optional kOptionals[] = {
#include "contracts.def"
};
#undef BLOCKDCT_PLUGIN
#undef BLOCKDCT_CHECK
#undef BLOCKDCT_OPTIONAL

// Whether the plug-in takes an optional last input (a BLOCKDCT_OPTIONAL line names it).
inline bool hasOptional(const std::string &plugin) {
  for (const Optional &o : kOptionals)
    if (plugin == o.plugin) return true;
  return false;
}

inline const Plugin *pluginNamed(const std::string &name) {
  for (const Plugin &p : kPlugins)
    if (name == p.name) return &p;
  return nullptr;
}

inline const Refusal *refusalNamed(const std::string &name) {
  for (const Refusal &r : kRefusals)
    if (name == r.name) return &r;
  return nullptr;
}

// The sentence of a refusal named in the contracts; every name is one of
// plugin_refusals.def's (build_facts_test.sh checks it), so none is empty.
inline std::string sentenceOf(const std::string &refusal) {
  const Refusal *r = refusalNamed(refusal);
  return r ? r->sentence : "";
}

// The identifier that goes with a sentence in a plug-in's report, blockdct:<plug-in>:<mnemonic>;
// "" for a sentence of none of them (the host's own report).
inline std::string identifierOf(const std::string &plugin, const std::string &sentence) {
  for (const Refusal &r : kRefusals)
    if (sentence == r.sentence) return "blockdct:" + plugin + ":" + r.mnemonic;
  return "";
}

// A value as the contracts write it: <class>:<dims>[=<values>].
struct Value {
  standin::ArrayParams params;
  std::vector<double> values;  // one for every element, or none for zeros
};

inline std::vector<std::string> words(const std::string &text, char separator) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + separator) {
    if (c != separator) {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// The value `text` describes, or an empty string in *error and false.
inline bool parseValue(const std::string &text, Value *value, std::string *error) {
  // Each class, and the whole values it holds (a floating class: none asked).
  struct ClassName {
    const char *name;
    mxClassID id;
    bool complex, sparse;
    double low, high;
  };
  constexpr double kAny = std::numeric_limits<double>::infinity(), k53 = 9007199254740992.0;
  static const ClassName kClasses[] = {
      {"double", mxDOUBLE_CLASS, false, false, kAny, kAny},
      {"single", mxSINGLE_CLASS, false, false, kAny, kAny},
      {"int8", mxINT8_CLASS, false, false, -128, 127},
      {"uint8", mxUINT8_CLASS, false, false, 0, 255},
      {"int16", mxINT16_CLASS, false, false, -32768, 32767},
      {"uint16", mxUINT16_CLASS, false, false, 0, 65535},
      {"int32", mxINT32_CLASS, false, false, -2147483648.0, 2147483647.0},
      {"uint32", mxUINT32_CLASS, false, false, 0, 4294967295.0},
      {"int64", mxINT64_CLASS, false, false, -k53, k53},
      {"uint64", mxUINT64_CLASS, false, false, 0, k53},
      {"logical", mxLOGICAL_CLASS, false, false, kAny, kAny},
      {"char", mxCHAR_CLASS, false, false, 0, 65535},
      {"complex", mxDOUBLE_CLASS, true, false, kAny, kAny},
      {"sparse", mxDOUBLE_CLASS, false, true, kAny, kAny},
      {"cell", mxCELL_CLASS, false, false, kAny, kAny},
      {"struct", mxSTRUCT_CLASS, false, false, kAny, kAny},
  };
  *error = "";
  const std::size_t colon = text.find(':'), equals = text.find('=');
  if (colon == std::string::npos) {
    *error = "no class in \"" + text + "\"";
    return false;
  }
  const std::string className = text.substr(0, colon);
  const std::string dims =
      text.substr(colon + 1, equals == std::string::npos ? std::string::npos : equals - colon - 1);
  const ClassName *found = nullptr;
  for (const ClassName &c : kClasses)
    if (className == c.name) found = &c;
  if (!found) {
    *error = "no class " + className + " in \"" + text + "\"";
    return false;
  }
  value->params = {found->id, {}, found->complex, found->sparse};
  std::size_t elements = 1;
  for (const std::string &d : words(dims, 'x')) {
    char *end = nullptr;
    const unsigned long long n = std::strtoull(d.c_str(), &end, 10);
    if (*end != '\0' || d[0] == '-' || n > static_cast<unsigned long long>(std::numeric_limits<mwSize>::max())) {
      *error = "dimension " + d + " of \"" + text + "\" is no mwSize";
      return false;
    }
    value->params.dims.push_back(static_cast<mwSize>(n));
    elements = n == 0 || elements == 0   ? 0
               : elements > SIZE_MAX / n ? SIZE_MAX
                                         : elements * static_cast<std::size_t>(n);
  }
  if (value->params.dims.size() < 2) {
    *error = "fewer than two dimensions in \"" + text + "\"";
    return false;
  }
  value->values.clear();
  if (equals == std::string::npos) return true;
  std::vector<double> given;
  for (const std::string &v : words(text.substr(equals + 1), ',')) {
    char *end = nullptr;
    given.push_back(std::strtod(v.c_str(), &end));
    if (*end != '\0') {
      *error = "value " + v + " of \"" + text + "\" is no number";
      return false;
    }
  }
  if (given.size() != 1 && given.size() != elements) {
    *error = "\"" + text + "\" has " + std::to_string(given.size()) + " values for its elements";
    return false;
  }
  // A whole class is given only whole values that it holds, as a contract writes them.
  for (double v : given)
    if (found->low != kAny && !(v == std::floor(v) && v >= found->low && v <= found->high)) {
      *error = "value " + std::to_string(v) + " of \"" + text + "\" is not held by its class";
      return false;
    }
  value->values =
      given.size() == 1 && elements <= (std::size_t{1} << 24) ? std::vector<double>(elements, given[0]) : given;
  return true;
}

template <class T>
void put(unsigned char *bytes, std::size_t i, T x) {
  std::memcpy(bytes + i * sizeof(T), &x, sizeof(T));
}

// A new stand-in array of the value; of an array too large to hold, its first elements.
inline mxArray *makeValue(const Value &value) {
  mxArray *a = standin::makeArray(value.params);
  unsigned char *bytes = standin::bytes(a);
  const std::size_t n = std::min(value.values.size(), standin::heldElements(a));
  for (std::size_t i = 0; i < n; ++i) {
    const double v = value.values[i];
    switch (value.params.classId) {
      case mxDOUBLE_CLASS: put(bytes, i, v); break;
      case mxSINGLE_CLASS: put(bytes, i, static_cast<float>(v)); break;
      case mxINT8_CLASS: put(bytes, i, static_cast<std::int8_t>(v)); break;
      case mxUINT8_CLASS: put(bytes, i, static_cast<std::uint8_t>(v)); break;
      case mxINT16_CLASS: put(bytes, i, static_cast<std::int16_t>(v)); break;
      case mxUINT16_CLASS:
      case mxCHAR_CLASS: put(bytes, i, static_cast<std::uint16_t>(v)); break;
      case mxINT32_CLASS: put(bytes, i, static_cast<std::int32_t>(v)); break;
      case mxUINT32_CLASS: put(bytes, i, static_cast<std::uint32_t>(v)); break;
      case mxINT64_CLASS: put(bytes, i, static_cast<std::int64_t>(v)); break;
      case mxUINT64_CLASS: put(bytes, i, static_cast<std::uint64_t>(v)); break;
      case mxLOGICAL_CLASS: put(bytes, i, static_cast<mxLogical>(v != 0)); break;
      default: break;
    }
  }
  return a;
}

// The valid call's inputs of a plug-in, as values; false, with the reason, if one is
// written wrongly.
inline bool validCall(const Plugin &p, std::vector<Value> *inputs, std::string *error) {
  inputs->clear();
  for (const std::string &w : words(p.call, ' ')) {
    Value v;
    if (!parseValue(w, &v, error)) return false;
    inputs->push_back(v);
  }
  if (static_cast<int>(inputs->size()) != p.inputs) {
    *error = std::string(p.name) + "'s valid call has " + std::to_string(inputs->size()) + " inputs, not " +
             std::to_string(p.inputs);
    return false;
  }
  return true;
}

}  // namespace contracts
