#include "platform/host/picture_presenter.h"

#include <sys/ioctl.h>

#include "platform/display.h"
#include "platform/host/braille.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"

namespace zembench {

namespace {
constexpr int kDefaultColumns = 80;
constexpr int kDefaultLines = 25;
}  // namespace

PicturePresenter::PicturePresenter(int fd, VideoAdapter& adapter, NowFunction now)
    : fd_(fd), adapter_(adapter), now_(now != nullptr ? now : monotonic_ns) {}

std::string picture_frame(const std::vector<std::string>& rows) {
  std::string frame;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    frame += "\x1b[" + std::to_string(r + 1) + ";1H";
    frame += rows[r];
  }
  return frame;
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
  if (held_picture_.empty() || failed_) return;
  failed_ = !write_fully(fd_, std::string(kClearTerminal) + frame(held_picture_));
}

void PicturePresenter::after_mode_set(const VideoAdapter& adapter) {
  signal_safe_point();
  const bool leaves_picture = picture_shown_;
  picture_shown_ = false;
  if (leaves_picture && hold_ != nullptr && hold_ns_ > 0 && !adapter.graphics()) {
    hold_->start(picture_shown_ns_ + hold_ns_, std::string(kClearTerminal));
  } else if (!failed_) {
    if (hold_ != nullptr) hold_->flush();
    failed_ = !write_fully(fd_, kClearTerminal);
  }
  if (adapter.graphics()) {
    throttle_.mark_pending();
    present();
  }
}

void PicturePresenter::memory_written(const VideoAdapter& adapter) {
  signal_safe_point();
  if (adapter.graphics() && throttle_.change(now_())) present();
}

std::string PicturePresenter::frame(std::span<const std::uint8_t> buffer) const {
  struct winsize size {};
  int columns = kDefaultColumns, lines = kDefaultLines;
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    columns = size.ws_col;
    lines = size.ws_row;
  }
  return picture_frame(braille_picture(buffer, columns, lines));
}

void PicturePresenter::present() {
  held_picture_.clear();
  if (!failed_) failed_ = !write_fully(fd_, frame(adapter_.segment(kVideoSegment)));
  const std::int64_t shown_ns = now_();
  if (!picture_shown_) {
    picture_shown_ = true;
    picture_shown_ns_ = shown_ns;
  }
  throttle_.shown(shown_ns);
  ++frames_;
}

}  // namespace zembench
