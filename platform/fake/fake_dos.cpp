/*
 * Answers DOS requests from memory, with the console handles served by the outer class and the
 * file handles and names by its nested Files. A request that can fail first meets a failure a test
 * has planted, then does its work, and is logged with its error at the moment it is answered.
 * Files keeps a reference to its owner, so both parts draw on one request log, one set of one-shot
 * hooks and failures, and one critical error handler. A directory search keeps state between
 * calls: find_first collects the matches, and find_next hands out the following ones through the
 * current transfer area.
 */
#include "platform/fake/fake_dos.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace zembench {

namespace {

// DOS function numbers as the request log shows them.
constexpr std::uint8_t kGetTime = 0x2C;
// These numbers also key the hook and failure maps, so a test that passes 0x40 to fail_next hits
// the next write.
constexpr std::uint8_t kTerminate = 0x4C;
constexpr std::uint8_t kRead = 0x3F;
constexpr std::uint8_t kWrite = 0x40;
constexpr std::uint8_t kIoctl = 0x44;
constexpr std::uint8_t kCreate = 0x3C;
constexpr std::uint8_t kClose = 0x3E;
constexpr std::uint8_t kDelete = 0x41;
constexpr std::uint8_t kSeek = 0x42;
constexpr std::uint8_t kAttributes = 0x43;
constexpr std::uint8_t kSetDta = 0x1A;
constexpr std::uint8_t kFindFirst = 0x4E;
constexpr std::uint8_t kFindNext = 0x4F;

// The console's own handles: standard input, output and error.
constexpr DosHandle kLastConsoleHandle = kStdErr;

// Device information bits of the console: bit 0 standard input, bit 1
// standard output.
constexpr std::uint16_t kDeviceIsStdIn = 0x01;
constexpr std::uint16_t kDeviceIsStdOut = 0x02;
// The one attribute reported for files in memory; the attributes passed to create are not stored.
constexpr std::uint16_t kArchiveAttribute = 0x20;
// Transfer counts are answered in 16 bits, so requests are cut to this size before the cast.
// Without the cut, a 70000-byte transfer would be answered as 4464.
constexpr std::uint16_t kMaxTransfer = 0xFFFF;

}  // namespace

// ---------------------------------------------------------------------------
// FakeDos: the console and the process

FakeDos::FakeDos() {
  for (DosHandle h = kStdIn; h <= kLastConsoleHandle; ++h) {
    device_[h] = true;
    // Indexing alone inserts an empty string for the handle.
    output_[h];
  }
}

// Copies the error from the result into the log entry, so the two cannot disagree. Because the
// entry is added on answering, calls made by a hook or a critical error handler during a request
// are logged ahead of it.
template <class T>
DosResult<T> FakeDos::answer(DosRequest request, DosResult<T> result) {
  request.error = result.error;
  requests_.push_back(std::move(request));
  return result;
}

DosResult<std::uint16_t> FakeDos::answer_write(DosRequest request,
                                               DosResult<std::uint16_t> result) {
  // The log entry comes first, so the write hook already finds this request in requests(). The
  // hook also runs after failed and short writes.
  answer(std::move(request), result);
  if (write_hook_) write_hook_(*this);
  return result;
}

// A failure a test asked for, taken when the function is next called.  A
// critical error goes to the int 24h handler first; whatever it answers,
// the call then fails with the extended code.
std::optional<std::uint16_t> FakeDos::injected_failure(std::uint8_t function) {
  // A plain failure takes precedence over a critical one for the same function; the critical one
  // then stays pending for a later call.
  if (auto it = fail_.find(function); it != fail_.end()) {
    const std::uint16_t error = it->second;
    fail_.erase(it);
    return error;
  }
  if (auto it = critical_.find(function); it != critical_.end()) {
    const std::uint8_t code = it->second;
    // Erased before the handler runs, so a handler that calls the same function does not raise
    // this error again.
    critical_.erase(it);
    // The second value tells the handler whether the failing operation was a write. With no
    // handler installed the call still fails with the extended code.
    if (critical_handler_) critical_handler_(CriticalError{code, function == kWrite});
    return static_cast<std::uint16_t>(dos_error::kCriticalBase + code);
  }
  return std::nullopt;
}

DosTime FakeDos::get_time() {
  requests_.push_back(DosRequest{kGetTime, 0, 0, {}, 0});
  return time_;
}

std::vector<std::string> FakeDos::environment() { return env_; }

