/*
 * Tests the description of machine, build and settings that accompanies a report, from a processor
 * listing up to the commit stamp written by a CMake script. Fixed text and settings go straight to
 * the functions and the results are compared. Commit and build time are also sent through a JSON
 * export and read back. The last test runs the stamp script in a shell on a temporary tree, with
 * cases that depend on their order.
 */
#include "report/measure/build_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "report/output/json/json.h"
#include "report/output/reader/export_reader.h"

namespace zembench::report {
namespace {

struct CpuCase {
  const char* cpuinfo;
  const char* model;
};

TEST(BuildInfo, CpuModelIsTheFirstModelNameLine) {
  // A carriage return and trailing blanks are cut from the model, the blank after the colon is
  // optional, and a plain "model" line does not count. Without a match the result is empty.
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
  // The length was asserted first, so index 10 exists; it follows the ten characters of
  // 2024-05-01. The 24 characters are 10 for the date, 1 for the T, 8 for the time and 5 for the
  // offset.
  EXPECT_EQ(c.date[10], 'T') << c.date;
}

TEST(BuildInfo, ContextNamesTheCommitAndTheBuildTime) {
  const Context c = current_context(1, std::nullopt);
  // regex_match must cover the whole string, so a suffix is accepted after a hash but not after a
  // bare "unknown".
  EXPECT_TRUE(
      std::regex_match(c.commit, std::regex("[0-9a-f]{7,40}(\\+dirty|\\+unknown)?|unknown")))
      << c.commit;
  EXPECT_TRUE(std::regex_match(c.built, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
      << c.built;
  // Both travel in an export and come back.
  Report r;
  r.context = c;
  std::string error;
  const std::optional<Report> back = report_from_json(to_json(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->context.commit, c.commit);
  EXPECT_EQ(back->context.built, c.built);
}

// The stamp's script on a directory that is no checkout, on a fresh
// checkout and on the same with a tracked file changed.
TEST(BuildInfo, TheStampNamesTheCommitAndMarksAModifiedTree) {
  if (std::system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "no git";
  // mkdtemp writes the chosen name over the six X's in place, so the path must be a mutable
  // string, and pattern holds the real directory name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "stamp.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path tree = dir / "tree", stamp = dir / "stamp.cpp";
  std::filesystem::create_directory(tree);
  struct Case {
    const char* name;
    const char* setup;   // run in the tree
    const char* commit;  // the pattern of the commit named
  };
  // The cases share one tree and build on each other: the second commits the file that the third
  // then changes, so their order matters.
  const Case cases[] = {
      {"no checkout", "true", "unknown"},
      {"a checkout",
       "git init -q . && echo one > file && git add file && "
       "git -c user.name=test -c user.email=test@example.invalid -c commit.gpgsign=false commit "
       "-qm one",
       "[0-9a-f]{12}"},
      {"a modified tree", "echo two > file", "[0-9a-f]{12}\\+dirty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string setup = "cd '" + tree.string() + "' && (" + c.setup + ")";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    // The quotes keep paths with blanks in one piece. The -D definitions stand before -P because
    // CMake wants them there for a script to see them.
    const std::string run = std::string("'") + ZEMBENCH_CMAKE_COMMAND + "' -DSOURCE_DIR='" +
                            tree.string() + "' -DOUTPUT='" + stamp.string() + "' -P '" +
                            ZEMBENCH_BUILD_STAMP_SCRIPT + "'";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in(stamp);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string written = text.str();
    // The match keeps iterators into the searched string, so written has to be a named string that
    // outlives m.
    ASSERT_TRUE(
        std::regex_search(written, m, std::regex("build_commit\\(\\) \\{ return \"([^\"]*)\"")))
        << written;
    EXPECT_TRUE(std::regex_match(m[1].str(), std::regex(c.commit))) << m[1];
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zembench::report
