/*
 * Drives HostFiles on a real directory through its DOS-style calls and checks the outcome from
 * outside, with std::filesystem and plain streams. The fixture gives a test its own temporary
 * directory, and the tests change entries behind the object's back to see which file a name then
 * reaches. Disk faults are staged in a forked child with private mounts; it returns what it saw as
 * numbers through a pipe, and the parent does the asserting. The cost of lookups is checked by
 * counting calls through a watcher instead of timing them.
 */
#include "platform/host/host_files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zembench {
namespace {

namespace fs = std::filesystem;

// The span borrows the characters, so the string must outlive the call it is passed to. A
// literal's closing NUL is not counted: "data" gives 4 bytes.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Answers an empty string for a file that cannot be opened as well as for an empty one, so a
// caller that must tell them apart has to check the entry itself, as expect_file() does.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Writing to a name that exists truncates that same file and keeps its inode. Tests that need a
// different file under the name therefore write another one and rename it into place. The stream
// closes on return, so the content is there for the next call.
void spit(const fs::path& p, std::string_view content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// A fresh directory for each test, handed to HostFiles as a directory
// descriptor, so that nothing depends on the process's current directory.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a string of its own that it
    // may change.
    std::string tmpl = (fs::temp_directory_path() / "zembench-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    dir_fd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd_, 0);
    files_.emplace(dir_fd_);
  }
  void TearDown() override {
    // The object goes before the descriptor, because it works on the directory through dir_fd_ and
    // must not outlive it.
    files_.reset();
    if (dir_fd_ >= 0) close(dir_fd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The names come back as spelled on disk and in a sorted set, so comparisons notice a change of
  // case but do not depend on the directory's order.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  HostFiles& files() { return *files_; }

  fs::path dir_;
  int dir_fd_ = -1;
  std::optional<HostFiles> files_;
};

TEST_F(HostFilesTest, CreateWriteSeekCloseStoresTheBytes) {
  auto created = files().create("TEST.$$$", 0);
  ASSERT_TRUE(created.ok());
  EXPECT_GE(created.value, kFirstFileHandle);
  EXPECT_TRUE(files().owns(created.value));
  auto info = files().device_info(created.value);
  ASSERT_TRUE(info.ok());
  EXPECT_FALSE(is_character_device(info.value));

  // Seeking to the end with offset 0 tells the file's size: 0 for the new file here, and 20 + 2 =
  // 22 after the two writes below.
  EXPECT_EQ(files().seek(created.value, SeekOrigin::kEnd, 0).value, 0u);
  auto w1 = files().write(created.value, bytes_of("1234567890qwertyuiop"));
  auto w2 = files().write(created.value, bytes_of("\r\n"));
  EXPECT_EQ(w1.value, 20);
  EXPECT_EQ(w2.value, 2);
  EXPECT_TRUE(w1.ok() && w2.ok());
  EXPECT_EQ(files().seek(created.value, SeekOrigin::kEnd, 0).value, 22u);
  // The position stands at 22 after the seek to the end, so without this step the read would start
  // there and find nothing.
  EXPECT_EQ(files().seek(created.value, SeekOrigin::kStart, 0).value, 0u);
  std::uint8_t buf[8] = {};
  auto r = files().read(created.value, buf);
  EXPECT_EQ(r.value, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "12345678");
  EXPECT_TRUE(files().close(created.value).ok());
  EXPECT_FALSE(files().owns(created.value));

  EXPECT_EQ(names(), std::set<std::string>{"TEST.$$$"});
  EXPECT_EQ(slurp(dir_ / "TEST.$$$"), "1234567890qwertyuiop\r\n");
}

// With standard input and output closed when the program started, a created
// file must not take their descriptors: what the host writes for the console
// would land in it.
using HostFilesDeathTest = HostFilesTest;
TEST_F(HostFilesDeathTest, AFileNeverTakesTheDescriptorOfAClosedStandardHandle) {
  // The statement runs in a child process, so closing descriptors 0 and 1 does not touch the test
  // runner's own. Linux hands out the lowest free descriptor, so a plain open would land on 0
  // here; fcntl answering -1 shows that both are still unused. The directory is shared with the
  // child, which lets the parent read the file afterwards.
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(1);
        const auto created = files().create("TEST.$$$", 0);
        const bool standard_fds_free = ::fcntl(0, F_GETFD) == -1 && ::fcntl(1, F_GETFD) == -1;
        const bool written =
            created.ok() && files().write(created.value, bytes_of("data")).value == 4;
        ::_exit(standard_fds_free && written ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(dir_ / "TEST.$$$"), "data");
}

TEST_F(HostFilesTest, HandlesAreReusedFromTheLowestFreeOne) {
  auto a = files().create("a", 0);
  auto b = files().create("b", 0);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value, kFirstFileHandle);
  EXPECT_EQ(b.value, kFirstFileHandle + 1);
  // With the second file still open, the freed number is the lowest gap, so the third create must
  // get kFirstFileHandle again and not the number after the second.
  ASSERT_TRUE(files().close(a.value).ok());
  auto c = files().create("c", 0);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value, kFirstFileHandle);
}

TEST_F(HostFilesTest, TheHandleTableRunsOutWithTooManyOpenFiles) {
  std::vector<DosHandle> handles;
  // Fills the table completely: the handles below kFirstFileHandle are not available to files, so
  // kHandleTableSize - kFirstFileHandle creates succeed.
  for (int i = kFirstFileHandle; i < kHandleTableSize; ++i) {
    auto h = files().create("f" + std::to_string(i), 0);
    ASSERT_TRUE(h.ok()) << i;
    handles.push_back(h.value);
  }
  // The refusal has to come before anything is made on disk, or the program would leave behind a
  // file for which it never got a handle.
  auto extra = files().create("extra", 0);
  EXPECT_EQ(extra.error, dos_error::kTooManyOpenFiles);
  EXPECT_EQ(names().count("extra"), 0u) << "a refused create must not leave a file";
  files().close_all();
  for (DosHandle h : handles) EXPECT_FALSE(files().owns(h));
}

TEST_F(HostFilesTest, UnknownHandlesAreInvalid) {
  std::uint8_t buf[4];
  // Nothing has been created in this test, so even a number that a create could hand out must be
  // refused.
  for (DosHandle h : {DosHandle{0}, DosHandle{4}, DosHandle{5}, DosHandle{19}, DosHandle{200}}) {
    EXPECT_EQ(files().write(h, bytes_of("x")).error, dos_error::kInvalidHandle) << h;
    EXPECT_EQ(files().read(h, buf).error, dos_error::kInvalidHandle) << h;
    EXPECT_EQ(files().close(h).error, dos_error::kInvalidHandle) << h;
    EXPECT_EQ(files().seek(h, SeekOrigin::kStart, 0).error, dos_error::kInvalidHandle) << h;
    EXPECT_EQ(files().device_info(h).error, dos_error::kInvalidHandle) << h;
  }
}

// What exists under the name before the create, and how to check that it
// is still there exactly as it was.
struct Existing {
  const char* label;
  std::function<void(const fs::path&)> make;
  std::function<void(const fs::path&)> check;
};

// The status is taken without following links, so a symbolic link to a file of the same content
// does not pass. The check also tells an empty file from a missing one, which slurp() cannot.
void expect_file(const fs::path& p, std::string_view content) {
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
  EXPECT_EQ(slurp(p), content) << p;
}

class CreateRefusesExisting : public HostFilesTest,
                              public ::testing::WithParamInterface<std::pair<const char*, int>> {};

// The entries are spelled in several cases while the test asks for TEST.$$$ and test.$$$, so at
// least one of the two requests differs from the entry and must be refused by the comparison that
// ignores case.
const Existing kExisting[] = {
    {"file in the same case", [](const fs::path& d) { spit(d / "TEST.$$$", "keep me"); },
     [](const fs::path& d) { expect_file(d / "TEST.$$$", "keep me"); }},
    {"file in lower case", [](const fs::path& d) { spit(d / "test.$$$", "lower"); },
     [](const fs::path& d) { expect_file(d / "test.$$$", "lower"); }},
    {"file in mixed case", [](const fs::path& d) { spit(d / "Test.$$$", "mixed"); },
     [](const fs::path& d) { expect_file(d / "Test.$$$", "mixed"); }},
    {"empty file", [](const fs::path& d) { spit(d / "tEST.$$$", ""); },
     [](const fs::path& d) { expect_file(d / "tEST.$$$", ""); }},
    {"directory",
     [](const fs::path& d) {
       fs::create_directory(d / "test.$$$");
       // Content inside the directory shows that it is still the same directory and was not
       // removed and made again.
       spit(d / "test.$$$" / "inside", "x");
     },
     [](const fs::path& d) {
       EXPECT_TRUE(fs::is_directory(d / "test.$$$"));
       expect_file(d / "test.$$$" / "inside", "x");
     }},
    {"symbolic link to a file",
     [](const fs::path& d) {
       spit(d / "target", "target content");
       fs::create_symlink("target", d / "test.$$$");
     },
     [](const fs::path& d) {
       EXPECT_TRUE(fs::is_symlink(d / "test.$$$"));
       EXPECT_EQ(fs::read_symlink(d / "test.$$$"), "target");
       expect_file(d / "target", "target content");
     }},
    {"dangling symbolic link",
     [](const fs::path& d) { fs::create_symlink("nowhere", d / "TEST.$$$"); },
     [](const fs::path& d) {
       EXPECT_TRUE(fs::is_symlink(d / "TEST.$$$"));
       // Opening a dangling link for creation without O_EXCL would make its target, so a file
       // called nowhere would betray a create that followed the link.
       EXPECT_FALSE(fs::exists(fs::symlink_status(d / "nowhere")));
     }},
};

TEST_F(HostFilesTest, CreateLeavesEveryExistingEntryAsItWas) {
  for (const Existing& e : kExisting) {
    SCOPED_TRACE(e.label);
    // One HostFiles serves all the cases. That works because no create is meant to succeed here,
    // so no record of a created file carries over into the next lookup.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    e.make(dir_);
    const auto before = names();
    for (const char* asked : {"TEST.$$$", "test.$$$"}) {
      auto r = files().create(asked, 0);
      EXPECT_EQ(r.error, dos_error::kFileExists) << asked;
    }
    // Comparing the whole listing also catches a new file placed beside the existing one in
    // another case.
    EXPECT_EQ(names(), before);
    e.check(dir_);
  }
}

TEST_F(HostFilesTest, NamesThatLeaveTheDirectoryAreRefused) {
  fs::create_directory(dir_ / "sub");
  struct Case {
    // A std::string with an explicit length, because one name contains a NUL; as a C string it
    // would end at "ab" and become an ordinary, acceptable name.
    std::string name;
    std::uint16_t error;
  };
  // The empty name and those with a separator, a drive prefix, a NUL or a wildcard answer that the
  // path is not found, while the two dot names are denied access.
  const Case cases[] = {
      {"", dos_error::kPathNotFound},
      {"sub/x", dos_error::kPathNotFound},
      {"../escape", dos_error::kPathNotFound},
      {"/tmp/escape", dos_error::kPathNotFound},
      {"sub\\x", dos_error::kPathNotFound},
      {"C:X", dos_error::kPathNotFound},
      {std::string("ab\0cd", 5), dos_error::kPathNotFound},
      {".", dos_error::kAccessDenied},
      {"..", dos_error::kAccessDenied},
      {"*.$$$", dos_error::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files().create(c.name, 0).error, c.error);
    // For the delete and the attributes only failure is required; which error they give is left
    // open.
    EXPECT_NE(files().remove(c.name).error, dos_error::kNone);
    EXPECT_NE(files().get_attributes(c.name).error, dos_error::kNone);
  }
  EXPECT_EQ(names(), std::set<std::string>{"sub"});
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
}

TEST_F(HostFilesTest, NamesInAnyCaseReachTheSameFile) {
  auto h = files().create("TEST.$$$", 0);
  ASSERT_TRUE(h.ok());
  ASSERT_EQ(files().write(h.value, bytes_of("abc")).value, 3);
  ASSERT_TRUE(files().close(h.value).ok());

  auto attr = files().get_attributes("test.$$$");
  ASSERT_TRUE(attr.ok());
  // 0x20 is the archive attribute, the answer for an ordinary writable file.
  EXPECT_EQ(attr.value, 0x20);

  DiskTransferArea dta;
  files().set_transfer_address(&dta);
  auto first = files().find_first("test.$$$", 0);
  ASSERT_TRUE(first.ok());
  // The transfer area carries the name as it is spelled on disk, not as the pattern spelled it.
  EXPECT_EQ(dta.found_name(), "TEST.$$$");
  EXPECT_EQ(dta.found_size(), 3u);
  EXPECT_EQ(dta.bytes[DiskTransferArea::kAttributeOffset], 0x20);
  EXPECT_EQ(files().find_next().error, dos_error::kNoMoreFiles);

  EXPECT_TRUE(files().remove("test.$$$").ok());
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(files().get_attributes("TEST.$$$").error, dos_error::kFileNotFound);
  EXPECT_EQ(files().remove("TEST.$$$").error, dos_error::kFileNotFound);
}

TEST_F(HostFilesTest, SearchFindsRegularFilesOnly) {
  spit(dir_ / "Test", "twenty bytes long...");
  spit(dir_ / "test.$$$", "x");
  spit(dir_ / "TEST.BAK", "yy");
  fs::create_directory(dir_ / "tdir");
  fs::create_symlink("Test", dir_ / "tlink");
  spit(dir_ / "a-name-too-long-for-dos", "z");

  struct Case {
    const char* pattern;
    std::uint16_t attributes;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"test", 0, {"Test"}},
      {"TEST.$$$", 0, {"test.$$$"}},
      {"test.*", 0, {"TEST.BAK", "test.$$$"}},
      {"t???", 0, {"Test"}},
      {"t*", 0, {"TEST.BAK", "Test", "test.$$$"}},
      {"t*", 0x10, {"TEST.BAK", "Test", "tdir", "test.$$$"}},
      {"tlink", 0, {}},
      {"a-name-too-long-for-dos", 0, {}},
      {"nothing", 0, {}},
  };
  DiskTransferArea dta;
  files().set_transfer_address(&dta);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> found;
    for (auto r = files().find_first(c.pattern, c.attributes); r.ok(); r = files().find_next()) {
      // Each find_next overwrites the transfer area, so the name is copied out before the loop
      // goes on.
      found.push_back(dta.found_name());
      // Stops a search that keeps repeating itself; the directory holds only six entries.
      ASSERT_LT(found.size(), 10u);
    }
    EXPECT_EQ(found, c.found);
    // A search that has ended, or that found nothing from the start, must keep answering that
    // there are no more files.
    EXPECT_EQ(files().find_next().error, dos_error::kNoMoreFiles);
  }
}

