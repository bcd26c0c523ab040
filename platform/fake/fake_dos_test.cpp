/*
 * Drives a FakeDos call by call and checks the answers together with the request log, which
 * records failed calls as well as successful ones. State carries over from call to call: open
 * handles and their positions, the search that find_next continues, the bytes fed to standard
 * input and the faults waiting to fire. The order of calls inside a test is therefore part of what
 * it checks. Plain tests build their own FakeDos, while the table-driven suites run one body per
 * row. The fault suite starts from a prepared machine, so that a failed call can be shown to have
 * changed nothing.
 */
#include "platform/fake/fake_dos.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zembench {
namespace {

// Views the characters in place without copying, so the text must outlive the call; the literals
// used here do. The length comes from the view, so bytes("12345") is 5 bytes with no terminator.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Makes one read request, not a loop, and cuts the buffer to the count answered. With a buffer of
// 512 and 4 bytes delivered the result has 4 characters, and an empty string means the read
// delivered nothing.
std::string read_all(FakeDos& dos, DosHandle handle, std::size_t buffer_size) {
  std::vector<std::uint8_t> buffer(buffer_size);
  const auto r = dos.read(handle, buffer);
  EXPECT_TRUE(r.ok());
  return std::string(buffer.begin(), buffer.begin() + r.value);
}

// EXPECT_TRUE does not stop the test, so after a failed create the caller goes on with whatever
// value came with the error.
DosHandle create(FakeDos& dos, std::string_view name) {
  const auto r = dos.create(name, 0);
  EXPECT_TRUE(r.ok()) << name << ": error " << r.error;
  return r.value;
}

// ---------------------------------------------------------------------------
// The request log.

TEST(FakeDos, LogsEveryRequestWithItsArgumentsAndAnswer) {
  FakeDos dos;
  DiskTransferArea dta;
  dos.get_time();
  const DosHandle h = create(dos, "test.$$$");
  dos.write(h, bytes("12345"));
  dos.seek(h, SeekOrigin::kEnd, 0);
  dos.device_info(h);
  dos.close(h);
  // Closing the same handle twice is deliberate: the second request must be refused and still be
  // logged, with its error.
  dos.close(h);
  dos.get_attributes("TEST.$$$");
  dos.set_transfer_address(&dta);
  dos.find_first("TEST.$$$", 0);
  dos.remove("TEST.$$$");
  dos.find_next();
  dos.write(kStdOut, bytes("ab"));

  // The entry for create carries the handle it answered, while later entries carry h as an
  // argument. The third field is the byte count of a write, 5 for "12345", but for the seek it is
  // the origin, 2 for kEnd.
  const std::vector<DosRequest> expected = {
      {0x2C, 0, 0, "", 0},
      {0x3C, h, 0, "test.$$$", 0},
      {0x40, h, 5, "", 0},
      {0x42, h, 2, "", 0},
      {0x44, h, 0, "", 0},
      {0x3E, h, 0, "", 0},
      {0x3E, h, 0, "", dos_error::kInvalidHandle},
      {0x43, 0, 0, "TEST.$$$", 0},
      {0x1A, 0, 0, "", 0},
      {0x4E, 0, 0, "TEST.$$$", 0},
      {0x41, 0, 0, "TEST.$$$", 0},
      {0x4F, 0, 0, "", dos_error::kNoMoreFiles},
      {0x40, kStdOut, 2, "", 0},
  };
  EXPECT_EQ(dos.requests(), expected);
  // Clearing empties the log only; tests use it to drop the requests of their own preparation.
  dos.clear_requests();
  EXPECT_TRUE(dos.requests().empty());
}

TEST(FakeDos, TerminateRecordsTheCodeAndThrows) {
  FakeDos dos;
  try {
    dos.terminate(3);
    // Reached only if terminate comes back. FAIL records the failure and returns from the test, so
    // the checks below do not run on a program that never ended.
    FAIL() << "terminate returned";
  } catch (const ProgramTerminated& t) {
    EXPECT_EQ(t.exit_code, 3);
  }
  EXPECT_EQ(dos.exit_code(), 3);
  // The request must be logged before the exception leaves terminate, otherwise the log would be
  // empty here.
  ASSERT_EQ(dos.requests().size(), 1u);
  EXPECT_EQ(dos.requests()[0].function, 0x4C);
}

TEST(FakeDos, TimeAndEnvironmentAreWhatTheTestSet) {
  FakeDos dos;
  dos.set_time(DosTime{23, 59, 58, 99});
  dos.set_environment({"PATH=C:\\", "CGASNOW=yes"});
  EXPECT_EQ(dos.get_time(), (DosTime{23, 59, 58, 99}));
  EXPECT_EQ(dos.environment(), (std::vector<std::string>{"PATH=C:\\", "CGASNOW=yes"}));
}

// ---------------------------------------------------------------------------
// Console handles.

struct DeviceCase {
  DosHandle handle;
  bool device;
  // The expected answer word. The device rows share 0x80, to which standard input adds 1 and
  // standard output adds 2; a redirected handle answers 0.
  std::uint16_t info;
};

constexpr DeviceCase kDevices[] = {
    {kStdIn, true, 0x81},  {kStdOut, true, 0x82},  {kStdErr, true, 0x80},
    {kStdIn, false, 0x00}, {kStdOut, false, 0x00},
};

class FakeDosDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(FakeDosDevice, DeviceInformation) {
  const DeviceCase& c = GetParam();
  FakeDos dos;
  dos.set_character_device(c.handle, c.device);
  const auto r = dos.device_info(c.handle);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value, c.info);
  EXPECT_EQ(is_character_device(r.value), c.device);
}

