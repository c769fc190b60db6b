// Every plug-in's contract (plugins/contracts.def) through the stand-in host: its valid call
// gives one result; every other count of inputs and outputs gets its sentence; each check
// of the contracts gets its refusal and identifier; and the valid call refuses an output
// array that the host got wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway_harness.h"

namespace blockdct::testing {
namespace {

// The valid call's inputs of a contract, made in the stand-in host; `replaced` (counted from
// 1) by `value` when not 0. Fails the test and gives false if a value is written wrongly.
bool makeCall(const contracts::Plugin &p, std::vector<const mxArray *> *args, int replaced = 0,
              const char *value = nullptr) {
  std::vector<contracts::Value> inputs;
  std::string error;
  EXPECT_TRUE(contracts::validCall(p, &inputs, &error)) << error;
  if (!error.empty()) return false;
  if (replaced != 0) {
    EXPECT_TRUE(replaced >= 1 && replaced <= p.inputs) << p.name << ": no input " << replaced;
    if (replaced < 1 || replaced > p.inputs) return false;
    EXPECT_TRUE(contracts::parseValue(value, &inputs[static_cast<std::size_t>(replaced - 1)], &error)) << error;
    if (!error.empty()) return false;
  }
  args->clear();
  for (const contracts::Value &v : inputs) args->push_back(contracts::makeValue(v));
  return true;
}

TEST_F(GatewayTest, EveryPluginOfTheBuildHasAContractAndEveryContractAPlugin) {
  for (const Entry &g : kGateways) EXPECT_NE(contracts::pluginNamed(g.name), nullptr) << g.name << " has no contract";
  for (const contracts::Plugin &p : contracts::kPlugins)
    EXPECT_NE(gatewayNamed(p.name), nullptr) << p.name << " has a contract but is not in GATEWAYS";
  for (const contracts::Check &c : contracts::kChecks)
    EXPECT_NE(contracts::pluginNamed(c.plugin), nullptr) << "a check of " << c.plugin << ", which has no contract";
}

// With no input up to one more than it takes, for no output up to one more than it gives:
// the count's sentence for every other input count, whatever the outputs; then the outputs'
// sentence; the valid call for its outputs is the one call taken. One more input repeats
// the first.
TEST_F(GatewayTest, EveryPluginRefusesEveryOtherArgumentCountWithItsSentence) {
  for (const contracts::Plugin &p : contracts::kPlugins) {
    const std::string counted = contracts::sentenceOf(p.countRefusal);
    EXPECT_FALSE(counted.empty()) << p.name << ": no refusal " << p.countRefusal;
    for (int nrhs = 0; nrhs <= p.inputs + 1; ++nrhs)
      for (int nlhs = 0; nlhs <= p.outputs + 1; ++nlhs) {
        std::vector<const mxArray *> args;
        if (!makeCall(p, &args)) return;
        if (nrhs > p.inputs) args.push_back(args[0]);
        args.resize(static_cast<std::size_t>(nrhs));
        const std::string what =
            std::string(p.name) + " with " + std::to_string(nrhs) + " inputs for " + std::to_string(nlhs) + " outputs";
        const mxArray *out = call(p.name, nlhs, args);
        const std::string expected = nrhs != p.inputs ? counted : nlhs != p.outputs ? kOneOutput : "";
        if (!expected.empty()) {
          EXPECT_EQ(out, nullptr) << what;
          EXPECT_EQ(standin::createdCount(), 0) << what;
          expectRefused(p.name, expected.c_str(), what);
        } else {
          EXPECT_NE(out, nullptr) << what;
          EXPECT_EQ(standin::createdCount(), 1) << what;
          EXPECT_TRUE(standin::reports().empty()) << what << ": " << ::testing::PrintToString(standin::reports());
        }
        standin::reset();
      }
  }
}

TEST_F(GatewayTest, EveryCheckOfTheContractsGetsItsRefusal) {
  for (const contracts::Check &c : contracts::kChecks) {
    const std::string what = std::string(c.plugin) + " with input " + std::to_string(c.input) + " " + c.value;
    const contracts::Plugin *p = contracts::pluginNamed(c.plugin);
    const std::string sentence = contracts::sentenceOf(c.refusal);
    EXPECT_FALSE(sentence.empty()) << what << ": no refusal " << c.refusal;
    std::vector<const mxArray *> args;
    if (!p || sentence.empty() || !makeCall(*p, &args, c.input, c.value)) continue;
    EXPECT_EQ(call(c.plugin, p->outputs, args), nullptr) << what;
    EXPECT_EQ(standin::createdCount(), 0) << what;
    expectRefused(c.plugin, sentence.c_str(), what + ", refused as " + c.refusal);
    standin::reset();
  }
}

// The valid call with the optional last input of each BLOCKDCT_OPTIONAL line: its refusal,
// or one result.
TEST_F(GatewayTest, EveryOptionalInputOfTheContractsGetsItsRefusalOrAResult) {
  for (const contracts::Optional &o : contracts::kOptionals) {
    const std::string what = std::string(o.plugin) + " with the last input " + o.value;
    const contracts::Plugin *p = contracts::pluginNamed(o.plugin);
    EXPECT_NE(p, nullptr) << what << ": no contract";
    std::vector<const mxArray *> args;
    if (!p || !makeCall(*p, &args)) continue;
    contracts::Value extra;
    std::string error;
    EXPECT_TRUE(contracts::parseValue(o.value, &extra, &error)) << what << ": " << error;
    if (!error.empty()) continue;
    args.push_back(contracts::makeValue(extra));
    const mxArray *out = call(o.plugin, p->outputs, args);
    if (std::string(o.refusal) == "-") {
      EXPECT_NE(out, nullptr) << what;
      EXPECT_TRUE(standin::reports().empty()) << what << ": " << ::testing::PrintToString(standin::reports());
    } else {
      const std::string sentence = contracts::sentenceOf(o.refusal);
      EXPECT_FALSE(sentence.empty()) << what << ": no refusal " << o.refusal;
      EXPECT_EQ(out, nullptr) << what;
      EXPECT_EQ(standin::createdCount(), 0) << what;
      expectRefused(o.plugin, sentence.c_str(), what + ", refused as " + o.refusal);
    }
    standin::reset();
  }
}

// A host that hands back an array other than the one asked for: the valid call of every
// plug-in refuses it. (An 8x8 array for a stack is the transforms' case: not every valid
// call asks for a stack.)
TEST_F(GatewayTest, EveryPluginRefusesAMalformedOutputFromTheHost) {
  using standin::OutputFault;
  const std::pair<OutputFault, const char *> faults[] = {{OutputFault::Empty, "empty"},
                                                         {OutputFault::Single, "single"},
                                                         {OutputFault::Complex, "complex"},
                                                         {OutputFault::FewerElements, "fewer elements"},
                                                         {OutputFault::NoData, "no data"}};
  for (const contracts::Plugin &p : contracts::kPlugins)
    for (const auto &[fault, faultName] : faults) {
      const std::string what = std::string(p.name) + ", output " + faultName;
      std::vector<const mxArray *> args;
      if (!makeCall(p, &args)) return;
      standin::setOutputFault(fault);
      EXPECT_EQ(call(p.name, p.outputs, args), nullptr) << what;
      expectRefused(p.name, kBadOutput, what);
      EXPECT_EQ(standin::createdCount(), 1) << what;
      standin::reset();
    }
}

}  // namespace
}  // namespace blockdct::testing
