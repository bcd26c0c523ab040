#pragma once
// The test double of the whole machine: scripted keys and standard input, a
// clock that moves only when a test moves it, the double's DOS with its
// in-memory file system (fake_dos.h), inspectable screen and pixel buffer,
// and a record of every DOS request and every int 10h call.  It never
// touches a real device.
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
#include "platform/printed_lines.h"
#include "platform/fake/fake_dos.h"
#include "platform/pc.h"

namespace zembench {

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
  // Where edition 1's printer reports its line ends: the line hook.
  PrintedLines& printed_lines() { return recorder_; }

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