INSTANTIATE_TEST_SUITE_P(Handles, FakeDosDevice, ::testing::ValuesIn(kDevices));

TEST(FakeDos, DeviceInformationOfFilesAndUnknownHandles) {
  FakeDos dos;
  const DosHandle h = create(dos, "a");
  const auto file = dos.device_info(h);
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(is_character_device(file.value));
  // Handle 9 was never given out: the one create in this test took the lowest free handle.
  EXPECT_EQ(dos.device_info(9).error, dos_error::kInvalidHandle);
}

struct ReadCase {
  const char* what;
  bool device;
  std::size_t buffer;
  std::vector<std::string> reads;  // what each read delivers until 0 bytes
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// All rows read the same eight bytes, "ab\r\n\r\ncd". A console read stops after a line end even
// when the buffer has room, and a line too long for the buffer is continued by the next read: with
// 3 bytes, "ab\r" and then "\n". A redirected read ignores line ends, so 4 bytes give "ab\r\n" and
// then "\r\ncd".
const ReadCase kReads[] = {
    {"console, one line a request", true, 512, {"ab\r\n", "\r\n", "cd"}},
    {"console, line longer than the buffer", true, 3, {"ab\r", "\n", "\r\n", "cd"}},
    {"redirected, as much as fits", false, 512, {"ab\r\n\r\ncd"}},
    {"redirected, buffer by buffer", false, 4, {"ab\r\n", "\r\ncd"}},
};

class FakeDosRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FakeDosRead, StandardInput) {
  const ReadCase& c = GetParam();
  FakeDos dos;
  dos.set_character_device(kStdIn, c.device);
  // Fed in two pieces to show that the second is appended to the first: the redirected rows read
  // across the seam. The closing "cd" has no line end and must still be delivered.
  dos.feed_input("ab\r\n\r\n");
  dos.feed_input("cd");
  for (const std::string& expected : c.reads)
    EXPECT_EQ(read_all(dos, kStdIn, c.buffer), expected) << c.what;
  // Read twice at the end, since running out of input must be a lasting state and not an answer
  // given once.
  EXPECT_EQ(read_all(dos, kStdIn, c.buffer), "") << c.what;
  EXPECT_EQ(read_all(dos, kStdIn, c.buffer), "") << c.what;
  // The log keeps the size asked for, not the 0 bytes delivered.
  EXPECT_EQ(dos.requests().back().count, c.buffer);
}

INSTANTIATE_TEST_SUITE_P(Input, FakeDosRead, ::testing::ValuesIn(kReads));

TEST(FakeDos, OutputHandlesCollectTheirBytesSeparately) {
  FakeDos dos;
  std::vector<std::string> seen;
  // The hook sees the machine after the bytes are stored: its first note is already "Start|", not
  // "|".
  dos.on_write(
      [&](const FakeDos& d) { seen.push_back(d.output(kStdOut) + "|" + d.output(kStdErr)); });
  EXPECT_EQ(dos.write(kStdOut, bytes("Start")).value, 5);
  EXPECT_EQ(dos.write(kStdErr, bytes("!")).value, 1);
  EXPECT_EQ(dos.write(kStdOut, bytes("\r\n")).value, 2);
  EXPECT_EQ(dos.output(kStdOut), "Start\r\n");
  EXPECT_EQ(dos.output(kStdErr), "!");
  EXPECT_EQ(seen, (std::vector<std::string>{"Start|", "Start|!", "Start\r\n|!"}));
}

