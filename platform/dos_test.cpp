/*
 * Checks how the Dos base class divides its calls between the console and the file services. Both
 * sides are doubles that answer with different marks, so the value returned by a handle call tells
 * which side served it. The file double also logs the name of each call, which proves the
 * forwarding of calls that return no mark and shows that console handles never reach the files.
 */
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zembench {
namespace {

// Answers every call with its own mark and notes which calls reached it.
constexpr std::uint16_t kFromConsole = 1;
constexpr std::uint16_t kFromFiles = 2;

// Each override passes its own name to note(), so the log shows the calls in the order they
// arrived.
struct MarkingFiles final : DosFiles {
  DosResult<std::uint16_t> read(DosHandle, std::span<std::uint8_t>) override {
    return note("read");
  }
  DosResult<std::uint16_t> write(DosHandle, std::span<const std::uint8_t>) override {
    return note("write");
  }
  DosResult<std::uint16_t> device_info(DosHandle) override { return note("device_info"); }
  DosResult<DosHandle> create(std::string_view, std::uint16_t) override { return note("create"); }
  DosResult<std::uint16_t> close(DosHandle) override { return note("close"); }
  DosResult<std::uint16_t> remove(std::string_view) override { return note("remove"); }
  DosResult<std::uint32_t> seek(DosHandle, SeekOrigin, std::int32_t) override {
    // The mark is wrapped again because seek answers a 32-bit position while note() returns a
    // 16-bit result.
    return {note("seek").value};
  }
  DosResult<std::uint16_t> get_attributes(std::string_view) override {
    return note("get_attributes");
  }
  void set_transfer_address(DiskTransferArea*) override { note("set_transfer_address"); }
  DosResult<std::uint16_t> find_first(std::string_view, std::uint16_t) override {
    return note("find_first");
  }
  DosResult<std::uint16_t> find_next() override { return note("find_next"); }
  // The answer has no room for a mark, so it echoes the name, which lets the test see that the
  // argument came through unchanged.
  std::optional<NamedEntry> entry_named(std::string_view name) override {
    note("entry_named");
    return NamedEntry{std::string(name), EntryKind::kFile};
  }
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler) override {
    note("set_critical_error_handler");
    return {};
  }

  DosResult<std::uint16_t> note(const char* call) {
    calls.emplace_back(call);
    // Only the value is given; the error keeps its default of kNone, so every marked answer counts
    // as a success.
    return {kFromFiles};
  }
  std::vector<std::string> calls;
};

// Supplies the pure virtual functions that Dos needs and leaves its public dispatching calls as
// they are, since those are under test.
class MarkingDos final : public Dos {
 public:
  DosTime get_time() override { return {}; }
  std::vector<std::string> environment() override { return {}; }
  // A [[noreturn]] function may not return, so a stray call ends the test process.
  [[noreturn]] void terminate(std::uint8_t) override { std::abort(); }

  // Public so that the tests can read the log; the base class reaches the same object through
  // files().
  MarkingFiles marking_files;

 private:
  // The console calls write no log entry, so an empty log means that no call went to the files.
  DosResult<std::uint16_t> console_read(DosHandle, std::span<std::uint8_t>) override {
    return {kFromConsole};
  }
  DosResult<std::uint16_t> console_write(DosHandle, std::span<const std::uint8_t>) override {
    return {kFromConsole};
  }
  DosResult<std::uint16_t> console_device_info(DosHandle) override { return {kFromConsole}; }
  DosResult<std::uint16_t> console_close(DosHandle) override { return {kFromConsole}; }
  DosResult<std::uint32_t> console_seek(DosHandle, SeekOrigin, std::int32_t) override {
    return {kFromConsole};
  }
  DosFiles& files() override { return marking_files; }
};

// Which part answers each handle call: the three console handles are the
// console's, every other handle (the two predefined ones above them, the
// file handles and any number a program makes up) the files'.
TEST(Dos, TheConsoleHandlesAreTheConsolesAndEveryOtherHandleTheFiles) {
  struct Case {
    DosHandle handle;
    std::uint16_t part;
  };
  // The cases surround the border between 2 and 3, then take the first and last file handles, 5
  // and 19, and the largest 16-bit number. The last shows that dispatch has no upper limit: a
  // handle outside the table still goes to the files.
  const Case cases[] = {{kStdIn, kFromConsole}, {kStdOut, kFromConsole}, {kStdErr, kFromConsole},
                        {3, kFromFiles},        {5, kFromFiles},         {19, kFromFiles},
                        {0xFFFF, kFromFiles}};
  for (const Case& c : cases) {
    // A new object for each handle starts with an empty log, so the list compared below holds this
    // case's calls only.
    MarkingDos dos;
    std::uint8_t byte = 0;
    EXPECT_EQ(dos.read(c.handle, std::span(&byte, 1)).value, c.part) << c.handle;
    EXPECT_EQ(dos.write(c.handle, std::span<const std::uint8_t>(&byte, 1)).value, c.part)
        << c.handle;
    EXPECT_EQ(dos.device_info(c.handle).value, c.part) << c.handle;
    EXPECT_EQ(dos.close(c.handle).value, c.part) << c.handle;
    EXPECT_EQ(dos.seek(c.handle, SeekOrigin::kStart, 0).value, c.part) << c.handle;
    // The names follow the order of the five calls above; reordering those calls means reordering
    // this list.
    const std::vector<std::string> reached =
        c.part == kFromFiles
            ? std::vector<std::string>{"read", "write", "device_info", "close", "seek"}
            : std::vector<std::string>{};
    EXPECT_EQ(dos.marking_files.calls, reached) << c.handle;
  }
}

TEST(Dos, TheCallsByNameGoToTheFiles) {
  MarkingDos dos;
  DiskTransferArea dta;
  EXPECT_EQ(dos.create("A", 0).value, kFromFiles);
  EXPECT_EQ(dos.remove("A").value, kFromFiles);
  EXPECT_EQ(dos.get_attributes("A").value, kFromFiles);
  // This call returns nothing, so only the log checked at the end can show that it arrived.
  dos.set_transfer_address(&dta);
  EXPECT_EQ(dos.find_first("*.*", 0).value, kFromFiles);
  EXPECT_EQ(dos.find_next().value, kFromFiles);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(dos.entry_named("A"), (NamedEntry{"A", EntryKind::kFile}));
  dos.set_critical_error_handler({});
  // Comparing the whole list also catches a call forwarded twice or to the wrong function, which
  // the equal marks would not reveal.
  EXPECT_EQ(dos.marking_files.calls,
            (std::vector<std::string>{"create", "remove", "get_attributes", "set_transfer_address",
                                      "find_first", "find_next", "entry_named",
                                      "set_critical_error_handler"}));
}

}  // namespace
}  // namespace zembench
