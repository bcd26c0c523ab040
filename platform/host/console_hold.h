#pragma once
// Edition 2 prints straight to its terminal, so the text after a picture of
// mode 6 (the mode set's clear and the finish line) would replace the
// picture at once.  The hold keeps that console output back until the
// picture has stayed its time: output after the hold goes out as it comes
// (what was kept first), and before the program reads its input the rest
// of the hold is slept out.  The program never waits for the terminal while
// it runs.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host/frame_throttle.h"
#include "platform/host/picture_hold.h"

namespace zembench {

class ConsoleHold {
 public:
  explicit ConsoleHold(int fd, NowFunction now = nullptr, SleepFunction sleep = nullptr);

  // Keeps console output back until `end_ns`, after `first` (the clear).
  void start(std::int64_t end_ns, std::string first);
  bool holding() const { return holding_; }
  // Console output for the terminal: answers true when it was kept back;
  // otherwise what was kept has gone out and the caller writes the bytes.
  bool keep(std::string_view bytes);
  // The program is about to read its input: the rest of the hold, then
  // what was kept.  A resize of the terminal during that rest calls
  // `redraw`, which draws the held picture again at the new size.
  void before_input();
  void on_resize(std::function<void()> redraw) { redraw_ = std::move(redraw); }
  // The program ends: what was kept goes out at once.
  void flush();

 private:
  int fd_;
  NowFunction now_;
  SleepFunction sleep_;
  std::function<void()> redraw_;
  bool holding_ = false;
  std::int64_t end_ns_ = 0;
  std::string kept_;
};

}  // namespace zembench
