/*
 * Turns the adapter's mode sets and memory writes into terminal output. Before a mode set a
 * pending picture is drawn and, with a hold, its buffer is copied; after it the terminal is
 * cleared, or that clear is handed to the hold. Memory writes draw a frame when the throttle
 * allows one. Frames are differences against shown_, so a mode set empties it along with the
 * terminal.
 */
#include "platform/host/picture_presenter.h"

#include <sys/ioctl.h>

#include <utility>

#include "platform/display.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"

namespace zembench {

namespace {
constexpr int kDefaultColumns = 80;
constexpr int kDefaultLines = 25;
}  // namespace

PicturePresenter::PicturePresenter(int fd, VideoAdapter& adapter, NowFunction now,
                                   PictureGlyphs glyphs)
    : fd_(fd),
      adapter_(adapter),
      now_(now != nullptr ? now : monotonic_ns),
      glyphs_(std::move(glyphs)),
      throttle_(kFrameInterval_ns, now != nullptr ? 1 : kChangesPerClockRead) {}

void PicturePresenter::write(const std::string& text) {
  // After one failed write all later text is dropped.
  if (!failed_ && !text.empty()) failed_ = !write_fully(fd_, text);
}

void PicturePresenter::before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) {
  signal_safe_point();
  if (!adapter.graphics() || new_mode == video_mode::kGraphics640) return;
  if (throttle_.pending()) present();
  if (picture_shown_ && hold_ != nullptr && hold_ns_ > 0) {
    const std::span<std::uint8_t> buffer = adapter_.segment(kVideoSegment);
    held_picture_.assign(buffer.begin(), buffer.end());
  }
}

void PicturePresenter::redraw_held_picture() {
  if (held_picture_.empty()) return;
  // Compared with empty cells, the whole picture is written; shown_ stays as it is, since the mode
  // has been left.
  const PictureCells& next = cells(held_picture_);
  write(std::string(kClearTerminal) + picture_update(PictureCells{}, next, glyphs_));
}

void PicturePresenter::after_mode_set(const VideoAdapter& adapter) {
  signal_safe_point();
  // Read before the reset below, because the choice to hold depends on it.
  const bool leaves_picture = picture_shown_;
  picture_shown_ = false;
  shown_ = PictureCells{};
  // The clear, with the cursor shown again when a picture hid it.
  std::string clear = cursor_hidden_ ? std::string(kShowCursor) : std::string();
  clear += kClearTerminal;
  cursor_hidden_ = false;
  if (leaves_picture && hold_ != nullptr && hold_ns_ > 0 && !adapter.graphics()) {
    // The hold counts from the picture's first frame, not from the mode change: a picture first
    // shown 200 ms ago has 300 ms left of a 500 ms hold.
    hold_->start(picture_shown_ns_ + hold_ns_, clear);
    return;
  }
  if (hold_ != nullptr) hold_->flush();
  if (adapter.graphics()) {
    // The clear, the hidden cursor and the first frame in one write.
    throttle_.mark_pending();
    cursor_hidden_ = true;
    present(clear + std::string(kHideCursor));
  } else {
    write(clear);
  }
}

// During a burst most changes are only counted, by the adapter (see
// CursesPresenter).
void PicturePresenter::memory_written(const VideoAdapter& adapter) {
  if (!adapter.graphics() || throttle_.change_without_clock()) return;
  signal_safe_point();
  if (throttle_.change(now_())) present();
  adapter_.pass_notices_by(throttle_.pass_by_counted_changes());
}

const PictureCells& PicturePresenter::cells(std::span<const std::uint8_t> buffer) {
  struct winsize size {};
  int columns = kDefaultColumns, lines = kDefaultLines;
  // Output that is no terminal, or a terminal that reports a zero size, gets 80 x 25.
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    columns = size.ws_col;
    lines = size.ws_row;
  }
  return converter_.cells(buffer, columns, lines);
}

// A terminal that changed its size since the last frame is cleared first,
// so that nothing of the frame before stays.
void PicturePresenter::present(std::string_view before) {
  held_picture_.clear();
  const PictureCells& next = cells(adapter_.segment(kVideoSegment));
  std::string text(before);
  // After a mode set shown_ has no cells, so the clear already in before is not repeated.
  if (!shown_.dots.empty() && (shown_.columns != next.columns || shown_.rows != next.rows)) {
    text += kClearTerminal;
  }
  text += picture_update(shown_, next, glyphs_);
  write(text);
  shown_ = next;
  // Read after the write, so the time a slow terminal takes is not counted as time the picture was
  // shown.
  const std::int64_t shown_ns = now_();
  if (!picture_shown_) {
    picture_shown_ = true;
    picture_shown_ns_ = shown_ns;
  }
  throttle_.shown(shown_ns);
  adapter_.pass_notices_by(0);
  ++frames_;
}

void PicturePresenter::finish() {
  if (!cursor_hidden_) return;
  cursor_hidden_ = false;
  write(std::string(kShowCursor));
}

}  // namespace zembench