TEST(FakeDos, RedirectedOutputStillCollects) {
  FakeDos dos;
  dos.set_character_device(kStdOut, false);
  dos.write(kStdOut, bytes("x"));
  EXPECT_EQ(dos.output(kStdOut), "x");
}

// ---------------------------------------------------------------------------
// Files.

TEST(FakeDos, CreateWriteCloseKeepsTheContentUnderTheCreatedName) {
  FakeDos dos;
  const DosHandle h = create(dos, "Test");
  EXPECT_EQ(h, 5);
  EXPECT_EQ(dos.write(h, bytes("1234567890")).value, 10);
  EXPECT_EQ(dos.write(h, bytes("\r\n")).value, 2);
  EXPECT_TRUE(dos.close(h).ok());
  EXPECT_EQ(dos.file("Test"), "1234567890\r\n");
  EXPECT_EQ(dos.file("TEST"), "1234567890\r\n");
  // Lookup ignores case, but the listing keeps the spelling given to create. A shorter name such
  // as "Tes" must not match.
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"Test"});
  EXPECT_FALSE(dos.file("Tes").has_value());
}

// The refusal must come before the content is touched: the old text, the old spelling and the
// number of files all stay as they were, whichever case the existing name has.
TEST(FakeDos, CreateNeverReplacesAFileOfThatNameInAnyCase) {
  for (const char* existing : {"test.$$$", "TEST.$$$", "Test.$$$"}) {
    FakeDos dos;
    dos.add_file(existing, "keep me");
    const auto r = dos.create("TEST.$$$", 0);
    EXPECT_EQ(r.error, dos_error::kFileExists) << existing;
    EXPECT_EQ(dos.file(existing), "keep me") << existing;
    EXPECT_EQ(dos.file_names(), std::vector<std::string>{existing});
    EXPECT_EQ(dos.requests().back().error, dos_error::kFileExists);
  }
}

TEST(FakeDos, HandlesAreTheLowestFreeFromFiveToNineteen) {
  FakeDos dos;
  std::vector<DosHandle> handles;
  // Fifteen files use up handles 5 to 19, so the sixteenth create has none left.
  for (int i = 0; i < 15; ++i) handles.push_back(create(dos, "f" + std::to_string(i)));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(handles[static_cast<std::size_t>(i)], 5 + i);
  EXPECT_EQ(dos.create("one too many", 0).error, dos_error::kTooManyOpenFiles);
  // A create that finds no free handle must not leave an empty file behind.
  EXPECT_FALSE(dos.file("one too many").has_value());
  // Frees a handle in the middle of the range. The next create must take 7 again, which shows that
  // the lowest free handle is searched for and not counted up.
  dos.close(7);
  EXPECT_EQ(create(dos, "again"), 7);
}

TEST(FakeDos, WritesStoreWhatTheDiskHolds) {
  FakeDos dos;
  dos.add_file("other", "12345");
  // The 5 bytes of "other" count against the capacity, which leaves 25 for the new file. The first
  // write takes 20 of them, the second asks for 10 and gets 5, the third gets none.
  dos.set_disk_capacity(5 + 25);
  const DosHandle h = create(dos, "test.$$$");
  EXPECT_EQ(dos.write(h, bytes("12345678901234567890")).value, 20);
  const auto partial = dos.write(h, bytes("1234567890"));
  EXPECT_TRUE(partial.ok());
  EXPECT_EQ(partial.value, 5);
  // A full disk is not an error: the call succeeds with a count below the one asked for, here 0. A
  // caller has to compare the counts to notice it.
  const auto full = dos.write(h, bytes("ab"));
  EXPECT_TRUE(full.ok());
  EXPECT_EQ(full.value, 0);
  EXPECT_EQ(dos.file("test.$$$"), "1234567890123456789012345");
  // Overwriting needs no new space.
  dos.seek(h, SeekOrigin::kStart, 0);
  EXPECT_EQ(dos.write(h, bytes("xyz")).value, 3);
  EXPECT_EQ(dos.file("test.$$$"), "xyz4567890123456789012345");
  // Entry 2 is the partial write, after the create and the first write; add_file and
  // set_disk_capacity are not requests and leave no entry. The log holds the 10 bytes asked for,
  // not the 5 stored.
  EXPECT_EQ(dos.requests()[2].count, 10u);
  EXPECT_EQ(dos.requests()[2].error, 0);
}

