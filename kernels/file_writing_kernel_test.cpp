/*
 * Runs the file writing kernels of both editions against a fake DOS and checks the requests they
 * send, the bytes that reach the file, and what is left in the directory afterwards. Faults are
 * armed on the fake before a run, or from a hook during it, and hit the next request of the chosen
 * function. The request log, file contents, console output and clock count are then compared with
 * lists built here. The editions differ in how they fail: edition 1 leaves through a RuntimeError
 * with a number and statement, while edition 2 finishes its run and writes one line to standard
 * error.
 */
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_files.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/runtime_test_support.h"

namespace zembench {
namespace {

// A DOS request as a short line: function, then the size for reads,
// writes and seeks, the name for name calls, and the error if there was
// one.  Requests on the console handles are left out by the callers.
std::string describe(const DosRequest& r) {
  // Function numbers appear as two hex digits, but counts and errors in decimal. A 20-byte write
  // reads "40 20", and a search that ends with DOS error 18 reads "4F !18".
  char fn[8];
  std::snprintf(fn, sizeof fn, "%02X", r.function);
  std::string s = fn;
  switch (r.function) {
    case 0x40:
    case 0x42: s += " " + std::to_string(r.count); break;
    case 0x3C:
    case 0x41:
    case 0x43:
    case 0x4E: s += " " + r.name; break;
    default: break;
  }
  if (r.error != 0) s += " !" + std::to_string(r.error);
  return s;
}

// Only read, write and device-control requests are tested for a console handle. A close or seek
// therefore stays in the filtered list whatever its handle, and so does device control on a file,
// which is the "44" in edition 2's list.
bool is_console(const DosRequest& r) {
  const bool handle_call = r.function == 0x3F || r.function == 0x40 || r.function == 0x44;
  return handle_call && r.handle <= kStdErr;
}

std::vector<std::string> file_requests(const FakeDos& dos) {
  std::vector<std::string> out;
  for (const DosRequest& r : dos.requests()) {
    if (!is_console(r)) out.push_back(describe(r));
  }
  return out;
}

// Console requests are skipped, so a count for 0x40 covers writes to the test file and not the
// start, finish or error lines of edition 2.
std::size_t count_function(const FakeDos& dos, std::uint8_t function) {
  std::size_t n = 0;
  for (const DosRequest& r : dos.requests()) n += r.function == function && !is_console(r);
  return n;
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Turns the way a statement ended into a value: the caught error, or nullopt if it ran to its end.
// Exceptions of other types pass through and fail the test.
template <class F>
std::optional<basic::RuntimeError> runtime_error_of(F&& statement) {
  try {
    statement();
  } catch (const basic::RuntimeError& e) {
    return e;
  }
  return std::nullopt;
}

// Edition 1 on the double after its start-up: printer on the text page,
// critical-error handler installed.
struct Edition1 : test::Edition1 {
  // These references name members of the base, which is constructed first, so they are valid as
  // soon as they are bound.
  FakePc& machine = fake;
  basic::Basic& b = basic;
  void run() { test::Edition1::run(basic::FileWritingKernel); }
};

// The expected log of one undisturbed run, 2008 requests in all: create and two seeks, then 1000
// pairs of a 20-byte text and a 2-byte line end, then the close. The delete is a search: set the
// transfer area, find the first match, delete it, and look for another until error 18 says there
// is none. The search carries the name as the kernel spells it, the create and delete carry it in
// capitals.
std::vector<std::string> edition1_requests() {
  std::vector<std::string> r{"3C TEST.$$$", "42 2", "42 0"};
  for (int i = 0; i < 1000; ++i) {
    r.push_back("40 20");
    r.push_back("40 2");
  }
  r.insert(r.end(), {"3E", "1A", "4E test.$$$", "41 TEST.$$$", "4F !18"});
  return r;
}

// The kernel deletes its file before it returns, so the content has to be copied from the write
// hook while the file still exists. The second run on the same machine shows that neither the
// static variables nor the file table carry anything over.
TEST(FileWritingKernel1, WritesTwoThousandRequestsThenDeletesItsFile) {
  Edition1 e;
  std::string content_at_last_write;
  std::vector<int> clock_reads_at_writes;
  e.machine.dos.on_write([&](const FakeDos& d) {
    if (auto f = d.file("TEST.$$$")) content_at_last_write = *f;
    clock_reads_at_writes.push_back(e.machine.clock.reads());
  });
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    e.machine.dos.clear_requests();
    content_at_last_write.clear();
    clock_reads_at_writes.clear();
    const int reads_before = e.machine.clock.reads();
    e.run();
    EXPECT_EQ(file_requests(e.machine.dos), edition1_requests());
    EXPECT_EQ(content_at_last_write, repeated("1234567890qwertyuiop\r\n", 1000));
    EXPECT_TRUE(e.machine.dos.file_names().empty());
    EXPECT_TRUE(e.b.open_files.empty());
    EXPECT_EQ(e.machine.clock.reads(), reads_before + 2);
    // Every write lies between the two clock readings.
    ASSERT_EQ(clock_reads_at_writes.size(), 2000u);
    // One clock reading must already be made at each write and the second still be to come, which
    // puts all file output inside the timed interval.
    for (int reads : clock_reads_at_writes) ASSERT_EQ(reads, reads_before + 1);
  }
  // Every write goes to the file's handle.
  DosHandle handle = 0;
  // The log was cleared at the start of each run, so this looks at the second run alone. The seek
  // after the create supplies the handle that the writes and the close must use.
  for (const DosRequest& r : e.machine.dos.requests()) {
    if (r.function == 0x42) handle = r.handle;
    if (r.function == 0x40 || r.function == 0x3E) {
      EXPECT_EQ(r.handle, handle);
    }
  }
  // Handles 0 to 4 are the standard DOS devices, so a newly created file gets 5 or higher.
  EXPECT_GE(handle, 5);
  const auto screen = e.machine.screen_text();
  EXPECT_EQ(screen[0], "start");
  EXPECT_EQ(screen[1], "Finish");
  EXPECT_EQ(screen[2], "start");
  EXPECT_EQ(screen[3], "Finish");
}

// DOS names ignore case, so each spelling must block the create. The error comes from the open
// statement, hence offset 10, and ends the run before a write or delete is sent.
TEST(FileWritingKernel1, AFileThatWasThereIsErrorFiftyEightAndUntouched) {
  for (const char* existing : {"test.$$$", "TEST.$$$", "Test.$$$"}) {
    SCOPED_TRACE(existing);
    Edition1 e;
    e.machine.dos.add_file(existing, "somebody's data");
    auto err = runtime_error_of([&] { e.run(); });
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->number, 58);
    EXPECT_EQ(err->pgm_ctr, basic::stmt::kFileKernel + 10);
    EXPECT_EQ(e.machine.dos.file(existing), "somebody's data");
    EXPECT_EQ(e.machine.dos.file_names(), std::vector<std::string>{existing});
    EXPECT_EQ(count_function(e.machine.dos, 0x40), 0u);
    EXPECT_EQ(count_function(e.machine.dos, 0x41), 0u);
  }
}

TEST(FileWritingKernel1, AFullDiskIsErrorSixtyOneAndLeavesThePartlyWrittenFile) {
  Edition1 e;
  e.machine.dos.set_disk_capacity(16384);
  auto err = runtime_error_of([&] { e.run(); });
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->number, 61);
  EXPECT_EQ(err->pgm_ctr, basic::stmt::kFileKernel + 20);
  const std::string full = repeated("1234567890qwertyuiop\r\n", 1000);
  EXPECT_EQ(e.machine.dos.file("TEST.$$$"), full.substr(0, 16384));
  // 744 records fill 16368 bytes; the 745th text stores only 16 of its 20.
  EXPECT_EQ(count_function(e.machine.dos, 0x40), 2u * 744 + 1);
  // The error left the kernel before its close statement, so the file is still in the table. The
  // single close request counted below is therefore the one close_all_files sends, and the partly
  // written file is not deleted.
  ASSERT_EQ(e.b.open_files.size(), 1u);
  basic::close_all_files(e.b);
  EXPECT_EQ(count_function(e.machine.dos, 0x3E), 1u);
}

