#pragma once
// An emulated colour display adapter: the int 10h functions the programs
// use, the video buffers at B800h and B000h, the CRT status register.  Both
// the Linux host and the test double use it; they differ only in the
// presenter that shows the buffers and in the retrace source.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/display.h"
#include "platform/video_services.h"

namespace zembench {

// What the adapter answers to int 10h function 12h with BL = 10h and to
// function 1Ah with AL = 00h.  An adapter without a function leaves the
// registers as they were sent.
struct AdapterAnswers {
  bool has_ega_info = false;             // function 12h, BL = 10h
  std::uint8_t ega_bh = 0;               // 0 colour, 1 monochrome display
  std::uint8_t ega_bl = 3;               // memory size: 0 = 64 KiB ... 3 = 256 KiB
  std::uint8_t ega_cl = 9;               // switch setting
  bool has_display_combination = false;  // function 1Ah, AL = 00h
  std::uint8_t display_code = 8;         // BL answer: 8 = colour VGA

  static AdapterAnswers cga();         // plain colour graphics adapter
  static AdapterAnswers ega_colour();  // enhanced adapter, colour display
  static AdapterAnswers ega_mono();    // enhanced adapter, monochrome display
  static AdapterAnswers vga();         // enhanced class with display combination
  static AdapterAnswers mda();         // monochrome display adapter
};

// Where the horizontal-retrace bit of port 3DAh comes from.
class RetraceSource {
 public:
  virtual ~RetraceSource() = default;
  virtual bool in_retrace() = 0;
};

struct CursorState {
  int row = 0, column = 0;
  std::uint8_t start_line = 6, end_line = 7;  // shape, CH and CL of function 01h
  bool hidden() const { return (start_line & 0x20) != 0; }
};

class VideoAdapter final : public Video, public DisplayMemory {
 public:
  VideoAdapter(AdapterAnswers answers, std::uint8_t start_mode, RetraceSource& retrace);

  // Video
  void int10(Regs& regs) override;
  // DisplayMemory
  std::span<std::uint8_t> segment(std::uint16_t segment) override;
  std::uint8_t read_crt_status() override;
  void memory_written() override;

  void set_presenter(VideoPresenter* presenter) {
    presenter_ = presenter;
    notices_to_pass_by_ = 0;
  }
  // A presenter that would only count the next `count` notices of stores
  // and cursor changes (it read the clock for the one before) has the
  // adapter pass them by: a call per pixel costs more than the pixel.  0
  // passes every notice on again; so does a mode set or a new presenter.
  void pass_notices_by(int count) { notices_to_pass_by_ = count; }

  std::uint8_t mode() const { return mode_; }
  int columns() const;  // 40 or 80 (graphics mode 6: 80)
  bool graphics() const { return mode_ == video_mode::kGraphics640; }
  bool monochrome() const { return mode_ == video_mode::kMonochrome; }
  int active_page() const { return page_; }
  const CursorState& cursor() const { return cursor_[page_]; }
  const AdapterAnswers& answers() const { return answers_; }

  // The cells (character, attribute) of the visible text page.
  std::span<const std::uint8_t> text_page() const;
  std::uint8_t char_at(int row, int column) const;
  bool pixel(int x, int y) const;

  // Takes the colour display memory away, in exchange for `other`, which
  // must be as large (kColourVideoBytes) and becomes the display memory:
  // a presenter that keeps the picture just before a mode set clears it
  // does so without a copy.  Spans of the old memory now refer to `other`'s
  // old bytes, so only code that asks for its spans after the mode set may
  // go on.
  void exchange_colour_memory(std::vector<std::uint8_t>& other);

 private:
  void set_mode(std::uint8_t mode_byte);
  void write_pixel(const Regs& regs);
  // Answers whether the presenter is to hear of a store or a cursor change.
  bool tell_presenter() {
    if (presenter_ == nullptr) return false;
    if (notices_to_pass_by_ == 0) return true;
    --notices_to_pass_by_;
    return false;
  }

  AdapterAnswers answers_;
  RetraceSource& retrace_;
  VideoPresenter* presenter_ = nullptr;
  int notices_to_pass_by_ = 0;
  std::uint8_t mode_;
  int page_ = 0;
  std::array<CursorState, 8> cursor_{};
  std::vector<std::uint8_t> colour_memory_;
  std::vector<std::uint8_t> mono_memory_;
};

}  // namespace zembench