TEST_F(HostFilesTest, RemoveTakesFilesAndLinksButNeverDirectoriesOrTargets) {
  spit(dir_ / "target", "precious");
  fs::create_symlink("target", dir_ / "link");
  fs::create_directory(dir_ / "dir");
  // These two need a file system that distinguishes case. HostFiles did not create either of them,
  // so the delete goes by the general matching of names and not by a record of its own file.
  spit(dir_ / "twin", "1");
  spit(dir_ / "TWIN", "2");

  EXPECT_EQ(files().remove("dir").error, dos_error::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(dir_ / "dir"));
  EXPECT_TRUE(files().remove("LINK").ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "link")));
  expect_file(dir_ / "target", "precious");
  // Two names that differ only in case: the exact one is meant ...
  EXPECT_TRUE(files().remove("twin").ok());
  expect_file(dir_ / "TWIN", "2");
  // ... and of two that both differ from the name given, neither.
  spit(dir_ / "twin", "1");
  EXPECT_EQ(files().remove("Twin").error, dos_error::kAccessDenied);
  expect_file(dir_ / "twin", "1");
  expect_file(dir_ / "TWIN", "2");
}

TEST_F(HostFilesTest, AttributesTellKindAndWriteProtection) {
  fs::create_directory(dir_ / "dir");
  spit(dir_ / "ro", "x");
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(files().get_attributes("DIR").value, 0x10);
  // 0x21 is the archive attribute 0x20 plus the read-only attribute 0x01, which follows from the
  // missing write permission.
  EXPECT_EQ(files().get_attributes("RO").value, 0x21);

  auto h = files().create("made-ro", 0x01);
  ASSERT_TRUE(h.ok());
  // The read-only attribute binds later opens, not the handle that the create returned, so the
  // program can still fill the file it has just made.
  EXPECT_EQ(files().write(h.value, bytes_of("still writable")).value, 14);
  ASSERT_TRUE(files().close(h.value).ok());
  EXPECT_EQ(fs::status(dir_ / "made-ro").permissions() & fs::perms::owner_write, fs::perms::none);
  // 0x08 marks a volume label and 0x10 a directory, neither of which can come from creating a
  // file.
  EXPECT_EQ(files().create("label", 0x08).error, dos_error::kAccessDenied);
  EXPECT_EQ(files().create("subdir", 0x10).error, dos_error::kAccessDenied);
}