// A failing DOS call in each of the kernel's statements, with the DOS
// error code or the critical-error code it answered.
struct Failure {
  // The flag critical decides how code is injected: as a critical-error code, or as the error the
  // call itself returns. The field error is the BASIC error number expected, and statement is the
  // offset from kFileKernel: 10 open, 20 print, 30 close, 40 kill.
  const char* label;
  std::uint8_t function;
  bool critical;
  std::uint16_t code;
  std::uint16_t error;
  std::uint16_t statement;
};

class FileWritingKernel1Failure : public ::testing::TestWithParam<Failure> {};

// The fault hits the first request of its function in the run: for 0x42 the first seek after the
// create, for 0x40 the first text. An empty second screen row proves that "Finish" was not
// printed.
TEST_P(FileWritingKernel1Failure, EndsWithTheRunTimeErrorOfItsTable) {
  const Failure& f = GetParam();
  Edition1 e;
  if (f.critical) {
    e.machine.dos.critical_next(f.function, static_cast<std::uint8_t>(f.code));
  } else {
    e.machine.dos.fail_next(f.function, f.code);
  }
  auto err = runtime_error_of([&] { e.run(); });
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->number, f.error);
  EXPECT_EQ(err->pgm_ctr, basic::stmt::kFileKernel + f.statement);
  // Nothing past the failing statement ran.
  const auto screen = e.machine.screen_text();
  EXPECT_EQ(screen[0], "start");
  EXPECT_EQ(screen[1], "");
}

