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

// Passes every call on to the run directory's files, but flips one bit of
// one byte in the n-th write: the file on disk is then wrong in that bit.
class BitFlippingFiles final : public DosFiles {
 public:
  BitFlippingFiles(DosFiles& next, int write_number, std::size_t byte, std::uint8_t bit)
      : next_(next), write_number_(write_number), byte_(byte), bit_(bit) {}
  DosResult<std::uint16_t> read(DosHandle h, std::span<std::uint8_t> buffer) override {
    return next_.read(h, buffer);
  }
  DosResult<std::uint16_t> write(DosHandle h, std::span<const std::uint8_t> bytes) override {
    if (++writes_ != write_number_ || byte_ >= bytes.size()) return next_.write(h, bytes);
    std::vector<std::uint8_t> spoilt(bytes.begin(), bytes.end());
    spoilt[byte_] ^= bit_;
    return next_.write(h, spoilt);
  }
  DosResult<std::uint16_t> device_info(DosHandle h) override { return next_.device_info(h); }
  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) override {
    return next_.create(name, attributes);
  }
  DosResult<std::uint16_t> close(DosHandle h) override { return next_.close(h); }
  DosResult<std::uint16_t> remove(std::string_view name) override { return next_.remove(name); }
  DosResult<std::uint32_t> seek(DosHandle h, SeekOrigin origin, std::int32_t offset) override {
    return next_.seek(h, origin, offset);
  }
  DosResult<std::uint16_t> get_attributes(std::string_view name) override {
    return next_.get_attributes(name);
  }
  void set_transfer_address(DiskTransferArea* dta) override { next_.set_transfer_address(dta); }
  DosResult<std::uint16_t> find_first(std::string_view pattern, std::uint16_t attributes) override {
    return next_.find_first(pattern, attributes);
  }
  DosResult<std::uint16_t> find_next() override { return next_.find_next(); }
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override {
    return next_.set_critical_error_handler(std::move(handler));
  }

 private:
  DosFiles& next_;
  int write_number_;
  std::size_t byte_;
  std::uint8_t bit_;
  int writes_ = 0;
};

// One flipped bit in one write of the test file fails the run with a
// message that names the byte; the run before it, and the same kernel
// without the fault, pass.  Nothing stays in the run directory.
TEST_F(SessionTest, AFlippedBitInOneWriteOfTheTestFileFailsTheRun) {
  struct Case {
    int edition;
    int write_number;  // counted from the first write of the session
    std::size_t byte;
    std::uint8_t bit;
    const char* message;
  };
  // Edition 1 writes 2000 pieces a run (20 bytes, then CR LF), edition 2
  // 157 (156 of 128 bytes, then 32).  The fault falls in the second run.
  const Case cases[] = {
      {1, 2000 + 1, 0, 0x01, "at byte 0 (30h, expected 31h), in record 1"},
      {1, 2000 + 2 * 500, 1, 0x08, "at byte 10999 (02h, expected 0Ah), in record 500"},
      {2, 157 + 100, 127, 0x20, "at byte 12799 (50h, expected 70h), in record 640"},
      {2, 157 + 157, 31, 0x40, "at byte 19999 (30h, expected 70h), in record 1000"},
  };
  for (const Case& c : cases) {
    const FilesLayer layer = [&c](DosFiles& next) {
      return std::make_unique<BitFlippingFiles>(next, c.write_number, c.byte, c.bit);
    };
    std::unique_ptr<Session> s = c.edition == 1 ? make_edition1_session(dir_fd_, layer)
                                                : make_edition2_session(dir_fd_, layer);
    const RunResult clean = s->run(Benchmark::kFileWriting);
    EXPECT_TRUE(clean.problems.empty()) << c.message << ": " << joined(clean.problems);
    const RunResult spoilt = s->run(Benchmark::kFileWriting);
    ASSERT_EQ(spoilt.problems.size(), 1u) << c.message << ": " << joined(spoilt.problems);
    EXPECT_NE(spoilt.problems.front().find(c.message), std::string::npos)
        << spoilt.problems.front();
    EXPECT_TRUE(s->run(Benchmark::kFileWriting).problems.empty()) << c.message;
    EXPECT_TRUE(fs::is_empty(path_)) << c.message;
  }
}

}  // namespace
}  // namespace zembench::report
