/*
 * Implements the scripted clock and keyboard and the recorder that stands between the program and
 * the video adapter. An int 10h call passes through the test's hook, then the log, then the
 * adapter; notices of display stores take a similar path with a counter. The screen functions go
 * the other way and turn the adapter's present state into strings a test can compare.
 */
#include "platform/fake/fake_pc.h"

#include "platform/emu/text_page.h"
#include "platform/keys/pc_keys.h"

namespace zembench {

// ---------------------------------------------------------------------------
// FakeClock and FakeKeyboard

std::uint32_t FakeClock::read_tick_count() {
  // Runs before the tick count is taken, so a hook that moves the clock changes the answer of this
  // very read.
  if (read_hook_) read_hook_();
  ++reads_;
  const std::uint32_t now = ticks_;
  ticks_ += per_read_;
  return now;
}

bool FakeKeyboard::key_waiting() { return next_ < keys_.size(); }

Key FakeKeyboard::read_key() {
  if (next_ >= keys_.size()) return Key{0, 0, true};
  return keys_[next_++];
}

void FakeKeyboard::push(Key key) { keys_.push_back(key); }

// A test's text ends its lines with "\n"; the keyboard's Enter is CR.
void FakeKeyboard::type(std::string_view bytes) {
  // The cast keeps bytes from 0x80 up positive where char is signed.
  for (char ch : bytes) push(ch == '\n' ? kEnterKey : character_key(static_cast<std::uint8_t>(ch)));
}

std::size_t FakeKeyboard::pending() const { return keys_.size() - next_; }

// ---------------------------------------------------------------------------
// FakePc

void FakePc::Recorder::int10(Regs& regs) {
  if (owner_.int10_hook_) owner_.int10_hook_(regs);
  // Copied before the adapter runs, because the adapter writes its answer into the same registers.
  owner_.video_calls_.push_back(regs);
  owner_.video.int10(regs);
}

std::span<std::uint8_t> FakePc::Recorder::segment(std::uint16_t seg) {
  return owner_.video.segment(seg);
}

std::uint8_t FakePc::Recorder::read_crt_status() {
  return owner_.crt_status_ ? owner_.crt_status_() : owner_.video.read_crt_status();
}

void FakePc::Recorder::memory_written() {
  if (owner_.memory_hook_) owner_.memory_hook_();
  ++owner_.memory_writes_;
  owner_.video.memory_written();
}

void FakePc::Recorder::line_advance(int row, int column) {
  if (owner_.line_hook_) owner_.line_hook_(row, column);
}

// Members are built in the order of their declaration: retrace before video, recorder_ before pc_.
// The recorder is passed twice, as video and as display memory.
FakePc::FakePc(FakePcConfig config)
    : video(config.adapter, config.start_mode, retrace), pc_{dos, clock, keyboard,
                                                             recorder_, recorder_} {}

// In a graphics mode no text page is shown: the rows are blank.
std::vector<std::string> FakePc::screen_rows() const {
  return text_page_rows(video.text_page(), video.columns());
}

std::vector<std::string> FakePc::screen_text() const {
  std::vector<std::string> rows = screen_rows();
  // A blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

std::vector<std::string> FakePc::pixel_rows() const {
  std::vector<std::string> rows;
  rows.reserve(kGraphicsHeight);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    std::string row(kGraphicsWidth, '.');
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (video.pixel(x, y)) row[static_cast<std::size_t>(x)] = '#';
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zembench