// What an error means depends on the call that returns it. kNoMoreFiles from the first search is
// error 53, file not found, whereas the same answer from the follow-up search is how a normal
// delete ends. Any other error from that follow-up is still reported, as the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Statements, FileWritingKernel1Failure,
    ::testing::Values(
        Failure{"create access denied", 0x3C, false, dos_error::kAccessDenied, 75, 10},
        Failure{"create path not found", 0x3C, false, dos_error::kPathNotFound, 76, 10},
        Failure{"create too many files", 0x3C, false, dos_error::kTooManyOpenFiles, 67, 10},
        Failure{"create exists", 0x3C, false, dos_error::kFileExists, 58, 10},
        Failure{"create write-protected", 0x3C, true, critical::kWriteProtected, 70, 10},
        Failure{"create not ready", 0x3C, true, critical::kDriveNotReady, 71, 10},
        Failure{"seek invalid handle", 0x42, false, dos_error::kInvalidHandle, 51, 10},
        Failure{"write access denied", 0x40, false, dos_error::kAccessDenied, 75, 20},
        Failure{"write fault", 0x40, true, critical::kWriteFault, 72, 20},
        Failure{"write general failure", 0x40, true, critical::kGeneralFailure, 57, 20},
        Failure{"close invalid handle", 0x3E, false, dos_error::kInvalidHandle, 51, 30},
        Failure{"search finds nothing", 0x4E, false, dos_error::kNoMoreFiles, 53, 40},
        Failure{"search path not found", 0x4E, false, dos_error::kPathNotFound, 76, 40},
        Failure{"delete access denied", 0x41, false, dos_error::kAccessDenied, 75, 40},
        Failure{"delete write-protected", 0x41, true, critical::kWriteProtected, 70, 40},
        Failure{"search next fails", 0x4F, false, dos_error::kAccessDenied, 75, 40}),
    [](const auto& info) {
      // GoogleTest does not accept spaces or hyphens in parameter names, so "create
      // write-protected" becomes "create_write_protected". Labels must stay distinct after this
      // replacement. The cast is needed because isalnum is undefined for negative char values.
      std::string name = info.param.label;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Edition 2 on the double, with its standard streams.
std::vector<std::string> edition2_requests() {
  // The query for an existing file comes first and must answer error 2, not found, before the
  // create is sent. The 1000 texts of 20 characters make 20000 bytes, which leave the stream as
  // 156 pieces of 128 (19968 bytes) and a last one of 32 at the close.
  std::vector<std::string> r{"43 Test !2", "3C Test", "44"};
  for (int i = 0; i < 156; ++i) r.push_back("40 128");
  r.insert(r.end(), {"40 32", "3E", "41 Test"});
  return r;
}

TEST(FileWritingKernel2, WritesThroughTheStreamBufferThenDeletesItsFile) {
  FakePc machine;
  crt::CRuntime rt(machine.pc());
  std::string content_at_last_write;
  // The hook copies the content only while the file exists, so a console write after the delete
  // does not wipe what was captured.
  machine.dos.on_write([&](const FakeDos& d) {
    if (auto f = d.file("Test")) content_at_last_write = *f;
  });
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    machine.dos.clear_requests();
    // The fake's console output accumulates over both runs, so each run is compared from the
    // length reached before it.
    const std::size_t out_before = machine.dos.output(kStdOut).size();
    crt::FileWritingKernel(rt);
    EXPECT_EQ(file_requests(machine.dos), edition2_requests());
    EXPECT_EQ(content_at_last_write, repeated("1234567890qwertzuiop", 1000));
    EXPECT_TRUE(machine.dos.file_names().empty());
    EXPECT_EQ(machine.dos.output(kStdOut).substr(out_before), "Start\r\nFinish\r\n");
    EXPECT_EQ(machine.dos.output(kStdErr), "");
  }
  // Unlike edition 1, this kernel takes no clock reading itself; timing is left to its caller.
  EXPECT_EQ(machine.clock.reads(), 0);
}

