/*
 * Checks on real files that an export is replaced whole or left alone, and how reading treats a
 * byte-order mark. Each test works in a directory of its own, made before it and removed after it.
 * Outputs go through prepare() and, in half the cases, commit(); the directory listing, the text
 * and the permissions are then compared with what was there before.
 */
#include "report/output/files/export_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zembench::report {
namespace {

namespace fs = std::filesystem;

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "export-files-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A directory is iterated in no promised order, so the names are sorted to be comparable with a
  // fixed list.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

struct OutputCase {
  OutputFile::Temporary temporary;
  bool committed;
};

// Either kind of temporary file leaves nothing but the target: the new
// text with the old file's permissions once committed, the old file
// otherwise.
TEST_F(ExportFilesTest, AnOutputLeavesOnlyItsTarget) {
  const OutputCase cases[] = {
      {OutputFile::Temporary::kUnnamedWherePossible, true},
      {OutputFile::Temporary::kUnnamedWherePossible, false},
      {OutputFile::Temporary::kNamed, true},
      {OutputFile::Temporary::kNamed, false},
  };
  for (const OutputCase& c : cases) {
    const fs::path target = dir_ / "o.json";
    std::ofstream(target) << "old";
    // Mode 0640 differs from the 0600 a temporary file is created with, so the check below fails
    // if the old file's mode is not carried over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
      // The inner block destroys the OutputFile before the directory is listed again, so a case
      // without commit() also shows that its destructor leaves no file behind.
      std::string error;
      std::optional<OutputFile> out = OutputFile::prepare(target.string(), error, c.temporary);
      ASSERT_TRUE(out) << error;
      // Nothing is named beside the target before the text is written.
      EXPECT_EQ(names(), std::vector<std::string>{"o.json"});
      if (c.committed) {
        ASSERT_TRUE(out->commit("new", error)) << error;
      }
    }
    EXPECT_EQ(names(), std::vector<std::string>{"o.json"});
    EXPECT_EQ(text_of(target), c.committed ? "new" : "old");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

TEST_F(ExportFilesTest, AByteOrderMarkIsLeftOut) {
  const fs::path file = dir_ / "bom.json";
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF{}";
  std::string error;
  EXPECT_EQ(read_export_file(file.string(), error), "{}");
  // The same three bytes at the end are kept: the mark is dropped as a prefix only.
  std::ofstream(file, std::ios::binary) << "{}\xEF\xBB\xBF";
  EXPECT_EQ(read_export_file(file.string(), error), "{}\xEF\xBB\xBF");
}

}  // namespace
}  // namespace zembench::report