TEST_F(HostFilesTest, TheCriticalHandlerIsSwappedAndAnswered) {
  int calls = 0;
  // The first swap hands back an empty handler, since none was set before; that is what the false
  // stands for.
  EXPECT_FALSE(files().set_critical_error_handler([&](const CriticalError&) {
    ++calls;
    return CriticalResponse::kIgnore;
  }));
  // Setting an empty handler uninstalls the current one and returns it. Calling it and finding the
  // count at 1 proves that it is the handler installed above.
  CriticalErrorHandler previous = files().set_critical_error_handler({});
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous(CriticalError{}), CriticalResponse::kIgnore);
  EXPECT_EQ(calls, 1);
}

TEST(DosAnswerForErrno, LinuxErrorsBecomeDosCodes) {
  struct Case {
    int errno_value;
    HostErrorAnswer answer;
  };
  // Device conditions (EROFS, EIO, ENOMEDIUM) carry the critical flag and a code for int 24h,
  // while the others go straight back as DOS errors. EOVERFLOW expects just what a default
  // HostErrorAnswer holds.
  const Case cases[] = {
      {ENOENT, {dos_error::kFileNotFound, false, 0}},
      {ENOTDIR, {dos_error::kPathNotFound, false, 0}},
      {EACCES, {dos_error::kAccessDenied, false, 0}},
      {EPERM, {dos_error::kAccessDenied, false, 0}},
      {EMFILE, {dos_error::kTooManyOpenFiles, false, 0}},
      {ENFILE, {dos_error::kTooManyOpenFiles, false, 0}},
      {EBADF, {dos_error::kInvalidHandle, false, 0}},
      {EEXIST, {dos_error::kFileExists, false, 0}},
      {EROFS, {dos_error::kWriteProtected, true, critical::kWriteProtected}},
      {EIO, {dos_error::kGeneralFailure, true, critical::kGeneralFailure}},
      {ENOMEDIUM,
       {dos_error::kCriticalBase + critical::kDriveNotReady, true, critical::kDriveNotReady}},
      {EOVERFLOW, {dos_error::kAccessDenied, false, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.errno_value));
    EXPECT_EQ(dos_answer_for_errno(c.errno_value), c.answer);
  }
}