// The stderr report: one line, the program's name first.
void expect_one_report(const FakeDos& dos, std::string_view about) {
  // The first line feed must also be the last character, which proves there is one line and no
  // second report. The size assertion keeps the subtraction in the next check from wrapping on
  // empty output.
  const std::string& err = dos.output(kStdErr);
  EXPECT_EQ(err.rfind("zembench2: ", 0), 0u) << err;
  ASSERT_GE(err.size(), 2u);
  EXPECT_EQ(err.substr(err.size() - 2), "\r\n");
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_NE(err.find(about), std::string::npos) << err;
}

TEST(FileWritingKernel2, AFileThatWasThereIsNeitherWrittenNorDeleted) {
  for (const char* existing : {"Test", "test", "TEST"}) {
    SCOPED_TRACE(existing);
    FakePc machine;
    crt::CRuntime rt(machine.pc());
    machine.dos.add_file(existing, "somebody's data");
    crt::FileWritingKernel(rt);
    EXPECT_EQ(machine.dos.file(existing), "somebody's data");
    EXPECT_EQ(machine.dos.file_names(), std::vector<std::string>{existing});
    // Not even a create is sent, because the query before it already finds the file. The kernel
    // then skips the delete too, since was_there ends that condition early.
    EXPECT_EQ(count_function(machine.dos, 0x3C), 0u);
    EXPECT_EQ(count_function(machine.dos, 0x40), 0u);
    EXPECT_EQ(count_function(machine.dos, 0x41), 0u);
    EXPECT_EQ(machine.dos.output(kStdOut), "Start\r\nFinish\r\n");
    expect_one_report(machine.dos, "already");
  }
}

TEST(FileWritingKernel2, AFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  for (std::uint16_t code : {dos_error::kAccessDenied, dos_error::kTooManyOpenFiles}) {
    SCOPED_TRACE(code);
    FakePc machine;
    crt::CRuntime rt(machine.pc());
    machine.dos.fail_next(0x3C, code);
    crt::FileWritingKernel(rt);
    EXPECT_EQ(count_function(machine.dos, 0x40), 0u);
    EXPECT_EQ(count_function(machine.dos, 0x3E), 0u);
    // The kernel skips the delete only for a file that was there before. Here the delete finds
    // nothing, but that must not add a "replaced" notice, because the kernel gives that one only
    // when the create had succeeded.
    EXPECT_EQ(count_function(machine.dos, 0x41), 1u) << "the delete is still attempted";
    EXPECT_TRUE(machine.dos.file_names().empty());
    EXPECT_EQ(machine.dos.output(kStdOut), "Start\r\nFinish\r\n");
    expect_one_report(machine.dos, "DOS error " + std::to_string(code));
  }
}

