#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/output/text/text.h"
#include "report/output/writer_test_support.h"
#include "report/stats/builds.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// A single export, then a session of two builds, the second 20 % slower on
// I edition 1: the text names both kinds of step and marks the change.
TEST(HistoryOutput, TextMarksStepsWithinOneSessionAndTheChange) {
  std::string error;
  std::optional<History> h = make_history({build("aaa", 1), build("bbb", 1), build("ccc", 1.2)},
                                          kDefaultThreshold, error, {0, 1, 1});
  ASSERT_TRUE(h) << error;
  h->labels = {"old.json", "s.json build 1 (this build)", "s.json build 2 (build-1)"};
  const std::string text = history_text(*h);
  EXPECT_EQ(text.rfind("History of 3 builds from 2 exports, oldest first:\n", 0), 0u) << text;
  // Every series has one step within the session; I edition 1's is the change.
  EXPECT_EQ(count(text, "one session\n"), 12u) << text;
  EXPECT_NE(text.find("\nI edition 1\n  2 / 1 "), std::string::npos) << text;
  const std::size_t i1 = text.find("\nI edition 1\n");
  const std::size_t step = text.find("  3 / 2 ", i1);
  const std::string line = text.substr(step, text.find('\n', step) - step);
  EXPECT_NE(line.find("slower"), std::string::npos) << line;
  EXPECT_NE(line.find("<- changed"), std::string::npos) << line;
  EXPECT_EQ(count(text, "<- changed"), 1u) << text;
  EXPECT_NE(text.find("paired round by round"), std::string::npos) << text;
  EXPECT_NE(text.find("different sessions"), std::string::npos) << text;
  for (std::size_t at = 0, next; at < text.size(); at = next + 1) {
    next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    EXPECT_LE(next - at, 80u) << text.substr(at, next - at);
  }
}

}  // namespace
}  // namespace zembench::report
