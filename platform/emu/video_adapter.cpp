#include "platform/emu/video_adapter.h"

#include <algorithm>
#include <cstring>

#include "platform/video_services.h"

namespace zembench {

namespace {

// The 40-column text modes hold eight pages of 2 KiB in the 16 KiB of
// display memory, the 80-column ones eight pages of 4 KiB in 32 KiB, and the
// monochrome adapter one page of 4 KiB.
constexpr std::size_t kPageBytes40 = 0x800;
constexpr std::size_t kPageBytes80 = 0x1000;
constexpr std::size_t kBytesPerCell = 2;
constexpr int kPages = 8;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kModeNumberMask = 0x7F;

bool is_text_mode(std::uint8_t mode) {
  return mode <= video_mode::kText80 || mode == video_mode::kMonochrome;
}

// The BIOS counts 40 columns for the 40-column text modes and for the
// 320 x 200 graphics modes 4 and 5, 80 for every other mode it has.
int columns_of(std::uint8_t mode) {
  return (mode == video_mode::kText40Mono || mode == video_mode::kText40 || mode == 4 || mode == 5)
             ? 40
             : 80;
}

// Blanks in the normal attribute in every cell: the first cell is written
// and then copied onto ever larger stretches behind it.
void fill_text(std::vector<std::uint8_t>& memory) {
  const std::size_t cells_bytes = memory.size() / kBytesPerCell * kBytesPerCell;
  if (cells_bytes == 0) return;
  memory[0] = kBlank;
  memory[1] = kNormalAttribute;
  for (std::size_t done = kBytesPerCell; done < cells_bytes;) {
    const std::size_t part = std::min(done, cells_bytes - done);
    std::memcpy(memory.data() + done, memory.data(), part);
    done += part;
  }
}

}  // namespace

AdapterAnswers AdapterAnswers::cga() { return AdapterAnswers{}; }

AdapterAnswers AdapterAnswers::ega_colour() {
  AdapterAnswers a;
  a.has_ega_info = true;
  a.ega_bh = 0;
  a.ega_bl = 3;
  a.ega_cl = 0x09;
  return a;
}

AdapterAnswers AdapterAnswers::ega_mono() {
  AdapterAnswers a = ega_colour();
  a.ega_bh = 1;
  a.ega_cl = 0x0B;
  return a;
}

AdapterAnswers AdapterAnswers::vga() {
  AdapterAnswers a = ega_colour();
  a.has_display_combination = true;
  a.display_code = 8;
  return a;
}

AdapterAnswers AdapterAnswers::mda() { return AdapterAnswers{}; }

VideoAdapter::VideoAdapter(AdapterAnswers answers, std::uint8_t start_mode, RetraceSource& retrace)
    : answers_(answers),
      retrace_(retrace),
      mode_(static_cast<std::uint8_t>(start_mode & kModeNumberMask)),
      colour_memory_(kColourVideoBytes, 0),
      mono_memory_(kMonoVideoBytes, 0) {
  fill_text(mono_memory_);
  if (is_text_mode(mode_) && !monochrome()) fill_text(colour_memory_);
}

int VideoAdapter::columns() const { return columns_of(mode_); }

// Function 00h.  With bit 7 of the mode number clear the buffer of the new
// mode is cleared: blanks in the normal attribute on every text page, or all
// pixels off.  Either way page 0 becomes the active page and every page's
// cursor goes to the top-left corner; the cursor shape stays as it was.
void VideoAdapter::set_mode(std::uint8_t mode_byte) {
  const auto mode = static_cast<std::uint8_t>(mode_byte & kModeNumberMask);
  notices_to_pass_by_ = 0;
  if (presenter_ != nullptr) presenter_->before_mode_set(*this, mode);
  mode_ = mode;
  if ((mode_byte & video_mode::kNoClear) == 0) {
    if (monochrome()) {
      fill_text(mono_memory_);
    } else if (is_text_mode(mode_)) {
      fill_text(colour_memory_);
    } else {
      std::fill(colour_memory_.begin(), colour_memory_.end(), 0);
    }
  }
  page_ = 0;
  for (CursorState& c : cursor_) {
    c.row = 0;
    c.column = 0;
  }
  if (presenter_ != nullptr) presenter_->after_mode_set(*this);
}

inline void VideoAdapter::write_pixel(const Regs& regs) {
  if (!graphics() || regs.cx >= kGraphicsWidth || regs.dx >= kGraphicsHeight) return;
  const int x = regs.cx, y = regs.dx;
  std::uint8_t& cell = colour_memory_[pixel_offset(x, y)];
  const std::uint8_t mask = pixel_mask(x);
  const std::uint8_t colour = regs.al();
  const bool on = (colour & int10::kPixelColour) != 0;
  if ((colour & int10::kPixelXor) != 0) {
    if (on) cell ^= mask;
  } else {
    cell = static_cast<std::uint8_t>(on ? (cell | mask) : (cell & ~mask));
  }
  if (tell_presenter()) presenter_->memory_written(*this);
}

// Function 0Ch: a pixel of mode 6 at CX, DX; outside the mode or the
// screen nothing is written.  It comes first because a program may call it
// for every pixel of a picture.
void VideoAdapter::int10(Regs& regs) {
  if (regs.ah() == int10::kWritePixel) {
    write_pixel(regs);
    return;
  }
  switch (regs.ah()) {
    case int10::kSetMode: set_mode(regs.al()); return;
    case int10::kSetCursorShape: {
      // One cursor shape serves every page, as on the adapter's controller.
      for (CursorState& c : cursor_) {
        c.start_line = regs.ch();
        c.end_line = regs.cl();
      }
      if (tell_presenter()) presenter_->cursor_changed(*this);
      return;
    }
    case int10::kSetCursorPosition: {
      CursorState& c = cursor_[regs.bh() % kPages];
      c.row = regs.dh();
      c.column = regs.dl();
      if (tell_presenter()) presenter_->cursor_changed(*this);
      return;
    }
    case int10::kReadCursor: {
      const CursorState& c = cursor_[regs.bh() % kPages];
      regs.set_dh(static_cast<std::uint8_t>(c.row));
      regs.set_dl(static_cast<std::uint8_t>(c.column));
      regs.set_ch(c.start_line);
      regs.set_cl(c.end_line);
      return;
    }
    case int10::kGetMode:
      regs.set_al(mode_);
      regs.set_ah(static_cast<std::uint8_t>(columns()));
      regs.set_bh(static_cast<std::uint8_t>(page_));
      return;
    case int10::kAlternateSelect:
      if (regs.bl() == int10::kEgaInformation && answers_.has_ega_info) {
        regs.set_bh(answers_.ega_bh);
        regs.set_bl(answers_.ega_bl);
        regs.set_cl(answers_.ega_cl);
      }
      return;
    case int10::kDisplayCombination:
      if (regs.al() == int10::kReadDisplayCombination && answers_.has_display_combination) {
        regs.set_al(int10::kDisplayCombination);
        regs.set_bl(answers_.display_code);
        regs.set_bh(0);
      }
      return;
    default: return;
  }
}

std::span<std::uint8_t> VideoAdapter::segment(std::uint16_t seg) {
  if (seg == kVideoSegment) return colour_memory_;
  if (seg == kMonoVideoSegment) return mono_memory_;
  return {};
}

// Port 3DAh: bit 0 while the beam is in the horizontal retrace.  The
// vertical retrace (bit 3) is not emulated and reads 0.
std::uint8_t VideoAdapter::read_crt_status() { return retrace_.in_retrace() ? kCrtRetrace : 0; }

void VideoAdapter::memory_written() {
  if (tell_presenter()) presenter_->memory_written(*this);
}

// The visible page's cells in a text mode; nothing in a graphics mode.
std::span<const std::uint8_t> VideoAdapter::text_page() const {
  if (!is_text_mode(mode_)) return {};
  const std::size_t bytes = static_cast<std::size_t>(columns() * kTextRows) * kBytesPerCell;
  if (monochrome()) return std::span<const std::uint8_t>(mono_memory_).first(bytes);
  const std::size_t page_bytes = columns() == 40 ? kPageBytes40 : kPageBytes80;
  return std::span<const std::uint8_t>(colour_memory_)
      .subspan(static_cast<std::size_t>(page_) * page_bytes, bytes);
}

std::uint8_t VideoAdapter::char_at(int row, int column) const {
  const auto page = text_page();
  if (page.empty() || row < 0 || row >= kTextRows || column < 0 || column >= columns()) return 0;
  return page[static_cast<std::size_t>(row * columns() + column) * kBytesPerCell];
}

void VideoAdapter::exchange_colour_memory(std::vector<std::uint8_t>& other) {
  if (other.size() == colour_memory_.size()) colour_memory_.swap(other);
}

bool VideoAdapter::pixel(int x, int y) const {
  if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) return false;
  return (colour_memory_[pixel_offset(x, y)] & pixel_mask(x)) != 0;
}

}  // namespace zembench
