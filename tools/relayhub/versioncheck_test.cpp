/*
 * Runs the version check on the accepted pair and on a table of refused argument lists. Each
 * refusal must contain its row's message fragment, so a row passes only when it is refused for the
 * expected reason.
 */
#include "tools/relayhub/versioncheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace relayhub {
namespace {

TEST(VersionCheck, AcceptsOnlyTheKnownClient) {
  EXPECT_NO_THROW(CheckCanLoadCollections(std::vector{CallValue::OfText("7.1.18.10"), CallValue::OfInteger(5)}));
  // A short text (tag 4) carries the same version.
  EXPECT_NO_THROW(
      CheckCanLoadCollections(std::vector{CallValue::OfText("7.1.18.10", 4), CallValue::OfInteger(5)}));
}

TEST(VersionCheck, RefusesOtherVersionsAndShapes) {
  struct Case {
    std::vector<CallValue> args;
    const char* reason;
  };
  // The rows vary values, types and counts. The swapped pair shows the order of the checks: its
  // integer 5 comes first, so the type of argument 0 is reported and no value is compared.
  const std::vector<Case> cases = {
      {{CallValue::OfText("7.1.18.9"), CallValue::OfInteger(5)}, "client version 7.1.18.9 is not supported"},
      {{CallValue::OfText("7.1.18.10 "), CallValue::OfInteger(5)}, "is not supported"},
      {{CallValue::OfText("7.1.18.10"), CallValue::OfInteger(4)}, "collection format 4 is not supported"},
      {{CallValue::OfInteger(5), CallValue::OfText("7.1.18.10")}, "argument 0 (client version) must be a text"},
      {{CallValue::OfText("7.1.18.10"), CallValue::OfText("5")}, "argument 1 (collection format) must be an integer"},
      {{CallValue::OfText("7.1.18.10"), CallValue::OfOther(3)}, "got a value of tag 3"},
      {{CallValue::OfText("7.1.18.10")}, "expects 2 arguments"},
      {{CallValue::OfText("7.1.18.10"), CallValue::OfInteger(5), CallValue::OfInteger(0)}, "got 3"},
      {{}, "got 0"},
  };
  for (const Case& c : cases) {
    try {
      CheckCanLoadCollections(c.args);
      // Reached only when nothing was thrown. ADD_FAILURE records the failure without leaving the
      // loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const CallError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace relayhub