// Faults of a real file system, in a private mount namespace: a tiny
// tmpfs for the full disk, a read-only bind mount for the write-protected
// one.  The body runs in a child process and sends back what it saw as a
// list of numbers.
enum class Mount { kTinyTmpfs, kReadOnly };
// The child's exit status when it could not set up the namespace.
constexpr int kNoNamespace = 77;

// Returns nothing when the namespace cannot be set up, so that the caller skips, and an empty list
// plus a recorded failure when the body did not finish, so that the caller's comparison fails too.
// Assertions inside the body would be lost with the child; it must return its findings as numbers.
std::optional<std::vector<long>> in_namespace(const fs::path& dir, Mount how,
                                              const std::function<std::vector<long>()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  // The ids must be read before unshare: in the new user namespace they have no mapping yet, and
  // getuid would answer the overflow id.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    // Writes the text in one call, because the kernel accepts an id map only as a single write.
    auto put = [](const char* path, const std::string& text) {
      int fd = open(path, O_WRONLY);
      if (fd < 0) return false;
      bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      close(fd);
      return ok;
    };
    // The new user namespace gives an unprivileged process the right to mount inside the new mount
    // namespace. It has to happen in the forked child, as a process with several threads may not
    // enter a new user namespace.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(kNoNamespace);
    // Must come before gid_map, which an unprivileged process may write only once setgroups is
    // denied. A failure here needs no check of its own, as the gid_map write then fails where it
    // matters.
    put("/proc/self/setgroups", "deny");
    // The line reads inside id, outside id, count: for user 1000 it is "0 1000 1", which makes
    // that one user root inside the namespace.
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) _exit(kNoNamespace);
    if (!put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) _exit(kNoNamespace);
    // Makes the whole mount tree private, so that the mounts below do not spread back to the
    // system's own namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kNoNamespace);
    if (how == Mount::kTinyTmpfs) {
      if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0) _exit(kNoNamespace);
    } else {
      if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(kNoNamespace);
      // The read-only flag needs this second step, because the kernel ignores it on the call that
      // first makes a bind mount.
      if (mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        _exit(kNoNamespace);
    }
    std::string out;
    for (long v : body()) out += std::to_string(v) + " ";
    ssize_t ignored = ::write(pipe_fds[1], out.data(), out.size());
    (void)ignored;
    // Leaves without running exit handlers or flushing stream buffers copied from the parent,
    // which would otherwise print their content twice.
    _exit(0);
  }
  // The parent's copy of the write end must be closed, or the read loop would never see the end of
  // the data.
  close(pipe_fds[1]);
  std::string text;
  char buf[256];
  // Reads to the end before waiting for the child, so that a child with much to say cannot block
  // on a full pipe while the parent waits for it.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the test body in the namespace did not finish (status " << status << ")";
    return std::vector<long>{};
  }
  std::vector<long> values;
  std::istringstream in(text);
  for (long v; in >> v;) values.push_back(v);
  return values;
}

