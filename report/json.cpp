/*
 * Reads JSON text into a tree of values by recursive descent, and writes strings and numbers back
 * as JSON. The parser keeps one cursor into the text: value() looks at the next character and
 * hands over to the method for that kind, which on success leaves the cursor just past what it
 * read. Arrays and objects call value() again one level deeper. An error is recorded with the
 * cursor's byte position, and the empty results then pass up unchanged to the caller of parse().
 */
#include "report/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zembench::report::json {
namespace {

// Bounds the recursion of value(), array() and object(), so that deeply nested input ends in an
// error and not in an exhausted stack. The outermost value has depth 0, so a value at depth 64 is
// still read and one at 65 is refused.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  Parser(std::string_view text, std::string& error) : text_(text), error_(error) {}

  std::optional<Value> document() {
    std::optional<Value> v = value(0);
    if (!v) return std::nullopt;
    // Only white space may follow the value: "1 2" fails at byte 2.
    skip_space();
    if (pos_ != text_.size()) return fail("unexpected text after the document");
    return v;
  }

 private:
  // Returns nullopt so that methods with different optional results can all end with "return
  // fail(...)". The position is that of the cursor at the call, so move the cursor first if the
  // message should point elsewhere.
  std::nullopt_t fail(const std::string& why) {
    error_ = why + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }

  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Moves the cursor only on a match, so that value() can try one word after another from the same
  // place. substr cuts at the end of the text, which makes a shortened word a plain mismatch.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<Value> value(int depth) {
    if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    skip_space();
    if (pos_ >= text_.size()) return fail("unexpected end of the document");
    const char c = text_[pos_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      std::optional<std::string> s = string();
      if (!s) return std::nullopt;
      return Value{std::move(*s)};
    }
    if (literal("true")) return Value{true};
    if (literal("false")) return Value{false};
    if (literal("null")) return Value{nullptr};
    // Whatever is left must be a number; a stray character such as "x" gets its "expected a value"
    // from there.
    return number_value();
  }

  // Checks the grammar by hand first, because from_chars is looser than JSON and would take "inf"
  // or "01". The conversion then has to use up exactly the span that was checked.
  std::optional<Value> number_value() {
    // The JSON grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    const std::size_t start = pos_;
    auto digits = [&]() {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // A leading zero stands alone: "01" is read as 0, and the caller then meets the "1" as
    // unexpected text.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      // Steps back over a lone minus sign, so that the error points to where the value began.
      pos_ = start;
      return fail("expected a value");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return fail("expected digits after the decimal point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return fail("expected digits in the exponent");
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, v);
    if (ec == std::errc::result_out_of_range) return fail("number out of range");
    if (ec != std::errc() || ptr != text_.data() + pos_) return fail("malformed number");
    return Value{v};
  }

  // Writes one code point as one to four bytes, the lead byte carrying the high bits and each
  // further byte six more. For example 0xE9 becomes C3 A9.
  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Takes exactly four hex digits. It sets no message on failure, which is left to string().
  std::optional<unsigned> hex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    unsigned v = 0;
    auto [ptr, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, v, 16);
    if (ec != std::errc() || ptr != text_.data() + pos_ + 4) return std::nullopt;
    pos_ += 4;
    return v;
  }

  std::optional<std::string> string() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) return fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // The cast matters where char is signed: bytes of 0x80 and above would be negative and be
      // refused as control characters. As it is, they are copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return fail("unterminated string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::optional<unsigned> code = hex4();
          if (!code) return fail("malformed \\u escape");
          if (*code >= 0xD800 && *code < 0xDC00) {
            // A high surrogate must be followed by its low half.
            std::optional<unsigned> low;
            // Without a second escape low stays empty and the pair is refused. A worked pair: D83D
            // and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (literal("\\u")) low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return fail("unpaired surrogate");
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*code >= 0xDC00 && *code < 0xE000) {
            return fail("unpaired surrogate");
          }
          append_utf8(out, *code);
          break;
        }
        default: return fail("unknown escape in a string");
      }
    }
  }

  std::optional<Value> array(int depth) {
    ++pos_;
    Array items;
    skip_space();
    // The empty array is settled before the loop, which demands an item on every turn; this is
    // also why "[1,]" is an error.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return Value{std::move(items)};
    }
    while (true) {
      std::optional<Value> item = value(depth + 1);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
      } else if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return Value{std::move(items)};
      } else {
        return fail("expected ',' or ']' in an array");
      }
    }
  }

  std::optional<Value> object(int depth) {
    ++pos_;
    Object members;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return Value{std::move(members)};
    }
    while (true) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a member name");
      std::optional<std::string> key = string();
      if (!key) return std::nullopt;
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':' after a member name");
      ++pos_;
      std::optional<Value> member = value(depth + 1);
      if (!member) return std::nullopt;
      // A repeated name keeps its last value: {"a":1,"a":2} gives 2.
      members.insert_or_assign(std::move(*key), std::move(*member));
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
      } else if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return Value{std::move(members)};
      } else {
        return fail("expected ',' or '}' in an object");
      }
    }
  }

  std::string_view text_;
  std::string& error_;
  std::size_t pos_ = 0;
};

}  // namespace

// Answers nullptr both for a value that is not an object and for a missing name. The pointer
// refers into this tree and lives no longer than the member.
const Value* Value::find(std::string_view key) const {
  const Object* o = object();
  if (o == nullptr) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

// The tree holds its own copies of the strings, so the text may go once this returns. error is
// written only on failure.
std::optional<Value> parse(std::string_view text, std::string& error) {
  return Parser(text, error).document();
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", u);
          out += esc;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string number(double value) {
  // JSON has no way to write an infinity or a NaN.
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // to_chars ignores the locale and adds no terminator, so the string is built up to ptr.
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace zembench::report::json
