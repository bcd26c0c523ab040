#include "report/measure/sessions.h"

#include "platform/dos_names.h"
#include "report/measure/run_directory_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zembench::report {
namespace {

namespace fs = std::filesystem;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "report_sessions.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    dir_fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd_, 0);
  }
  void TearDown() override {
    ::close(dir_fd_);
    fs::remove_all(path_);
  }
  std::unique_ptr<Session> session(int edition) {
    return edition == 1 ? make_edition1_session(dir_fd_) : make_edition2_session(dir_fd_);
  }
  std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += p + "\n";
    return out;
  }

  fs::path path_;
  int dir_fd_ = -1;
};

// Every kernel, twice in a row and after every other kernel, passes every
// check, and nothing stays in the run directory.
TEST_F(SessionTest, EveryKernelOfBothEditionsPassesItsChecks) {
  for (int edition : {1, 2}) {
    std::unique_ptr<Session> s = session(edition);
    EXPECT_EQ(s->edition(), edition);
    for (int round = 0; round < 2; ++round) {
      for (const BenchmarkInfo& i : kBenchmarks) {
        const RunResult r = s->run(i.id);
        EXPECT_TRUE(r.problems.empty()) << i.letter << " edition " << edition << ":\n"
                                        << joined(r.problems);
        EXPECT_GT(r.seconds, 0) << i.letter << " edition " << edition;
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(path_));
}

// A file of the test file's name that the run did not make (another
// process's) fails the run as the directory's fault, not as a wrong
// result, and is left as it was.
TEST_F(SessionTest, SomebodysTestFileMakesTheFileRunFailAndSurvives) {
  struct Case {
    int edition;
    const char* existing;
  };
  const Case cases[] = {{1, "Test.$$$"}, {2, "TEST"}};
  for (const Case& c : cases) {
    std::ofstream(path_ / c.existing) << "keep me";
    try {
      const RunResult r = session(c.edition)->run(Benchmark::kFileWriting);
      ADD_FAILURE() << "edition " << c.edition << " ran: " << joined(r.problems);
    } catch (const RunDirectoryFault& fault) {
      EXPECT_EQ(fault.kind, RunDirectoryFault::Kind::kNameTaken);
      // Named as it is spelt on the disk.
      EXPECT_EQ(fault.name, c.existing);
      EXPECT_NE(describe(fault, "/some/dir")
                    .find("the run directory '/some/dir' holds another process's test file"),
                std::string::npos);
    }
    std::ifstream in(path_ / c.existing);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "keep me");
    fs::remove(path_ / c.existing);
  }
}

}  // namespace
}  // namespace zembench::report