// The exit code is logged in the count field and stored before the throw, so exit_code() still
// answers after a test has caught the exception. The throw is also what keeps the [[noreturn]]
// promise.
void FakeDos::terminate(std::uint8_t exit_code) {
  requests_.push_back(DosRequest{kTerminate, 0, exit_code, {}, 0});
  exit_code_ = exit_code;
  throw ProgramTerminated{exit_code};
}

void FakeDos::set_character_device(DosHandle handle, bool is_device) {
  device_[handle] = is_device;
}

void FakeDos::feed_input(std::string_view bytes) { input_.append(bytes); }

const std::string& FakeDos::output(DosHandle handle) const {
  // Has static lifetime because the method returns a reference, which must stay valid for a handle
  // without an output entry.
  static const std::string kNothing;
  auto it = output_.find(handle);
  return it == output_.end() ? kNothing : it->second;
}

// Standard input reads from the fed bytes.  The console hands over one
// line per request, as its line input does when Enter is pressed; a
// redirected input fills the buffer.  Standard output and error have
// nothing to read.
DosResult<std::uint16_t> FakeDos::console_read(DosHandle handle, std::span<std::uint8_t> buffer) {
  const DosRequest request{kRead, handle, static_cast<std::uint32_t>(buffer.size()), {}, 0};
  // An injected failure returns before any input is taken, so the fed bytes remain for the next
  // read.
  if (auto error = injected_failure(kRead)) return answer<std::uint16_t>(request, {0, *error});
  if (handle != kStdIn) return answer<std::uint16_t>(request, {0, dos_error::kNone});
  std::size_t n = std::min({buffer.size(), std::size_t{kMaxTransfer}, input_.size()});
  if (device_[handle]) {
    // With "ab\ncd" fed and a 10-byte buffer, n starts at 5 and the LF at index 2 cuts it to 3;
    // "cd" waits for the next read. A 2-byte buffer gets "ab", and the LF alone comes next.
    // Without an LF, what was fed is delivered up to the buffer size.
    const std::size_t lf = input_.find('\n');
    if (lf != std::string::npos) n = std::min(n, lf + 1);
  }
  std::copy_n(input_.begin(), n, buffer.begin());
  input_.erase(0, n);
  return answer<std::uint16_t>(request, {static_cast<std::uint16_t>(n), dos_error::kNone});
}

DosResult<std::uint16_t> FakeDos::console_write(DosHandle handle,
                                                std::span<const std::uint8_t> bytes) {
  const DosRequest request{kWrite, handle, static_cast<std::uint32_t>(bytes.size()), {}, 0};
  if (auto error = injected_failure(kWrite)) return answer_write(request, {0, *error});
  // The disk capacity plays no part here; only the 16-bit count limits a console write.
  const std::size_t want = std::min<std::size_t>(bytes.size(), kMaxTransfer);
  output_[handle].append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(want));
  return answer_write(request, {static_cast<std::uint16_t>(want), dos_error::kNone});
}

DosResult<std::uint16_t> FakeDos::console_device_info(DosHandle handle) {
  const DosRequest request{kIoctl, handle, 0, {}, 0};
  if (auto error = injected_failure(kIoctl)) return answer<std::uint16_t>(request, {0, *error});
  // A redirected handle reports no device bits, which is how a program tells it from the console.
  if (!device_[handle]) return answer<std::uint16_t>(request, {0, dos_error::kNone});
  std::uint16_t info = kDeviceInfoCharDevice;
  if (handle == kStdIn) info |= kDeviceIsStdIn;
  if (handle == kStdOut) info |= kDeviceIsStdOut;
  return answer<std::uint16_t>(request, {info, dos_error::kNone});
}

// The console handles are no files of the program's: closing one is
// refused as for a handle that was never opened.
DosResult<std::uint16_t> FakeDos::console_close(DosHandle handle) {
  run_hook(kClose);
  const DosRequest request{kClose, handle, 0, {}, 0};
  if (auto error = injected_failure(kClose)) return answer<std::uint16_t>(request, {0, *error});
  return answer<std::uint16_t>(request, {0, dos_error::kInvalidHandle});
}

// A device has no file pointer; DOS answers 0.
DosResult<std::uint32_t> FakeDos::console_seek(DosHandle handle, SeekOrigin origin, std::int32_t) {
  // The log keeps the origin in the count field; the offset is not recorded.
  const DosRequest request{kSeek, handle, static_cast<std::uint32_t>(origin), {}, 0};
  if (auto error = injected_failure(kSeek)) return answer<std::uint32_t>(request, {0, *error});
  return answer<std::uint32_t>(request, {0, dos_error::kNone});
}