TEST_F(HostFilesTest, AFullDiskShortensTheWriteWithoutAnError) {
  auto seen = in_namespace(dir_, Mount::kTinyTmpfs, [&] {
    // The directory is opened again because dir_fd_ dates from before the mount and still leads to
    // the directory underneath it.
    int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    HostFiles files(fd);
    auto h = files.create("TEST.$$$", 0);
    std::vector<long> out{h.error};
    const std::string record(1000, 'x');
    long stored = 0, short_write = -1, error = 0;
    // 40 records of 1000 bytes are more than the 16384 the disk can hold, so a short write must
    // occur. If the file gets all of that space, 16 writes store 16000 bytes and the 17th stores
    // 384. The start value -1 means that no short write was seen.
    for (int i = 0; i < 40 && short_write < 0; ++i) {
      auto w = files.write(h.value, bytes_of(record));
      stored += w.value;
      // Collects the errors with OR, so that one failing write among the many still shows.
      error |= w.error;
      if (w.value < record.size()) short_write = w.value;
    }
    auto after = files.write(h.value, bytes_of(record));
    out.insert(out.end(),
               {stored, short_write, error, after.value, after.error, files.close(h.value).error});
    struct stat st {};
    fstatat(fd, "TEST.$$$", &st, 0);
    out.push_back(static_cast<long>(st.st_size));
    return out;
  });
  if (!seen) GTEST_SKIP() << "no private mount namespace available";
  // An empty list from a child that did not finish stops the test here, before the values are
  // indexed.
  ASSERT_EQ(seen->size(), 8u);
  const auto& v = *seen;
  EXPECT_EQ(v[0], dos_error::kNone);
  EXPECT_GT(v[1], 0);
  EXPECT_LE(v[1], 16384);
  EXPECT_GE(v[2], 0) << "some write must have stored fewer bytes than asked";
  EXPECT_LT(v[2], 1000);
  EXPECT_EQ(v[3], 0) << "a full disk is a short count, not an error";
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[5], 0);
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], v[1]) << "the file holds exactly the bytes reported stored";
}