TEST(FakeDos, SeekAnswersTheNewPosition) {
  FakeDos dos;
  const DosHandle h = create(dos, "f");
  dos.write(h, bytes("abcdef"));
  struct Step {
    SeekOrigin origin;
    std::int32_t offset;
    std::uint32_t position;
  };
  // The steps build on each other. In a file of 6 bytes, 2 from the start and then 3 onwards gives
  // 5; the end less 1 is 5 again, and 5 back from there is 0.
  for (const Step& s : {Step{SeekOrigin::kEnd, 0, 6}, Step{SeekOrigin::kStart, 0, 0},
                        Step{SeekOrigin::kStart, 2, 2}, Step{SeekOrigin::kCurrent, 3, 5},
                        Step{SeekOrigin::kEnd, -1, 5}, Step{SeekOrigin::kCurrent, -5, 0}}) {
    const auto r = dos.seek(h, s.origin, s.offset);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, s.position);
  }
  // The position is 0 after the last step, so one byte back would lie before the start of the file
  // and is refused.
  EXPECT_EQ(dos.seek(h, SeekOrigin::kCurrent, -1).error, dos_error::kInvalidFunction);
  EXPECT_EQ(dos.seek(42, SeekOrigin::kStart, 0).error, dos_error::kInvalidHandle);
}

TEST(FakeDos, WritingBeyondTheEndFillsTheGapWithZeros) {
  FakeDos dos;
  const DosHandle h = create(dos, "f");
  dos.seek(h, SeekOrigin::kStart, 3);
  dos.write(h, bytes("x"));
  // The length 4 is given explicitly because a string built from the literal alone would end at
  // its first zero byte.
  EXPECT_EQ(dos.file("f"), std::string("\0\0\0x", 4));
}

TEST(FakeDos, ReadsAFileFromItsPosition) {
  FakeDos dos;
  const DosHandle h = create(dos, "f");
  dos.write(h, bytes("hello"));
  // The write left the position at 5, the end of the file. Without this seek the first read would
  // deliver nothing.
  dos.seek(h, SeekOrigin::kStart, 1);
  EXPECT_EQ(read_all(dos, h, 3), "ell");
  EXPECT_EQ(read_all(dos, h, 3), "o");
  EXPECT_EQ(read_all(dos, h, 3), "");
}

struct NameErrorCase {
  const char* what;
  std::uint8_t function;
  std::uint16_t error;
};

void PrintTo(const NameErrorCase& c, std::ostream* os) { *os << c.what; }

// The name calls on a name that does not exist.
const NameErrorCase kMissingName[] = {
    {"delete", 0x41, dos_error::kFileNotFound},
    {"get attributes", 0x43, dos_error::kFileNotFound},
    {"find first", 0x4E, dos_error::kNoMoreFiles},
};

class FakeDosMissing : public ::testing::TestWithParam<NameErrorCase> {};

