/*
 * Checks the context of a run: how a processor name is taken out of cpuinfo text, how the measured
 * line changes with the directory of the test files, and that a context made now carries the
 * settings passed in. The first two tests use fixed input; the last reads the running machine, so
 * it asks only for shape and presence there.
 */
#include "report/build_info.h"

#include <gtest/gtest.h>

#include <string>

namespace zembench::report {
namespace {

struct CpuCase {
  const char* cpuinfo;
  const char* model;
};

TEST(BuildInfo, CpuModelIsTheFirstModelNameLine) {
  // The cases fix the trimming: trailing blanks and a carriage return go, a colon needs no blank
  // after it, and "model" alone is not "model name".
  const CpuCase cases[] = {
      {"processor\t: 0\nvendor_id\t: Example\nmodel name\t: Example CPU @ 3.0GHz  \nflags\t: fpu\n",
       "Example CPU @ 3.0GHz"},
      {"model name\t: First\r\nmodel name\t: Second\n", "First"},
      {"model\t\t: 1\nmodel name:NoBlank", "NoBlank"},
      {"processor\t: 0\nmodel\t\t: 1\n", ""},  // no model name line
      {"", ""},
  };
  for (const CpuCase& c : cases) EXPECT_EQ(cpu_model_from(c.cpuinfo), c.model) << c.cpuinfo;
}

TEST(BuildInfo, MeasuredTextNamesWhereTheTestFilesGo) {
  const std::string fresh = measured_text(std::nullopt);
  EXPECT_NE(fresh.find("test files in a fresh temporary directory;"), std::string::npos) << fresh;
  const std::string given = measured_text(std::string("/var/tmp/bench"));
  EXPECT_NE(given.find("test files in '/var/tmp/bench';"), std::string::npos) << given;
  // A given directory must replace the temporary one in the text, not stand beside it.
  EXPECT_EQ(given.find("temporary"), std::string::npos) << given;
  for (const std::string& text : {fresh, given}) {
    EXPECT_NE(text.find("null device one byte per write request"), std::string::npos) << text;
    EXPECT_NE(text.find("emulated display without presenter"), std::string::npos) << text;
  }
}

TEST(BuildInfo, ContextCarriesTheRunSettings) {
  const Context c = current_context(3, std::string("here"));
  EXPECT_EQ(c.warmup, 3);
  EXPECT_EQ(c.measured, measured_text(std::string("here")));
  EXPECT_FALSE(c.cpu.empty());
  EXPECT_FALSE(c.compiler.empty());
  // ISO 8601 with the offset: 2024-05-01T12:00:00+0200.
  ASSERT_EQ(c.date.size(), 24u) << c.date;
  // Index 10 follows the ten characters of the date; the fatal size check above keeps it in range.
  EXPECT_EQ(c.date[10], 'T') << c.date;
}

}  // namespace
}  // namespace zembench::report
