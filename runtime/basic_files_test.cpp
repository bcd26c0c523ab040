/*
 * Runs the file statements against a fake DOS that records its requests and can be told to fail
 * the next call of a given function. The tests compare the run-time error number raised, the
 * requests DOS received and the files left behind. Requests are told apart by their int 21h
 * function: 1A sets the transfer address, 3C creates, 3E closes, 41 deletes, 42 seeks, 4E and 4F
 * find first and next. Looped cases that need a clean disk build their own Edition1; the others
 * share the fixture's.
 */
#include "runtime/basic_files.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/printer.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "runtime/runtime_test_support.h"

namespace zembench::basic {
namespace {

// Handed to the statements under test, so that a raised error can be checked for carrying it back.
constexpr std::uint16_t kPgm = 4711;

// Turns a thrown RuntimeError into a value to compare; nullopt means that the statement returned
// normally. An exception of another type passes through and fails the test.
template <class F>
std::optional<RuntimeError> runtime_error_of(F&& statement) {
  try {
    statement();
  } catch (const RuntimeError& e) {
    return e;
  }
  return std::nullopt;
}

// Counts failed requests too, which the close-all test relies on.
std::size_t count_function(const FakeDos& dos, std::uint8_t function) {
  std::size_t n = 0;
  for (const DosRequest& r : dos.requests()) n += r.function == function;
  return n;
}

class BasicFilesTest : public ::testing::Test {
 protected:
  // Must stay the first member: the references below bind to its parts, and members are
  // initialised in declaration order.
  test::Edition1 edition;
  FakePc& machine = edition.fake;
  StatementPrinter& printer = edition.printer;
  Basic& basic = edition.basic;
  FakeDos& dos = machine.dos;
};

TEST(BasicFileErrorTables, DosCodesBecomeRunTimeErrors) {
  // Expected numbers by DOS code 0 to 18; every code above gives 51.
  const std::uint16_t expected[] = {51, 51, 53, 76, 67, 75, 51, 51, 7, 51,
                                    51, 51, 51, 51, 51, 53, 75, 74, 53};
  for (std::uint16_t code = 0; code < 19; ++code) {
    EXPECT_EQ(runtime_error_for_dos_error(code), expected[code]) << code;
  }
  // 19 is the first code past the table's end and 0xFFFF the largest the parameter holds.
  for (std::uint16_t code : {19, 31, 80, 255, 0xFFFF}) {
    EXPECT_EQ(runtime_error_for_dos_error(code), 51) << code;
  }
}

TEST(BasicFileErrorTables, CriticalCodesBecomeRunTimeErrors) {
  const std::uint16_t expected[] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};
  for (std::uint8_t code = 0; code < 16; ++code) {
    EXPECT_EQ(runtime_error_for_critical_error(code), expected[code]) << int{code};
  }
  // The table ends at code 15, so 16 is the first to take the fallback.
  EXPECT_EQ(runtime_error_for_critical_error(16), 51);
}

TEST_F(BasicFilesTest, OpenCreatesTheUpperCasedNameAndMovesToEndAndStart) {
  open_for_output(basic, 1, "test.$$$", kPgm);
  ASSERT_EQ(basic.open_files.size(), 1u);
  const FileBlock& block = basic.open_files[0];
  EXPECT_EQ(block.number, 1);
  EXPECT_EQ(block.mode, kModeSequentialOutput);
  EXPECT_TRUE(block.disk);
  EXPECT_EQ(block.position, 0u);
  EXPECT_EQ(block.column, 0);

  const auto& r = dos.requests();
  // Nothing was cleared beforehand, so this also requires that the set-up leaves no requests of
  // its own in the record.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].function, 0x3C);
  EXPECT_EQ(r[0].name, "TEST.$$$");
  EXPECT_EQ(r[0].error, 0);
  EXPECT_EQ(r[1].function, 0x42);
  // For a seek, the fake's count field carries the origin. The order matters: the answer of the
  // last seek, to the start, is what leaves position at 0.
  EXPECT_EQ(r[1].count, static_cast<std::uint32_t>(SeekOrigin::kEnd));
  EXPECT_EQ(r[1].handle, block.handle);
  EXPECT_EQ(r[2].function, 0x42);
  EXPECT_EQ(r[2].count, static_cast<std::uint32_t>(SeekOrigin::kStart));
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"TEST.$$$"});
}

TEST_F(BasicFilesTest, PrintWritesEachItemAtOnceAndTracksTheBlock) {
  open_for_output(basic, 3, "out", kPgm);
  std::vector<std::string> seen;
  // The hook reads the file at each write, after the bytes are stored. A buffered or joined write
  // would therefore show up as a missing or longer entry in seen.
  dos.on_write([&](const FakeDos& d) { seen.push_back(d.file("OUT").value_or("?")); });
  print_file_string_item(basic, 3, "abc", kPgm);
  EXPECT_EQ(basic.open_files[0].column, 3);
  print_file_string_item(basic, 3, "de", kPgm);
  EXPECT_EQ(basic.open_files[0].column, 5);
  end_file_line(basic, 3, kPgm);
  EXPECT_EQ(basic.open_files[0].column, 0);
  // 3 + 2 + 2 bytes: the CR LF counts towards the position, while the column goes back to 0.
  EXPECT_EQ(basic.open_files[0].position, 7u);
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", "abcde", "abcde\r\n"}));
}