void FakeDos::add_file(std::string name, std::string content) {
  if (auto existing = files_.find_file(name)) {
    // Rewrites the existing object in place: handles open on it see the new content, and the name
    // keeps its earlier spelling.
    existing->content = std::move(content);
    return;
  }
  files_.files.push_back(
      std::make_shared<Files::File>(Files::File{std::move(name), std::move(content)}));
}

void FakeDos::place_file(std::string name, std::string content) {
  // Dropping first and then adding a new object matters: a handle open on the old file keeps the
  // old content, and the program's own created file can be told from its replacement by pointer.
  // The new file also goes to the end of the directory order.
  drop_file(name);
  files_.files.push_back(
      std::make_shared<Files::File>(Files::File{std::move(name), std::move(content)}));
}

// Compares the exact spelling, unlike find_file. The list of created files is left as it is, so
// remove and find_first can notice that the program's file has gone from the directory. Open
// handles keep the object alive.
void FakeDos::drop_file(std::string_view name) {
  std::erase_if(files_.files,
                [name](const std::shared_ptr<Files::File>& f) { return f->name == name; });
}

void FakeDos::before_next(std::uint8_t function, std::function<void(FakeDos&)> hook) {
  // One hook is held per function; setting another before it has run replaces it.
  hooks_[function] = std::move(hook);
}

void FakeDos::run_hook(std::uint8_t function) {
  auto it = hooks_.find(function);
  if (it == hooks_.end()) return;
  // Moved out and erased before it is called, so the hook may issue the same function without
  // running again, and may register a successor without having it erased.
  std::function<void(FakeDos&)> hook = std::move(it->second);
  hooks_.erase(it);
  hook(*this);
}

std::optional<std::string> FakeDos::file(std::string_view name) const {
  // Returns a copy, so a captured content does not change with later writes. An empty file gives
  // an empty string, a missing one no value.
  if (auto f = files_.find_file(name)) return f->content;
  return std::nullopt;
}

std::vector<std::string> FakeDos::file_names() const {
  std::vector<std::string> names;
  for (const auto& f : files_.files) names.push_back(f->name);
  return names;
}

void FakeDos::fail_next(std::uint8_t function, std::uint16_t error) { fail_[function] = error; }

void FakeDos::critical_next(std::uint8_t function, std::uint8_t critical_code) {
  critical_[function] = critical_code;
}

// ---------------------------------------------------------------------------
// FakeDos::Files: the in-memory files

std::shared_ptr<FakeDos::Files::File> FakeDos::Files::find_file(std::string_view name) const {
  for (const auto& f : files) {
    if (dos_names_equal(f->name, name)) return f;
  }
  return nullptr;
}

// Every file counts that is still in the directory or still open after its
// deletion.
std::size_t FakeDos::Files::disk_used() const {
  std::size_t used = 0;
  for (const auto& f : files) used += f->content.size();
  for (const auto& [handle, open_file] : open) {
    // The comparison is by object, not by name, so a deleted file still counts when a new one has
    // taken its name. No file is counted twice, because create is the only place that opens
    // handles and makes a new file for each.
    if (std::find(files.begin(), files.end(), open_file.file) == files.end()) {
      used += open_file.file->content.size();
    }
  }
  return used;
}

DosResult<std::uint16_t> FakeDos::Files::read(DosHandle handle, std::span<std::uint8_t> buffer) {
  const DosRequest request{kRead, handle, static_cast<std::uint32_t>(buffer.size()), {}, 0};
  if (auto error = dos.injected_failure(kRead))
    return dos.answer<std::uint16_t>(request, {0, *error});
  const std::size_t room = std::min<std::size_t>(buffer.size(), kMaxTransfer);
  auto it = open.find(handle);
  if (it == open.end()) return dos.answer<std::uint16_t>(request, {0, dos_error::kInvalidHandle});
  OpenFile& f = it->second;
  const std::string& content = f.file->content;
  // At or beyond the end the read succeeds with 0 bytes, which is the sign of end of file. Testing
  // the position first keeps the unsigned subtraction from wrapping.
  const std::size_t n =
      f.position >= content.size() ? 0 : std::min(room, content.size() - f.position);
  std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(f.position), n, buffer.begin());
  f.position += n;
  return dos.answer<std::uint16_t>(request, {static_cast<std::uint16_t>(n), dos_error::kNone});
}

