/*
 * Builds the text, number and axis pieces from which the comparison charts are put together as SVG
 * strings. A chart first breaks its heading into lines with the estimated character width, then
 * gets a LogAxis from log_axis, asks log_ticks where to label it and maps each value to a pixel
 * with LogAxis::x. Text reaches the output through text_element, which escapes the content.
 * Nothing is kept between calls.
 */
#include "report/output/svg/chart_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/model/utf8.h"

namespace zembench::report {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// The two Within verdicts share the grey of no difference by leaving the switch. There is no
// default label, so a compiler that checks enum switches can point out a newly added verdict.
const char* verdict_colour(Verdict v) {
  switch (v) {
    case Verdict::kFaster: return "#2a8a3a";
    case Verdict::kSlower: return "#c03030";
    case Verdict::kDrift: return "#c08a20";
    case Verdict::kFasterWithin:
    case Verdict::kSlowerWithin:
    case Verdict::kNoDifference: break;
  }
  return "#707070";
}

std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Only content is escaped. extra goes into the tag as it is, so it must be ready-made attributes
// that begin with a space.
std::string text_element(double x, double y, const std::string& content, const std::string& extra) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + xml_escaped(content) +
         "</text>\n";
}

double LogAxis::x(double v) const {
  // A value beyond the axis lands on its nearer end instead of outside the plot. With lo 0.5, hi 2
  // and pixels 0 to 100, 1 maps to 50 and 8 maps to 100.
  const double clamped = std::clamp(v, lo, hi);
  return left + (right - left) * std::log(clamped / lo) / std::log(hi / lo);
}

LogAxis log_axis(std::vector<double> values, double least, double left, double right) {
  double lo = 1, hi = 1;
  for (double v : values) {
    // Zero, negative, infinite and NaN values have no place on a logarithmic axis and leave the
    // range unchanged.
    if (std::isfinite(v) && v > 0) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // A positive least keeps hi above lo even for an empty list, so LogAxis::x does not divide by
  // log(1), which is 0.
  lo = std::min(lo, 1 / (1 + least));
  hi = std::max(hi, 1 + least);
  // The room is 8 % of the range in logarithms, hence a factor at each end and the same number of
  // pixels on both sides.
  const double pad = 0.08 * std::log(hi / lo);
  return {lo * std::exp(-pad), hi * std::exp(pad), left, right};
}

std::vector<double> log_ticks(const LogAxis& a, double min_gap) {
  static constexpr double kCandidates[] = {0.01, 0.02, 0.05, 0.1,  0.2,  0.25, 0.5,  0.67, 0.8,
                                           0.9,  0.95, 0.98, 0.99, 1.01, 1.02, 1.05, 1.1,  1.2,
                                           1.5,  2,    4,    5,    10,   20,   50,   100};
  std::vector<double> ticks{1};
  // Outward from 1 on each side, so that the ticks nearest 1 are kept.
  std::vector<double> below, above;
  for (double t : kCandidates) (t < 1 ? below : above).push_back(t);
  std::reverse(below.begin(), below.end());
  for (const std::vector<double>* side : {&below, &above}) {
    // Each side measures its gaps from 1 again. On an axis from 0.5 to 2 over 300 pixels with
    // min_gap 34, 1 lies at 150, 1.1 is only 21 pixels away and is dropped, 1.2 is 39 away and
    // stays; the result is 0.67, 0.8, 1, 1.2, 1.5.
    double last = a.x(1);
    for (double t : *side) {
      if (t <= a.lo || t >= a.hi) continue;
      if (std::fabs(a.x(t) - last) < min_gap) continue;
      // Labels are centred on their tick, so one nearer to an end than half a gap could reach past
      // the axis.
      if (std::fabs(a.x(t) - a.left) < min_gap / 2 || std::fabs(a.right - a.x(t)) < min_gap / 2)
        continue;
      ticks.push_back(t);
      last = a.x(t);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  return ticks;
}

std::string tick_label(double t) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

void add_head_lines(std::vector<HeadLine>& head, const std::string& text, double width_px,
                    double font_px, const std::string& extra) {
  for (std::string& l : wrapped(text, width_px, font_px)) head.push_back({std::move(l), extra});
}

std::string xml_escaped(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = utf8_length(text, i);
    // Only the one bad byte is replaced and reading goes on at the next, so valid characters after
    // a broken sequence survive.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length > 1) {
      const std::string_view c(text.data() + i, length);
      // C1 controls (U+0080 to U+009F) are as unwelcome as C0 ones.
      out += c[0] == '\xC2' && static_cast<unsigned char>(c[1]) < 0xA0
                 ? std::string_view(kReplacement)
                 : c;
      i += length;
      continue;
    }
    const char c = text[i++];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
          out += kReplacement;
        } else {
          out += c;
        }
    }
  }
  return out;
}

double text_width(const std::string& text, double font_px) {
  return kCharWidthEm * font_px * static_cast<double>(display_width(text));
}

std::string fitted(const std::string& text, double width_px, double font_px) {
  if (text_width(text, font_px) <= width_px) return text;
  const auto room =
      static_cast<std::size_t>(std::max(0.0, width_px / (kCharWidthEm * font_px) - 1));
  // room already leaves one character for the ellipsis: 60 pixels at 10 px hold 10, so 9 are kept.
  std::size_t characters = 0, end = 0;
  while (end < text.size()) {
    const std::size_t length = std::max<std::size_t>(1, utf8_length(text, end));
    if (characters == room) break;
    ++characters;
    end += length;
  }
  return text.substr(0, end) + "…";
}

std::vector<std::string> wrapped(const std::string& text, double width_px, double font_px) {
  // Room for at least one character, or the cutting loop below would never shorten the word.
  const auto room = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::floor(width_px / (kCharWidthEm * font_px))));
  std::vector<std::string> lines;
  std::string line;
  std::size_t line_characters = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    std::size_t characters = display_width(word);
    if (line_characters > 0 && line_characters + 1 + characters <= room) {
      line += ' ' + word;
      line_characters += 1 + characters;
      continue;
    }
    if (line_characters > 0) lines.push_back(std::move(line));
    // A word wider than a line fills lines of its own, cut between
    // characters.
    while (characters > room) {
      std::size_t cut = 0;
      for (std::size_t taken = 0; taken < room; ++taken)
        cut += std::max<std::size_t>(1, utf8_length(word, cut));
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
      characters -= room;
    }
    line = std::move(word);
    line_characters = characters;
  }
  // An empty text, or one of spaces alone, still gives one empty line.
  if (line_characters > 0 || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace zembench::report