TEST_F(BasicFilesTest, StatementErrorsOfTheProgramItself) {
  open_for_output(basic, 1, "a", kPgm);
  // Drops the create and the seeks of the open above, so that the check for no requests covers the
  // cases alone.
  dos.clear_requests();
  struct Case {
    const char* label;
    std::function<void()> statement;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"file number already open", [&] { open_for_output(basic, 1, "b", kPgm); }, 55},
      {"print to a number not open", [&] { print_file_string_item(basic, 2, "x", kPgm); }, 52},
      {"line end to a number not open", [&] { end_file_line(basic, 2, kPgm); }, 52},
      {"empty name at kill", [&] { kill_file(basic, "", kPgm); }, 5},
      {"empty name at open", [&] { open_for_output(basic, 2, "", kPgm); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto e = runtime_error_of(c.statement);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number, c.error);
    EXPECT_EQ(e->pgm_ctr, kPgm);
  }
  EXPECT_TRUE(dos.requests().empty()) << "none of these reaches DOS";
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"A"});
}

TEST_F(BasicFilesTest, AnExistingFileInAnyCaseIsErrorFiftyEightAndStaysAsItWas) {
  for (const char* existing : {"test.$$$", "TEST.$$$", "Test.$$$"}) {
    SCOPED_TRACE(existing);
    // A new machine each round; otherwise the file from the round before would collide with this
    // one's name.
    test::Edition1 edition1;
    FakePc& fresh = edition1.fake;
    Basic& b = edition1.basic;
    fresh.dos.add_file(existing, "not ours");
    auto e = runtime_error_of([&] { open_for_output(b, 1, "test.$$$", kPgm); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number, 58);
    EXPECT_TRUE(b.open_files.empty());
    // Error 58 comes from the create call itself, which refuses an existing name, so the old
    // contents are never truncated.
    EXPECT_EQ(fresh.dos.file(existing), "not ours");
    EXPECT_EQ(fresh.dos.file_names(), std::vector<std::string>{existing});
  }
}

TEST_F(BasicFilesTest, AShortWriteIsDiskFullAndTheBytesStay) {
  open_for_output(basic, 1, "f", kPgm);
  // The first item takes 4 of the 5 bytes. Of "5678" only the "5" fits, so DOS reports success
  // with 1 byte written, and that count below 4 is what raises 61.
  dos.set_disk_capacity(5);
  print_file_string_item(basic, 1, "1234", kPgm);
  auto e = runtime_error_of([&] { print_file_string_item(basic, 1, "5678", kPgm); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->number, 61);
  EXPECT_EQ(dos.file("F"), "12345");
  EXPECT_EQ(basic.open_files.size(), 1u) << "the end of the program still closes it";
}

// The last case repeats the write-protected code without the program's handler: critical_pending
// then stays false, and the number comes from the DOS error code, 51 instead of 70.
TEST_F(BasicFilesTest, CriticalErrorsTakeTheCriticalTableOnlyWithTheHandler) {
  struct Case {
    bool handler;
    std::uint8_t critical_code;
    std::uint16_t error;
  };
  const Case cases[] = {
      {true, critical::kWriteProtected, 70},  {true, critical::kDriveNotReady, 71},
      {true, critical::kGeneralFailure, 57},  {true, critical::kWriteFault, 72},
      {false, critical::kWriteProtected, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "handler " << c.handler << " code " << int{c.critical_code});
    test::Edition1 edition1;
    FakePc& fresh = edition1.fake;
    Basic& b = edition1.basic;
    // Start-up installs the program's handler; without it DOS answers alone.
    if (!c.handler) fresh.dos.set_critical_error_handler(std::move(edition1.previous_handler));
    // Makes the next create call meet a critical error with this code.
    fresh.dos.critical_next(0x3C, c.critical_code);
    auto e = runtime_error_of([&] { open_for_output(b, 1, "test.$$$", kPgm); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number, c.error);
    // With the handler, the flag was set during the create and cleared again just before the error
    // was raised.
    EXPECT_FALSE(b.critical_pending);
    EXPECT_TRUE(fresh.dos.file_names().empty());
  }
}

TEST_F(BasicFilesTest, TheHandlerRecordsAndAnswersIgnore) {
  // Answers kAbort, unlike the program's handler, so that the two can be told apart when each is
  // called below.
  CriticalErrorHandler before = [](const CriticalError&) { return CriticalResponse::kAbort; };
  dos.set_critical_error_handler(before);
  CriticalErrorHandler previous = install_critical_handler(basic);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous(CriticalError{}), CriticalResponse::kAbort);
  // Putting the earlier handler back hands over the program's own, which can then be called
  // directly without a failing disk call.
  CriticalErrorHandler ours = dos.set_critical_error_handler(previous);
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours(CriticalError{critical::kDriveNotReady, true}), CriticalResponse::kIgnore);
  EXPECT_TRUE(basic.critical_pending);
  EXPECT_EQ(basic.critical_code, critical::kDriveNotReady);
}

TEST_F(BasicFilesTest, AnOldCriticalErrorDoesNotNameALaterFailure) {
  install_critical_handler(basic);
  // Stands for a critical error left by an earlier call. The open must clear it before the create;
  // otherwise the failure would be numbered 70 from the critical table, not 75 from the DOS code
  // for access denied.
  basic.critical_pending = true;
  basic.critical_code = critical::kWriteProtected;
  dos.fail_next(0x3C, dos_error::kAccessDenied);
  auto e = runtime_error_of([&] { open_for_output(basic, 1, "x", kPgm); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->number, 75);
}

TEST_F(BasicFilesTest, CloseReleasesTheBlockAndIgnoresNumbersNotOpen) {
  // With nothing open, the statement returns before it reaches DOS.
  close_file(basic, 1, kPgm);
  EXPECT_TRUE(dos.requests().empty());
  open_for_output(basic, 1, "a", kPgm);
  open_for_output(basic, 2, "b", kPgm);
  close_file(basic, 1, kPgm);
  ASSERT_EQ(basic.open_files.size(), 1u);
  // Closing the first of two blocks must erase that one alone; the second moves down to index 0.
  EXPECT_EQ(basic.open_files[0].number, 2);
  EXPECT_EQ(count_function(dos, 0x3E), 1u);
}

TEST_F(BasicFilesTest, CloseAllClosesEveryHandleEvenWhenOneFails) {
  open_for_output(basic, 1, "a", kPgm);
  open_for_output(basic, 2, "b", kPgm);
  dos.clear_requests();
  // Only the first close fails. The second must still be requested, and the list emptied, with no
  // run-time error thrown.
  dos.fail_next(0x3E, dos_error::kInvalidHandle);
  close_all_files(basic);
  EXPECT_TRUE(basic.open_files.empty());
  EXPECT_EQ(count_function(dos, 0x3E), 2u);
}

TEST_F(BasicFilesTest, KillSearchesAndDeletesTheFoundName) {
  dos.add_file("TEST.$$$", "x");
  dos.add_file("OTHER", "y");
  kill_file(basic, "test.$$$", kPgm);
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"OTHER"});
  std::vector<std::uint8_t> functions;
  for (const DosRequest& r : dos.requests()) functions.push_back(r.function);
  // The transfer address has to be set before the search, because the found name is read from that
  // area. The closing find next answers "no more files", which ends the loop normally.
  EXPECT_EQ(functions, (std::vector<std::uint8_t>{0x1A, 0x4E, 0x41, 0x4F}));
  EXPECT_EQ(dos.requests()[1].name, "test.$$$") << "the kill statement passes the name unchanged";
  // The delete uses the name that the search found, not the one given to the statement.
  EXPECT_EQ(dos.requests()[2].name, "TEST.$$$");
  EXPECT_EQ(dos.requests()[3].error, dos_error::kNoMoreFiles);
}