// A file write stores what the disk takes and answers that count; fewer
// than asked is how a DOS program learns that the disk is full.
DosResult<std::uint16_t> FakeDos::Files::write(DosHandle handle,
                                               std::span<const std::uint8_t> bytes) {
  const DosRequest request{kWrite, handle, static_cast<std::uint32_t>(bytes.size()), {}, 0};
  if (auto error = dos.injected_failure(kWrite)) return dos.answer_write(request, {0, *error});
  auto it = open.find(handle);
  if (it == open.end()) return dos.answer_write(request, {0, dos_error::kInvalidHandle});
  const std::size_t want = std::min<std::size_t>(bytes.size(), kMaxTransfer);
  OpenFile& f = it->second;
  std::string& content = f.file->content;
  const std::size_t used = disk_used();
  // A test may set the capacity below what is already stored; the comparison then gives 0 instead
  // of a wrapped, huge number.
  const std::size_t free_bytes = capacity > used ? capacity - used : 0;
  // Bytes that replace existing content take no new space, so they can be written even on a full
  // disk.
  const std::size_t overwrite = f.position < content.size() ? content.size() - f.position : 0;
  // Space is needed for the bytes past the end, and for the gap up to a
  // position that was moved beyond the end.
  const std::size_t gap = f.position > content.size() ? f.position - content.size() : 0;
  // With 10 bytes stored, position 6, 8 bytes wanted and 3 free, overwrite is 4 and n becomes 4 +
  // 3 = 7. With position 14 and 6 free, the gap uses 4, so n is 2 and the file grows to 16 bytes.
  std::size_t n = want;
  if (want > overwrite) {
    const std::size_t growth_room = free_bytes > gap ? free_bytes - gap : 0;
    n = std::min(want, overwrite + growth_room);
  }
  // When nothing fits, neither content nor position changes, so a gap is not filled either.
  if (n > 0) {
    if (content.size() < f.position + n) content.resize(f.position + n, '\0');
    std::copy_n(bytes.begin(), n, content.begin() + static_cast<std::ptrdiff_t>(f.position));
    f.position += n;
  }
  return dos.answer_write(request, {static_cast<std::uint16_t>(n), dos_error::kNone});
}

DosResult<std::uint16_t> FakeDos::Files::device_info(DosHandle handle) {
  const DosRequest request{kIoctl, handle, 0, {}, 0};
  if (auto error = dos.injected_failure(kIoctl))
    return dos.answer<std::uint16_t>(request, {0, *error});
  if (open.count(handle) == 0)
    return dos.answer<std::uint16_t>(request, {0, dos_error::kInvalidHandle});
  return dos.answer<std::uint16_t>(request, {0, dos_error::kNone});
}

// A name that exists in any case is somebody else's file: it is neither
// emptied nor replaced.
DosResult<DosHandle> FakeDos::Files::create(std::string_view name, std::uint16_t /*attributes*/) {
  // Runs before the name is looked up, so a file the hook places makes this very create fail with
  // kFileExists.
  dos.run_hook(kCreate);
  const DosRequest request{kCreate, 0, 0, std::string(name), 0};
  if (auto error = dos.injected_failure(kCreate))
    return dos.answer<DosHandle>(request, {0, *error});
  if (name.empty()) return dos.answer<DosHandle>(request, {0, dos_error::kPathNotFound});
  if (find_file(name)) return dos.answer<DosHandle>(request, {0, dos_error::kFileExists});
  const std::optional<DosHandle> free_handle =
      lowest_free_file_handle([&](DosHandle h) { return open.count(h) != 0; });
  if (!free_handle) return dos.answer<DosHandle>(request, {0, dos_error::kTooManyOpenFiles});
  const DosHandle handle = *free_handle;
  // The directory, the created list and the open handle share this one object. Later checks
  // compare the pointer, so a file of the same name made elsewhere is not taken for this one.
  auto file = std::make_shared<File>(File{std::string(name), {}});
  files.push_back(file);
  created.push_back(file);
  open[handle] = OpenFile{file, 0};
  // The handle is known only now, so a failed create is logged with handle 0.
  DosRequest done = request;
  done.handle = handle;
  return dos.answer<DosHandle>(done, {handle, dos_error::kNone});
}