// A write or the close that fails outright, not for a full disk: the run
// goes on, the file is still deleted, and standard error says why.
TEST(FileWritingKernel2, AFailedWriteOrCloseIsReportedWithItsReason) {
  // As in the edition 1 table, critical selects how code is injected. A critical code shows up in
  // the report as a DOS error number, so the write fault is expected as 29 and the general failure
  // as 31.
  struct Case {
    const char* what;
    std::uint8_t function;
    bool critical;
    std::uint16_t code;
    const char* reported;
  };
  const Case cases[] = {
      {"write access denied", 0x40, false, dos_error::kAccessDenied, "DOS error 5"},
      {"write fault", 0x40, true, critical::kWriteFault, "could not be written (DOS error 29)"},
      {"general failure", 0x40, true, critical::kGeneralFailure, "the disk failed (DOS error 31)"},
      {"close fails", 0x3E, false, dos_error::kInvalidHandle, "DOS error 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePc machine;
    crt::CRuntime rt(machine.pc());
    auto arm = [&] {
      if (c.critical) {
        machine.dos.critical_next(c.function, static_cast<std::uint8_t>(c.code));
      } else {
        machine.dos.fail_next(c.function, c.code);
      }
    };
    // A write fault is armed once the first piece reached the file, so
    // that it meets the file and not the start line on the console.
    bool armed = c.function != 0x40;
    // Only the write cases have to wait for the hook. A close can be armed at once, as the test
    // file is the only one this run closes.
    if (armed) arm();
    machine.dos.on_write([&](const FakeDos& d) {
      if (!armed && d.file("Test")) {
        armed = true;
        arm();
      }
    });
    crt::FileWritingKernel(rt);
    // Guards the test itself: if the hook never saw the file, no fault was injected and the checks
    // below would prove nothing.
    EXPECT_TRUE(armed);
    if (c.function == 0x40) {
      // The failed piece stops the stream: nothing more is written to it.
      EXPECT_EQ(count_function(machine.dos, 0x40), 2u);
    }
    EXPECT_EQ(count_function(machine.dos, 0x3E), 1u);
    EXPECT_EQ(count_function(machine.dos, 0x41), 1u);
    EXPECT_TRUE(machine.dos.file_names().empty());
    EXPECT_EQ(machine.dos.output(kStdOut), "Start\r\nFinish\r\n");
    expect_one_report(machine.dos, c.reported);
    // An outright failure must not be taken for a short write, which has its own message about a
    // full disk.
    EXPECT_EQ(machine.dos.output(kStdErr).find("full"), std::string::npos);
  }
}

TEST(FileWritingKernel2, AFullDiskIsReportedAndTheFileStillDeleted) {
  FakePc machine;
  crt::CRuntime rt(machine.pc());
  // Seven pieces of 128 bytes fill 896 of the 1000, so the eighth can store only 104. That short
  // write is what the kernel reports as a full disk; it still closes and deletes the file, where
  // edition 1 leaves its file behind.
  machine.dos.set_disk_capacity(1000);
  crt::FileWritingKernel(rt);
  EXPECT_EQ(count_function(machine.dos, 0x3E), 1u);
  EXPECT_EQ(count_function(machine.dos, 0x41), 1u);
  EXPECT_TRUE(machine.dos.file_names().empty());
  EXPECT_EQ(machine.dos.output(kStdOut), "Start\r\nFinish\r\n");
  expect_one_report(machine.dos, "disk is full");
}

// What another program does to the directory between the kernel's close and
// its delete.  The delete removes the kernel's own file only: a file whose
// name differs in case stays beside it, and a file that took the test
// file's place is left alone and the delete fails (edition 1: run-time
// error 53, the file not found; edition 2: a notice).
struct Race {
  // The argument own is the name the kernel's file has on the disk, which differs between the
  // editions. own_file_found tells whether the delete should still meet the kernel's own file and
  // so succeed without an error or notice.
  const char* what;
  std::function<void(FakeDos&, const std::string& own)> meanwhile;
  bool own_file_found;
  std::vector<std::string> left;  // names of the other program's files
};

// The variant must differ from the kernel's file name in case alone. It is captured by value
// because the returned functions outlive the string passed in. The replaced case leaves its list
// empty, as the kernel's own name is not known here; both tests fill it in by comparing the text
// of what, so that text must stay the same in all three places.
std::vector<Race> races(const std::string& variant) {
  return {
      {"a case variant appears",
       [variant](FakeDos& d, const std::string&) { d.place_file(variant, "other"); },
       true,
       {variant}},
      {"the file is replaced",
       [](FakeDos& d, const std::string& own) { d.place_file(own, "other"); },
       false,
       {}},
      {"the file goes and a case variant comes",
       [variant](FakeDos& d, const std::string& own) {
         d.drop_file(own);
         d.place_file(variant, "other");
       },
       false,
       {variant}},
  };
}

TEST(FileWritingKernel1, TheDeleteRemovesOnlyTheFileTheKernelCreated) {
  for (const Race& race : races("test.$$$")) {
    SCOPED_TRACE(race.what);
    Edition1 e;
    // Setting the transfer area, 0x1A, is the first request of edition 1's delete. Stepping in
    // there puts the change after the close and before the search that looks for the file.
    e.machine.dos.before_next(0x1A, [&race](FakeDos& d) { race.meanwhile(d, "TEST.$$$"); });
    auto err = runtime_error_of([&] { e.run(); });
    std::vector<std::string> left = race.left;
    if (race.own_file_found) {
      EXPECT_FALSE(err.has_value());
    } else {
      ASSERT_TRUE(err.has_value());
      EXPECT_EQ(err->number, 53);
      EXPECT_EQ(err->pgm_ctr, basic::stmt::kFileKernel + 40);
      if (std::string(race.what) == "the file is replaced") left = {"TEST.$$$"};
    }
    EXPECT_EQ(e.machine.dos.file_names(), left);
    for (const std::string& name : left) EXPECT_EQ(e.machine.dos.file(name), "other");
  }
}

TEST(FileWritingKernel2, TheDeleteRemovesOnlyTheFileTheKernelCreated) {
  for (const Race& race : races("TEST")) {
    SCOPED_TRACE(race.what);
    FakePc machine;
    crt::CRuntime rt(machine.pc());
    // Edition 2 deletes with a single request and no search, so the change has to come right
    // before 0x41.
    machine.dos.before_next(0x41, [&race](FakeDos& d) { race.meanwhile(d, "Test"); });
    crt::FileWritingKernel(rt);
    std::vector<std::string> left = race.left;
    if (race.own_file_found) {
      EXPECT_EQ(machine.dos.output(kStdErr), "");
    } else {
      expect_one_report(machine.dos, "replaced");
      if (std::string(race.what) == "the file is replaced") left = {"Test"};
    }
    EXPECT_EQ(machine.dos.file_names(), left);
    for (const std::string& name : left) EXPECT_EQ(machine.dos.file(name), "other");
    EXPECT_EQ(machine.dos.output(kStdOut), "Start\r\nFinish\r\n");
  }
}

// Edition 2's notice names what stands under the test file's name, in its
// own case; a file may be a test file that an interrupted run left.
TEST(FileWritingKernel2, TheNoticeNamesTheFileThatIsThere) {
  // The notice must repeat the name as it stands in the directory, so "tEsT" is reported as "tEsT"
  // and not as the kernel's own "Test". Both fragments are looked for in the same single line.
  for (const char* existing : {"Test", "tEsT", "TEST"}) {
    SCOPED_TRACE(existing);
    FakePc machine;
    crt::CRuntime rt(machine.pc());
    machine.dos.add_file(existing, "data");
    crt::FileWritingKernel(rt);
    expect_one_report(machine.dos, std::string("a file named ") + existing + " is already here");
    expect_one_report(machine.dos, "interrupted run");
  }
}

}  // namespace
}  // namespace zembench