TEST_P(FakeDosMissing, AnswersItsError) {
  const NameErrorCase& c = GetParam();
  FakeDos dos;
  // The file present is one character shorter than the name asked for, so a match on a prefix
  // would show up as a wrong answer. It must also survive the delete.
  dos.add_file("test.$$", "");
  std::uint16_t error = 0;
  switch (c.function) {
    case 0x41: error = dos.remove("test.$$$").error; break;
    case 0x43: error = dos.get_attributes("test.$$$").error; break;
    case 0x4E: error = dos.find_first("test.$$$", 0).error; break;
  }
  EXPECT_EQ(error, c.error) << c.what;
  EXPECT_EQ(dos.requests().back().error, c.error) << c.what;
  EXPECT_EQ(dos.file("test.$$"), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Calls, FakeDosMissing, ::testing::ValuesIn(kMissingName));

TEST(FakeDos, AttributesOfAnExistingFile) {
  FakeDos dos;
  dos.add_file("Test", "x");
  const auto r = dos.get_attributes("tEsT");
  ASSERT_TRUE(r.ok());
  // The same value that find_first stores at the attribute offset of the transfer area.
  EXPECT_EQ(r.value, 0x20);
}

TEST(FakeDos, RemoveDeletesTheFileWhateverTheCase) {
  FakeDos dos;
  dos.add_file("keep", "k");
  dos.add_file("TEST.$$$", "t");
  EXPECT_TRUE(dos.remove("test.$$$").ok());
  EXPECT_EQ(dos.file_names(), std::vector<std::string>{"keep"});
  EXPECT_EQ(dos.remove("test.$$$").error, dos_error::kFileNotFound);
}

TEST(FakeDos, FindFillsTheTransferAreaAndEndsWithNoMoreFiles) {
  FakeDos dos;
  dos.add_file("other", "zz");
  // 300 bytes do not fit in one byte, so a size stored or read back through its low byte alone
  // would show as 44.
  dos.add_file("TEST.$$$", std::string(300, 'x'));
  DiskTransferArea dta;
  // Must come before find_first, which delivers the name, size and attribute into this area and
  // not in its result.
  dos.set_transfer_address(&dta);
  const auto first = dos.find_first("test.$$$", 0);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(dta.found_name(), "TEST.$$$");
  EXPECT_EQ(dta.found_size(), 300u);
  EXPECT_EQ(dta.bytes[DiskTransferArea::kAttributeOffset], 0x20);
  EXPECT_EQ(dos.find_next().error, dos_error::kNoMoreFiles);
  EXPECT_EQ(dos.find_next().error, dos_error::kNoMoreFiles);
}

TEST(FakeDos, FindWithoutATransferAddressUsesTheDefaultOne) {
  FakeDos dos;
  dos.add_file("a", "");
  // No transfer address was set, so the search has to have an area of its own to write to.
  EXPECT_TRUE(dos.find_first("A", 0).ok());
}

TEST(FakeDos, FindSeesAFileCreatedButNotYetClosed) {
  FakeDos dos;
  DiskTransferArea dta;
  dos.set_transfer_address(&dta);
  const DosHandle h = create(dos, "test.$$$");
  dos.write(h, bytes("abc"));
  ASSERT_TRUE(dos.find_first("TEST.$$$", 0).ok());
  // Name and size are visible at once: the search must not wait for the close to learn of the 3
  // bytes.
  EXPECT_EQ(dta.found_size(), 3u);
}

// ---------------------------------------------------------------------------
// Fault injection.

struct FailCase {
  const char* what;
  std::uint8_t function;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.what; }

const FailCase kFailing[] = {
    {"read", 0x3F},       {"write", 0x40},     {"device info", 0x44}, {"create", 0x3C},
    {"close", 0x3E},      {"delete", 0x41},    {"seek", 0x42},        {"attributes", 0x43},
    {"find first", 0x4E}, {"find next", 0x4F},
};

// Issues one call of the function on a file "f" that exists and is open.
std::uint16_t call(FakeDos& dos, std::uint8_t function, DosHandle h) {
  std::vector<std::uint8_t> buffer(4);
  switch (function) {
    case 0x3F: return dos.read(h, buffer).error;
    case 0x40: return dos.write(h, bytes("data")).error;
    case 0x44: return dos.device_info(h).error;
    // Creates "g" because "f" exists, and a second create of it would be refused even with no
    // fault waiting.
    case 0x3C: return dos.create("g", 0).error;
    case 0x3E: return dos.close(h).error;
    case 0x41: return dos.remove("f").error;
    case 0x42: return dos.seek(h, SeekOrigin::kEnd, 0).error;
    case 0x43: return dos.get_attributes("f").error;
    case 0x4E: return dos.find_first("f", 0).error;
    // Continues the search that SetUp began; without one it would have no next file to find.
    case 0x4F: return dos.find_next().error;
  }
  ADD_FAILURE() << "no such function";
  return 0;
}

class FakeDosFault : public ::testing::TestWithParam<FailCase> {
 protected:
  // Leaves the machine so that each function in the table would succeed: "f" is open and holds
  // "xy", "g" does not exist, and the search for one-character names still has "h" to give. The
  // log is cleared last, so that the tests see only their own requests.
  void SetUp() override {
    handle = create(dos, "f");
    dos.write(handle, bytes("xy"));
    dos.add_file("h", "other");
    dos.find_first("?", 0);  // "f" found, "h" still to come
    dos.clear_requests();
  }
  // The state a failed call must leave alone.
  void expect_untouched() {
    // Calls device_info itself, which adds a log entry and would use up a fault waiting for 0x44.
    // Tests therefore look at the last request first and call this afterwards.
    EXPECT_EQ(dos.file("f"), "xy") << GetParam().what;
    EXPECT_FALSE(dos.file("g").has_value()) << GetParam().what;
    EXPECT_TRUE(dos.device_info(handle).ok()) << GetParam().what << ": handle still open";
  }
  FakeDos dos;
  DosHandle handle = 0;
};

TEST_P(FakeDosFault, FailNextFailsOnlyTheNextCall) {
  const FailCase& c = GetParam();
  dos.fail_next(c.function, dos_error::kAccessDenied);
  // A second fault, for another function, must stay waiting while the first one fires: faults are
  // kept per function and not for whatever call comes next.
  if (c.function != 0x44) dos.fail_next(0x44, dos_error::kAccessDenied);
  EXPECT_EQ(call(dos, c.function, handle), dos_error::kAccessDenied) << c.what;
  ASSERT_FALSE(dos.requests().empty());
  EXPECT_EQ(dos.requests().back().function, c.function);
  EXPECT_EQ(dos.requests().back().error, dos_error::kAccessDenied);
  // Also uses up the second fault, which would otherwise hit the device_info call in
  // expect_untouched.
  if (c.function != 0x44) {
    EXPECT_EQ(dos.device_info(handle).error, dos_error::kAccessDenied);
  }
  expect_untouched();
  // The same call now succeeds, which shows that the fault fired once and that the failure left
  // the state the call depends on.
  EXPECT_EQ(call(dos, c.function, handle), dos_error::kNone) << c.what;
}

TEST_P(FakeDosFault, CriticalNextAsksTheHandlerThenFails) {
  const FailCase& c = GetParam();
  std::vector<CriticalError> asked;
  dos.set_critical_error_handler([&](const CriticalError& e) {
    asked.push_back(e);
    // Even the answer "ignore" does not rescue the call; it still returns the critical error,
    // offset by kCriticalBase.
    return CriticalResponse::kIgnore;
  });
  dos.critical_next(c.function, critical::kDriveNotReady);
  EXPECT_EQ(call(dos, c.function, handle), dos_error::kCriticalBase + critical::kDriveNotReady);
  ASSERT_EQ(asked.size(), 1u) << c.what;
  EXPECT_EQ(asked[0].code, critical::kDriveNotReady);
  EXPECT_EQ(asked[0].during_write, c.function == 0x40) << c.what;
  EXPECT_EQ(dos.requests().back().error, dos_error::kCriticalBase + critical::kDriveNotReady);
  expect_untouched();
  // Still one question after expect_untouched: its own device_info call went through without
  // asking the handler.
  EXPECT_EQ(asked.size(), 1u);
}

TEST_P(FakeDosFault, CriticalNextWithoutAHandlerJustFails) {
  const FailCase& c = GetParam();
  dos.critical_next(c.function, critical::kWriteProtected);
  EXPECT_EQ(call(dos, c.function, handle), dos_error::kWriteProtected) << c.what;
  expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(Functions, FakeDosFault, ::testing::ValuesIn(kFailing));

TEST(FakeDos, SettingTheCriticalHandlerAnswersThePreviousOne) {
  FakeDos dos;
  int first_calls = 0;
  const bool had_one = static_cast<bool>(dos.set_critical_error_handler([&](const CriticalError&) {
    ++first_calls;
    return CriticalResponse::kFail;
  }));
  EXPECT_FALSE(had_one);
  // Setting an empty handler hands back the first one. Calling it directly, which raises
  // first_calls to 1, proves it is the same handler and not merely a non-empty one.
  CriticalErrorHandler previous = dos.set_critical_error_handler({});
  ASSERT_TRUE(static_cast<bool>(previous));
  previous(CriticalError{});
  EXPECT_EQ(first_calls, 1);
  dos.critical_next(0x3C, critical::kWriteProtected);
  dos.create("x", 0);
  EXPECT_EQ(first_calls, 1) << "the default handler is back";
}

}  // namespace
}  // namespace zembench