TEST_F(BasicFilesTest, KillFailures) {
  struct Case {
    const char* label;
    std::uint8_t function;
    std::uint16_t dos_code;
    bool file_present;
    std::uint16_t error;
  };
  // Function 0 means that no failure is injected: the first case fails because the disk is empty.
  // In the last case the file is already deleted when find next fails, and an error other than "no
  // more files" must still be raised.
  const Case cases[] = {
      {"nothing to find", 0, 0, false, 53},
      {"search answers file not found", 0x4E, dos_error::kFileNotFound, true, 53},
      {"search refused", 0x4E, dos_error::kPathNotFound, true, 76},
      {"delete refused", 0x41, dos_error::kAccessDenied, true, 75},
      {"search continued badly", 0x4F, dos_error::kAccessDenied, true, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::Edition1 edition1;
    FakePc& fresh = edition1.fake;
    Basic& b = edition1.basic;
    if (c.file_present) fresh.dos.add_file("TEST.$$$", "x");
    if (c.function != 0) fresh.dos.fail_next(c.function, c.dos_code);
    auto e = runtime_error_of([&] { kill_file(b, "test.$$$", kPgm); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number, c.error);
  }
}

TEST_F(BasicFilesTest, ACriticalErrorInTheSearchTakesTheCriticalTable) {
  install_critical_handler(basic);
  dos.add_file("TEST.$$$", "x");
  dos.critical_next(0x4E, critical::kDriveNotReady);
  auto e = runtime_error_of([&] { kill_file(basic, "test.$$$", kPgm); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->number, 71);
  EXPECT_FALSE(basic.critical_pending);
  // The search failed before any delete was requested, so the file remains.
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"TEST.$$$"});
}

}  // namespace
}  // namespace zembench::basic
