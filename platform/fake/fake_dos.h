#pragma once
// The test double's DOS: the console and the process, the files in memory,
// and a record of every request.  It never touches a real device.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace zembench {

// What the double's terminate throws, so that a test can see the exit code
// of a program run that ended.
struct ProgramTerminated {
  std::uint8_t exit_code;
};

// One DOS request as the double saw it.
struct DosRequest {
  std::uint8_t function = 0;  // 2Ch, 3Fh, 40h, 4400h as 44h, 3Ch, 3Eh, 41h, 42h, 43h, 1Ah, 4Eh, 4Fh
  DosHandle handle = 0;       // for handle calls
  std::uint32_t count = 0;    // bytes asked for (read, write), origin (seek)
  std::string name;           // for name calls
  std::uint16_t error = 0;    // the error it answered, 0 on success
  friend bool operator==(const DosRequest&, const DosRequest&) = default;
};

// The double's DOS: the console and the process here, the files in memory
// (FakeDos::Files).  Every request of either part goes into one log, and a
// failure or a hook a test asks for applies to the next call of that
// function, whichever part answers it.
class FakeDos final : public Dos {
 public:
  FakeDos();
  FakeDos(const FakeDos&) = delete;
  FakeDos& operator=(const FakeDos&) = delete;

  // Dos
  DosTime get_time() override;
  std::vector<std::string> environment() override;
  [[noreturn]] void terminate(std::uint8_t exit_code) override;

  // Clock and environment.
  void set_time(DosTime time) { time_ = time; }
  void set_environment(std::vector<std::string> env) { env_ = std::move(env); }

  // Console handles.  Handles 0 to 2 are character devices unless a test
  // says otherwise (standard output redirected to a file, for example).
  void set_character_device(DosHandle handle, bool is_device);
  // Bytes that reads of handle 0 deliver.  A console read delivers at most
  // one line (up to and including its LF) per request, as the console does;
  // a redirected one fills the buffer.  Empty: the read answers 0 bytes.
  void feed_input(std::string_view bytes);
  const std::string& output(DosHandle handle) const;  // all bytes written to 1 or 2

  // Files, by the name under which they were created.  Names compare
  // without regard to case, as on the PC.
  void add_file(std::string name, std::string content);
  // Another process puts a file of exactly this name into the directory, as
  // a Linux directory allows: beside the files whose names differ from it
  // only in case, or in the place of a file of exactly this name (a new
  // file then, not the old one rewritten).
  void place_file(std::string name, std::string content);
  // Another process removes the file of exactly this name.
  void drop_file(std::string_view name);
  // Runs once, just before the next request of this function is handled:
  // the moment at which another process changes the directory.
  void before_next(std::uint8_t function, std::function<void(FakeDos&)> hook);
  std::optional<std::string> file(std::string_view name) const;
  std::vector<std::string> file_names() const;
  // Fault injection: the disk holds at most this many bytes in all files; a
  // write beyond it stores what fits and answers the count stored.
  void set_disk_capacity(std::size_t bytes) { files_.capacity = bytes; }
  // The next call of this function fails with the DOS error; a critical
  // error code raises int 24h first and then fails the call.
  void fail_next(std::uint8_t function, std::uint16_t error);
  void critical_next(std::uint8_t function, std::uint8_t critical_code);
  // Called after each write request, to capture the file at a chosen point.
  void on_write(std::function<void(const FakeDos&)> hook) { write_hook_ = std::move(hook); }

  const std::vector<DosRequest>& requests() const { return requests_; }
  void clear_requests() { requests_.clear(); }
  std::optional<std::uint8_t> exit_code() const { return exit_code_; }

 private:
  // The in-memory file system behind the file handles 5 to 19 and the
  // names: what answers to entry_named is the first file in any case.
  struct Files final : public DosFiles {
    explicit Files(FakeDos& owner) : dos(owner) {}

    DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer) override;
    DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) override;
    DosResult<std::uint16_t> device_info(DosHandle handle) override;
    DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) override;
    DosResult<std::uint16_t> close(DosHandle handle) override;
    DosResult<std::uint16_t> remove(std::string_view name) override;
    DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin,
                                  std::int32_t offset) override;
    DosResult<std::uint16_t> get_attributes(std::string_view name) override;
    void set_transfer_address(DiskTransferArea* dta) override;
    DosResult<std::uint16_t> find_first(std::string_view pattern,
                                        std::uint16_t attributes) override;
    DosResult<std::uint16_t> find_next() override;
    std::optional<NamedEntry> entry_named(std::string_view name) override;
    CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override;

    struct File {
      std::string name;
      std::string content;
    };
    struct OpenFile {
      std::shared_ptr<File> file;
      std::size_t position = 0;
    };
    std::shared_ptr<File> find_file(std::string_view name) const;
    // The file a create made under a name that answers to this one and that
    // was not deleted since, if there is one (see DosFiles::remove).
    std::shared_ptr<File> created_under(std::string_view name) const;
    bool in_directory(const std::shared_ptr<File>& file) const;
    std::size_t disk_used() const;
    std::uint16_t fill_transfer_area();

    FakeDos& dos;
    std::vector<std::shared_ptr<File>> files;    // in the order of creation
    std::vector<std::shared_ptr<File>> created;  // made by create, not deleted
    std::map<DosHandle, OpenFile> open;
    std::size_t capacity = SIZE_MAX;
    DiskTransferArea default_dta{};
    DiskTransferArea* dta = &default_dta;
    std::vector<std::shared_ptr<File>> search_results;
    std::size_t search_next = 0;
  };

  DosResult<std::uint16_t> console_read(DosHandle handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> console_write(DosHandle handle,
                                         std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> console_device_info(DosHandle handle) override;
  DosResult<std::uint16_t> console_close(DosHandle handle) override;
  DosResult<std::uint32_t> console_seek(DosHandle handle, SeekOrigin origin,
                                        std::int32_t offset) override;
  DosFiles& files() override { return files_; }

  template <class T>
  DosResult<T> answer(DosRequest request, DosResult<T> result);
  std::optional<std::uint16_t> injected_failure(std::uint8_t function);
  void run_hook(std::uint8_t function);
  // Logs a write request with its answer and runs the write hook.
  DosResult<std::uint16_t> answer_write(DosRequest request, DosResult<std::uint16_t> result);

  DosTime time_{};
  std::vector<std::string> env_;
  std::map<DosHandle, bool> device_;
  std::string input_;
  std::map<DosHandle, std::string> output_;
  std::map<std::uint8_t, std::function<void(FakeDos&)>> hooks_;
  std::map<std::uint8_t, std::uint16_t> fail_;
  std::map<std::uint8_t, std::uint8_t> critical_;
  std::function<void(const FakeDos&)> write_hook_;
  CriticalErrorHandler critical_handler_;
  std::vector<DosRequest> requests_;
  std::optional<std::uint8_t> exit_code_;
  Files files_{*this};
};

}  // namespace zembench
