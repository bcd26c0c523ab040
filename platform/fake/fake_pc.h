#pragma once
// The test double of the whole machine: scripted keys and standard input, a
// clock that moves only when a test moves it, an in-memory file system,
// inspectable screen and pixel buffer, and a record of every DOS request and
// every int 10h call.  It never touches a real device.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/pc.h"

namespace zembench {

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

class FakeClock final : public BiosClock {
 public:
  std::uint32_t read_tick_count() override;
  void set_ticks(std::uint32_t ticks) { ticks_ = ticks; }
  void advance(std::uint32_t ticks) { ticks_ += ticks; }
  // Each read moves the clock on by this many ticks after answering.
  void advance_per_read(std::uint32_t ticks) { per_read_ = ticks; }
  int reads() const { return reads_; }
  // Called at each read before it answers, to look at the machine at that
  // moment.
  void on_read(std::function<void()> hook) { read_hook_ = std::move(hook); }

 private:
  std::uint32_t ticks_ = 0;
  std::uint32_t per_read_ = 0;
  int reads_ = 0;
  std::function<void()> read_hook_;
};

// Keys a test scripts.  When the script is used up, read_key answers a key
// with end_of_input set (it never blocks).
class FakeKeyboard final : public Keyboard {
 public:
  bool key_waiting() override;
  Key read_key() override;
  void push(Key key);
  // Each byte becomes the key a PC keyboard gives for it, with the scan
  // code of the US layout: printable characters, 13 for Enter ("\r" or
  // "\n"), 8 for Backspace, 27 for Esc, 1 to 26 for Ctrl with a letter.
  void type(std::string_view bytes);
  std::size_t pending() const;

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

// Retrace bit that stays as it is set: a display nobody waits for (never
// in retrace), or one fixed in either state for a test.
class FixedRetrace final : public RetraceSource {
 public:
  explicit FixedRetrace(bool in = false) : value(in) {}
  bool in_retrace() override { return value; }
  bool value;
};

// Retrace bit for tests: alternates on every read, so a retrace wait ends.
class ToggleRetrace final : public RetraceSource {
 public:
  bool in_retrace() override {
    ++reads;
    return state_ = !state_;
  }
  int reads = 0;

 private:
  bool state_ = false;
};

struct FakePcConfig {
  std::uint8_t start_mode = video_mode::kText80;
  AdapterAnswers adapter = AdapterAnswers::vga();
};

class FakePc {
 public:
  explicit FakePc(FakePcConfig config = {});
  FakePc(const FakePc&) = delete;
  FakePc& operator=(const FakePc&) = delete;

  FakeDos dos;
  FakeClock clock;
  FakeKeyboard keyboard;
  ToggleRetrace retrace;
  VideoAdapter video;

  Pc& pc() { return pc_; }

  // The 25 rows of the visible text page, each as many characters as the
  // mode has columns, code page 437 shown as UTF-8.
  std::vector<std::string> screen_rows() const;
  // The same with trailing blanks removed.
  std::vector<std::string> screen_text() const;
  // The 200 rows of the mode-6 buffer, '#' for a set pixel, '.' for a clear one.
  std::vector<std::string> pixel_rows() const;
  // Every int 10h request block as the program sent it, in order.
  const std::vector<Regs>& video_calls() const { return video_calls_; }
  void clear_video_calls() { video_calls_.clear(); }
  int memory_writes() const { return memory_writes_; }

  // Observation hooks: each is called as the program makes the call, before
  // the double answers it or passes it on to the adapter, so that a test
  // can look at the machine at that moment or act there.  One hook of a kind
  // at a time; an empty function removes it.
  void on_int10(std::function<void(const Regs& sent)> hook) { int10_hook_ = std::move(hook); }
  // A notice from the program that it stored into display memory.
  void on_memory_written(std::function<void()> hook) { memory_hook_ = std::move(hook); }
  // The statement printer's line advance (the machine's printed lines),
  // with the row it leaves and its print column there.
  void on_line_advance(std::function<void(int row, int column)> hook) {
    line_hook_ = std::move(hook);
  }
  // Answers reads of the CRT status register in place of the adapter.
  void answer_crt_status(std::function<std::uint8_t()> source) { crt_status_ = std::move(source); }

 private:
  // Stands in front of the adapter: notes every int 10h request block as it
  // was sent and counts the stores the program reports, then passes both on.
  // It takes the printer's line advances too, for the hook.
  class Recorder final : public Video, public DisplayMemory, public PrintedLines {
   public:
    explicit Recorder(FakePc& owner) : owner_(owner) {}
    void int10(Regs& regs) override;
    std::span<std::uint8_t> segment(std::uint16_t segment) override;
    std::uint8_t read_crt_status() override;
    void memory_written() override;
    void line_advance(int row, int column) override;

   private:
    FakePc& owner_;
  };

  std::vector<Regs> video_calls_;
  int memory_writes_ = 0;
  std::function<void(const Regs&)> int10_hook_;
  std::function<void()> memory_hook_;
  std::function<void(int, int)> line_hook_;
  std::function<std::uint8_t()> crt_status_;
  Recorder recorder_{*this};
  Pc pc_;
};

}  // namespace zembench