TEST_F(HostFilesTest, AReadOnlyFileSystemIsTheWriteProtectedDisk) {
  // Written before the child mounts the directory read-only, so that the delete has a real file to
  // fail on.
  spit(dir_ / "old", "old content");
  auto seen = in_namespace(dir_, Mount::kReadOnly, [&] {
    int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    HostFiles files(fd);
    std::vector<long> out;
    // No handler: the call simply fails.
    out.push_back(files.create("TEST.$$$", 0).error);
    // A handler that answers ignore is asked once per failing call.
    std::vector<CriticalError> asked;
    files.set_critical_error_handler([&](const CriticalError& e) {
      asked.push_back(e);
      return CriticalResponse::kIgnore;
    });
    out.push_back(files.create("TEST.$$$", 0).error);
    out.push_back(files.remove("old").error);
    out.push_back(static_cast<long>(asked.size()));
    for (const CriticalError& e : asked) out.insert(out.end(), {e.code, e.during_write});
    // One that keeps answering retry is let go after a few tries.
    int retries = 0;
    files.set_critical_error_handler([&](const CriticalError&) {
      ++retries;
      return CriticalResponse::kRetry;
    });
    out.push_back(files.create("TEST.$$$", 0).error);
    out.push_back(retries);
    return out;
  });
  if (!seen) GTEST_SKIP() << "no private mount namespace available";
  // In order: the error without a handler, the create and the delete with one that ignores, the 2
  // questions it was asked, a code and a during-write flag for each, then the error and the 4
  // questions of the handler that keeps retrying.
  const std::vector<long> expected = {dos_error::kWriteProtected, dos_error::kWriteProtected,
                                      dos_error::kWriteProtected, 2,
                                      critical::kWriteProtected,  1,
                                      critical::kWriteProtected,  1,
                                      dos_error::kWriteProtected, 4};
  EXPECT_EQ(*seen, expected);
  // The parent looks through the ordinary mount of the same directory, where a file made by the
  // child would appear as well.
  EXPECT_EQ(names(), std::set<std::string>{"old"});
  expect_file(dir_ / "old", "old content");
}

}  // namespace
}  // namespace zembench