DosResult<std::uint16_t> FakeDos::Files::close(DosHandle handle) {
  dos.run_hook(kClose);
  const DosRequest request{kClose, handle, 0, {}, 0};
  // An injected failure leaves the handle open, so the program can close it again.
  if (auto error = dos.injected_failure(kClose))
    return dos.answer<std::uint16_t>(request, {0, *error});
  // Only the handle goes; a file in the directory stays there. One deleted while open stops
  // counting toward the used space here.
  if (open.erase(handle) == 0)
    return dos.answer<std::uint16_t>(request, {0, dos_error::kInvalidHandle});
  return dos.answer<std::uint16_t>(request, {0, dos_error::kNone});
}

// As on the host: the file a create made under the name, and only while it
// is still there; for any other name the file of exactly that name, else
// the one file that answers to it in another case.
DosResult<std::uint16_t> FakeDos::Files::remove(std::string_view name) {
  dos.run_hook(kDelete);
  const DosRequest request{kDelete, 0, 0, std::string(name), 0};
  if (auto error = dos.injected_failure(kDelete))
    return dos.answer<std::uint16_t>(request, {0, *error});
  std::shared_ptr<File> file = created_under(name);
  if (file) {
    // The program's file was dropped or replaced from outside. Answering "not found" leaves alone
    // whatever file now bears the name.
    if (!in_directory(file))
      return dos.answer<std::uint16_t>(request, {0, dos_error::kFileNotFound});
  } else {
    // Counts the files the name could mean. With "A.TXT" and "a.txt" present, removing "a.txt"
    // hits the exact name, resets the count to 1 and stops; removing "A.txt" counts 2 and is
    // denied rather than picking one.
    int answering = 0;
    for (const auto& f : files) {
      if (f->name == name) {
        file = f;
        answering = 1;
        break;
      }
      if (dos_names_equal(f->name, name)) {
        file = f;
        ++answering;
      }
    }
    if (!file) return dos.answer<std::uint16_t>(request, {0, dos_error::kFileNotFound});
    if (answering > 1) return dos.answer<std::uint16_t>(request, {0, dos_error::kAccessDenied});
  }
  // On both paths above the file is known to be in the directory, so the search finds it. An open
  // handle still holds the object and can go on reading and writing it.
  files.erase(std::find(files.begin(), files.end(), file));
  std::erase(created, file);
  return dos.answer<std::uint16_t>(request, {0, dos_error::kNone});
}

// A position before the start of the file is refused; one beyond its end is
// allowed, and a write there fills the gap with zeros.
DosResult<std::uint32_t> FakeDos::Files::seek(DosHandle handle, SeekOrigin origin,
                                              std::int32_t offset) {
  const DosRequest request{kSeek, handle, static_cast<std::uint32_t>(origin), {}, 0};
  if (auto error = dos.injected_failure(kSeek))
    return dos.answer<std::uint32_t>(request, {0, *error});
  auto it = open.find(handle);
  if (it == open.end()) return dos.answer<std::uint32_t>(request, {0, dos_error::kInvalidHandle});
  OpenFile& f = it->second;
  // Signed 64-bit arithmetic lets a negative offset show as a negative target. In a 10-byte file,
  // -4 from the end gives 6, while -11 gives -1 and is refused with the position unchanged.
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::kStart: base = 0; break;
    case SeekOrigin::kCurrent: base = static_cast<std::int64_t>(f.position); break;
    case SeekOrigin::kEnd: base = static_cast<std::int64_t>(f.file->content.size()); break;
    default: return dos.answer<std::uint32_t>(request, {0, dos_error::kInvalidFunction});
  }
  const std::int64_t target = base + offset;
  // The new position is answered in 32 bits, so a larger target is refused rather than cut.
  if (target < 0 || target > static_cast<std::int64_t>(UINT32_MAX)) {
    return dos.answer<std::uint32_t>(request, {0, dos_error::kInvalidFunction});
  }
  f.position = static_cast<std::size_t>(target);
  return dos.answer<std::uint32_t>(request, {static_cast<std::uint32_t>(target), dos_error::kNone});
}

DosResult<std::uint16_t> FakeDos::Files::get_attributes(std::string_view name) {
  const DosRequest request{kAttributes, 0, 0, std::string(name), 0};
  if (auto error = dos.injected_failure(kAttributes))
    return dos.answer<std::uint16_t>(request, {0, *error});
  if (!find_file(name)) return dos.answer<std::uint16_t>(request, {0, dos_error::kFileNotFound});
  return dos.answer<std::uint16_t>(request, {kArchiveAttribute, dos_error::kNone});
}

