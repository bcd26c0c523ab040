#pragma once
// The changes the host makes to the process and its terminal (signal
// dispositions, curses mode, the screen), each registered with its reverse
// at the moment it is made.  Running the stack undoes them newest first;
// every reverse runs once, however many ways out try to run the stack.
#include <functional>
#include <vector>

namespace zembench {

class UndoStack {
 public:
  UndoStack() = default;
  ~UndoStack() { run(); }
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;

  void push(std::function<void()> reverse) { reverses_.push_back(std::move(reverse)); }
  // Takes each reverse off the stack before calling it, so that a way out
  // that starts while another one runs (a signal during the normal end)
  // neither repeats a reverse nor skips the ones still waiting.
  void run() {
    while (!reverses_.empty()) {
      std::function<void()> reverse = std::move(reverses_.back());
      reverses_.pop_back();
      if (reverse) reverse();
    }
  }
  std::size_t size() const { return reverses_.size(); }

 private:
  std::vector<std::function<void()>> reverses_;
};

}  // namespace zembench