namespace zembench {
namespace {

// Counts the system calls of the lookups it watches.
struct LookupCallCounts final : LookupCallWatcher {
  long directory_reads = 0;
  long stats = 0;
  void directory_read() override { ++directory_reads; }
  void entry_stat() override { ++stats; }
};

// In a directory of many files each lookup reads the names once and stats
// only those that answer to the name; the count is the same whether the
// directory holds 3 files or 3000.
TEST_F(HostFilesTest, LookupsStatOnlyTheEntriesThatAnswerToTheName) {
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) spit(dir_ / ("F" + std::to_string(i)), "");
  // Answers to Test and TEST but was not made by this object, so it has to survive the deletes
  // below.
  spit(dir_ / "tEsT", "stranger");

  struct Case {
    const char* what;
    std::function<void(HostFiles&)> call;
    long reads, stats;
  };
  DiskTransferArea dta;
  // The order matters: the first case creates TEST.$$$, which the search and the delete of the own
  // file then rely on. None of the F files answers to a name asked for, so a missing name costs no
  // stat at all.
  const Case cases[] = {
      {"create of a new name", [](HostFiles& f) { f.close(f.create("TEST.$$$", 0).value); }, 1, 0},
      {"create of a name that is there", [](HostFiles& f) { f.create("Test", 0); }, 1, 1},
      {"attributes of a name that is there", [](HostFiles& f) { f.get_attributes("TEST"); }, 1, 1},
      {"attributes of a missing name", [](HostFiles& f) { f.get_attributes("none"); }, 1, 0},
      {"search of one name",
       [&dta](HostFiles& f) {
         f.set_transfer_address(&dta);
         f.find_first("test.$$$", 0);
       },
       1, 1},
      {"delete of the own file", [](HostFiles& f) { f.remove("test.$$$"); }, 1, 2},
      {"delete of a missing name", [](HostFiles& f) { f.remove("none"); }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LookupCallCounts counts;
    files().watch_lookups(&counts);
    c.call(files());
    // The counter lives only for this round of the loop, so the object must let go of it before it
    // is destroyed.
    files().watch_lookups(nullptr);
    EXPECT_EQ(counts.directory_reads, c.reads);
    EXPECT_EQ(counts.stats, c.stats);
  }
  EXPECT_FALSE(fs::exists(dir_ / "TEST.$$$"));
  expect_file(dir_ / "tEsT", "stranger");
}

// What happens to the name between the close and the delete.  The delete
// and the search of a name this object created reach that file only: a file
// of another case that appeared beside it stays, and a file that took its
// place is left alone, the delete answering that the file is not found.
TEST_F(HostFilesTest, TheDeleteOfACreatedNameRemovesOnlyTheFileThatWasCreated) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> meanwhile;
    std::uint16_t delete_error;
    std::vector<std::string> found;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, dos_error::kNone, {"TEST.$$$"}, {}},
      {"a case variant appeared",
       [](const fs::path& d) { spit(d / "test.$$$", "other"); },
       dos_error::kNone,
       {"TEST.$$$"},
       {"test.$$$"}},
      {"the file was replaced",
       [](const fs::path& d) {
         // The new file is made while the created one still exists, so the two cannot share an
         // inode number. Writing straight to TEST.$$$ would have kept the inode, and the file
         // would still count as the created one.
         spit(d / "new", "other");
         fs::rename(d / "new", d / "TEST.$$$");
       },
       dos_error::kFileNotFound,
       {},
       {"TEST.$$$"}},
      {"the file went and a variant came",
       [](const fs::path& d) {
         // A file system may give the next file the inode number just freed, so what surely sets
         // this one apart is its name, which differs in case from the one recorded.
         fs::remove(d / "TEST.$$$");
         spit(d / "Test.$$$", "other");
       },
       dos_error::kFileNotFound,
       {},
       {"Test.$$$"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    // A new object for each case starts without records of created files, so what an earlier case
    // left unremoved cannot influence this one.
    files_.emplace(dir_fd_);
    auto h = files().create("TEST.$$$", 0);
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(files().close(h.value).ok());
    c.meanwhile(dir_);

    DiskTransferArea dta;
    files().set_transfer_address(&dta);
    std::vector<std::string> found;
    // The search runs before the delete, which would take away the file it is meant to find.
    for (auto r = files().find_first("test.$$$", 0); r.ok(); r = files().find_next()) {
      found.push_back(dta.found_name());
      ASSERT_LT(found.size(), 10u);
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(files().remove("test.$$$").error, c.delete_error);
    EXPECT_EQ(names(), c.left);
    for (const std::string& name : c.left) expect_file(dir_ / name, "other");
  }
}

TEST_F(HostFilesTest, RemovingTheOwnFilesLeavesFilesThatReplacedThem) {
  // Left open on purpose: the cleanup must remove a created file whether or not its handle has
  // been closed.
  auto kept_open = files().create("Test", 0);
  auto closed = files().create("TEST.$$$", 0);
  auto replaced = files().create("other", 0);
  ASSERT_TRUE(kept_open.ok() && closed.ok() && replaced.ok());
  ASSERT_TRUE(files().close(closed.value).ok());
  ASSERT_TRUE(files().close(replaced.value).ok());
  spit(dir_ / "new", "stranger");
  fs::rename(dir_ / "new", dir_ / "other");
  // Differs only in case from the created Test. The cleanup goes by the exact recorded name and
  // the inode, so this file must stay while Test disappears.
  spit(dir_ / "test", "stranger");

  files().remove_own_files();
  EXPECT_EQ(names(), (std::set<std::string>{"other", "test"}));
  expect_file(dir_ / "other", "stranger");
}

// A file made here counts as present while it is there under its name as
// the same file; deleted, or replaced by another, it does not.
TEST_F(HostFilesTest, ACreatedFileIsPresentUntilDeletedOrReplaced) {
  EXPECT_FALSE(files().created_file_present());
  auto made = files().create("TEST.$$$", 0);
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(files().close(made.value).ok());
  EXPECT_TRUE(files().created_file_present());
  // Deleting under another spelling must still clear the record, or the file would go on being
  // looked for.
  ASSERT_TRUE(files().remove("test.$$$").ok());
  EXPECT_FALSE(files().created_file_present());

  made = files().create("Test", 0);
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(files().close(made.value).ok());
  spit(dir_ / "new", "stranger");
  fs::rename(dir_ / "new", dir_ / "Test");
  // The name exists again, but with another inode behind it, so a check of the name alone would
  // wrongly answer true.
  EXPECT_FALSE(files().created_file_present());
  expect_file(dir_ / "Test", "stranger");
}

}  // namespace
}  // namespace zembench