void FakeDos::Files::set_transfer_address(DiskTransferArea* area) {
  dos.run_hook(kSetDta);
  dos.requests_.push_back(DosRequest{kSetDta, 0, 0, {}, 0});
  // Only the pointer is kept: the caller's area must outlive the searches that fill it. Null
  // returns to the built-in area.
  dta = area != nullptr ? area : &default_dta;
}

DosResult<std::uint16_t> FakeDos::Files::find_first(std::string_view pattern,
                                                    std::uint16_t /*attributes*/) {
  dos.run_hook(kFindFirst);
  const DosRequest request{kFindFirst, 0, 0, std::string(pattern), 0};
  // The old search is discarded before the injected failure is taken, so after a failed
  // find_first, find_next has nothing to continue.
  search_results.clear();
  search_next = 0;
  if (auto error = dos.injected_failure(kFindFirst))
    return dos.answer<std::uint16_t>(request, {0, *error});
  const bool wildcard = pattern.find_first_of("*?") != std::string_view::npos;
  // A plain name that create made stands for that one object: if it has left the directory, the
  // search finds nothing, even when another file now has the name. Wildcards and other names go
  // through the whole directory.
  if (auto made = wildcard ? nullptr : created_under(pattern)) {
    if (in_directory(made)) search_results.push_back(made);
  } else {
    for (const auto& f : files) {
      if (dos_name_matches(pattern, f->name)) search_results.push_back(f);
    }
  }
  // A search without matches also ends in kNoMoreFiles, since the same helper answers both calls.
  return dos.answer<std::uint16_t>(request, {0, fill_transfer_area()});
}

DosResult<std::uint16_t> FakeDos::Files::find_next() {
  const DosRequest request{kFindNext, 0, 0, {}, 0};
  // An injected failure does not advance the search, so the next call delivers the match this one
  // would have given.
  if (auto error = dos.injected_failure(kFindNext))
    return dos.answer<std::uint16_t>(request, {0, *error});
  return dos.answer<std::uint16_t>(request, {0, fill_transfer_area()});
}

// The next match into the transfer area: attribute, size (little-endian)
// and the name as it was created.
std::uint16_t FakeDos::Files::fill_transfer_area() {
  if (search_next >= search_results.size()) return dos_error::kNoMoreFiles;
  // The matches were fixed by find_first, so a file deleted since is still reported. Its size is
  // read now and includes writes made in between.
  const File& f = *search_results[search_next++];
  auto& b = dta->bytes;
  b[DiskTransferArea::kAttributeOffset] = static_cast<std::uint8_t>(kArchiveAttribute);
  const auto size = static_cast<std::uint32_t>(f.content.size());
  for (std::size_t i = 0; i < 4; ++i) {
    // Lowest byte first: a size of 0x1234 is stored as 34h, 12h, 0, 0.
    b[DiskTransferArea::kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  // One byte is held back so that even a cut name ends in a zero.
  const std::size_t n = std::min(f.name.size(), DiskTransferArea::kNameBytes - 1);
  // Clears the whole field, or the tail of a longer name from an earlier match would remain behind
  // a shorter one.
  std::fill_n(b.begin() + DiskTransferArea::kNameOffset, DiskTransferArea::kNameBytes, 0);
  std::copy_n(f.name.begin(), n, b.begin() + DiskTransferArea::kNameOffset);
  return dos_error::kNone;
}

// The handler is the one injected critical errors raise, whichever part
// answers the call.
CriticalErrorHandler FakeDos::Files::set_critical_error_handler(CriticalErrorHandler handler) {
  // The swap leaves the former handler in the parameter, so the caller gets it back and can
  // restore it later.
  std::swap(dos.critical_handler_, handler);
  return handler;
}

// Entries stay in this list when drop_file or place_file removes the file from the directory, so
// callers must check in_directory before they treat the result as present.
std::shared_ptr<FakeDos::Files::File> FakeDos::Files::created_under(std::string_view name) const {
  for (const auto& f : created) {
    if (dos_names_equal(f->name, name)) return f;
  }
  return nullptr;
}

bool FakeDos::Files::in_directory(const std::shared_ptr<File>& file) const {
  return std::find(files.begin(), files.end(), file) != files.end();
}

std::optional<NamedEntry> FakeDos::Files::entry_named(std::string_view name) {
  // Gives the name as stored, which may differ in case from the one asked for. This lookup is not
  // logged and takes no injected failure.
  if (auto f = find_file(name)) return NamedEntry{f->name, EntryKind::kFile};
  return std::nullopt;
}

}  // namespace zembench
