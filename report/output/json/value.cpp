/*
 * Reads JSON piece by piece and writes its strings and numbers. A caller of Reader asks
 * next_kind() what comes next, then calls the matching read function, or opens an object or array
 * and loops on member() or element() until it gives false. parse() does this recursively through
 * tree_value to build a Value, then lets finish() reject trailing text. All steps share the
 * position pos_ and the stack levels_, one entry per open bracket. The first failure stays in
 * error_ and makes later reads give up at once.
 */
#include "report/output/json/value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "report/model/utf8.h"
#include "report/output/json/json.h"

namespace zembench::report::json {
namespace {

// A malformed number is quoted in its message up to this length.
constexpr std::size_t kMostQuotedNumber_chars = 30;

// Splits a code point into six-bit groups from the low end, each in a byte starting with bits 10;
// the first byte tells the length. For example, 0x20AC takes three bytes: E2, 82, AC. The caller
// has already joined or refused surrogates, so none arrives here.
void append_utf8(std::string& out, unsigned code) {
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

}  // namespace

// Only the first reason is kept, as it names the place where reading went wrong; callers further
// out that fail in turn do not overwrite it. Returning nullopt lets a function with any optional
// result write return fail(...).
std::nullopt_t Reader::fail(const std::string& why) {
  if (error_.empty()) error_ = why + " at byte " + std::to_string(pos_);
  return std::nullopt;
}

void Reader::skip_space() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                 text_[pos_] == '\r')) {
    ++pos_;
  }
}

// Moves on only after a full match, so another word can be tried at the same place. It does not
// look at what follows: in "nullx" the x is left for the next step to refuse.
bool Reader::literal(std::string_view word) {
  if (text_.substr(pos_, word.size()) != word) return false;
  pos_ += word.size();
  return true;
}

// Judges by the first character and consumes only the space before it. kBool thus means no more
// than a t or f; read_bool still checks the word.
Reader::Kind Reader::next_kind() {
  if (failed()) return Kind::kBad;
  skip_space();
  if (pos_ >= text_.size()) return Kind::kEnd;
  switch (text_[pos_]) {
    case '{': return Kind::kObject;
    case '[': return Kind::kArray;
    case '"': return Kind::kString;
    case 't':
    case 'f': return Kind::kBool;
    case 'n': return Kind::kNull;
    default: break;
  }
  const char c = text_[pos_];
  return c == '-' || (c >= '0' && c <= '9') ? Kind::kNumber : Kind::kBad;
}

bool Reader::read_null() {
  if (failed()) return false;
  skip_space();
  if (literal("null")) return true;
  fail("expected a value");
  return false;
}

std::optional<bool> Reader::read_bool() {
  if (failed()) return std::nullopt;
  skip_space();
  if (literal("true")) return true;
  if (literal("false")) return false;
  return fail("expected a value");
}

std::optional<double> Reader::read_number() {
  if (failed()) return std::nullopt;
  skip_space();
  // The JSON grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  const std::size_t start = pos_;
  auto digits = [&]() {
    const std::size_t from = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > from;
  };
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  // A leading zero stands alone. In "012" the number ends after the 0, and the 1 is then refused
  // as unexpected text by whatever reads on.
  if (pos_ < text_.size() && text_[pos_] == '0') {
    ++pos_;
  } else if (!digits()) {
    // Going back makes the message point at the start of the value, even when a minus sign was
    // already passed.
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
  // What follows a number ends it: "0x1p-10", "1.5.2" or "1e5e5" are not
  // numbers of JSON, whatever part of them reads as one.
  if (pos_ < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[pos_])) ||
                              text_[pos_] == '.' || text_[pos_] == '+' || text_[pos_] == '-')) {
    // Collects the whole written word for the message, up to a separator or the length limit: for
    // "1.5.2" the grammar stopped after 1.5, yet the message quotes all of it. printable() is
    // applied because the text comes straight from the document.
    std::size_t end = pos_;
    while (end < text_.size() && end - start < kMostQuotedNumber_chars &&
           std::string_view(",]} \t\r\n").find(text_[end]) == std::string_view::npos)
      ++end;
    const std::string written = printable(text_.substr(start, end - start));
    pos_ = start;
    return fail("'" + written + "' is not a number as JSON writes it");
  }
  double v = 0;
  // The grammar was checked above because from_chars has rules of its own; here it converts
  // exactly the accepted span, independent of the locale. A number such as 1e999 passes the
  // grammar and is refused as out of range.
  auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, v);
  if (ec == std::errc::result_out_of_range) return fail("number out of range");
  if (ec != std::errc() || ptr != text_.data() + pos_) return fail("malformed number");
  return v;
}

// Needs exactly four hexadecimal digits. from_chars stops at the first other character, so "12G4"
// leaves ptr short of the end and fails; a sign is refused too, because v is unsigned. pos_ moves
// only on success.
std::optional<unsigned> Reader::hex4() {
  if (text_.size() - pos_ < 4) return std::nullopt;
  unsigned v = 0;
  auto [ptr, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, v, 16);
  if (ec != std::errc() || ptr != text_.data() + pos_ + 4) return std::nullopt;
  pos_ += 4;
  return v;
}

std::optional<std::string> Reader::read_string() {
  if (failed()) return std::nullopt;
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a string");
  ++pos_;  // the opening quote
  std::string out;
  while (true) {
    if (pos_ >= text_.size()) return fail("unterminated string");
    const char c = text_[pos_++];
    if (c == '"') return out;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and count
    // as control characters. As it is, they are copied unchanged.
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

// Depth is checked before the bracket is consumed. This also bounds the recursion of skip() and
// tree_value(), which go one call deeper only after opening a level.
bool Reader::open(char bracket, bool object) {
  if (failed()) return false;
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != bracket) {
    fail(object ? "expected an object" : "expected an array");
    return false;
  }
  if (levels_.size() >= static_cast<std::size_t>(kMaxDepth)) {
    fail("nesting deeper than " + std::to_string(kMaxDepth));
    return false;
  }
  ++pos_;
  levels_.emplace_back();
  return true;
}

bool Reader::begin_object() { return open('{', true); }
bool Reader::begin_array() { return open('[', false); }

// After the first element or member a ',' must come before the next one;
// the closing bracket ends the level.
std::optional<bool> Reader::next_in(char closing) {
  // Gives true when an element or member follows, false when the level was closed and nothing on
  // failure. In "[1, 2]" the first call only clears level.first, the second consumes the comma and
  // the third meets the bracket and removes the level.
  if (failed() || levels_.empty()) return fail("no open object or array");
  Level& level = levels_.back();
  skip_space();
  if (pos_ < text_.size() && text_[pos_] == closing && level.first) {
    ++pos_;
    levels_.pop_back();
    return false;
  }
  if (!level.first) {
    if (pos_ < text_.size() && text_[pos_] == closing) {
      ++pos_;
      levels_.pop_back();
      return false;
    }
    if (pos_ >= text_.size() || text_[pos_] != ',') {
      return fail(closing == ']' ? "expected ',' or ']' in an array"
                                 : "expected ',' or '}' in an object");
    }
    // The closing bracket is not looked for again after the comma, so in "[1,]" the caller goes on
    // to read a value, meets the bracket and fails.
    ++pos_;
  }
  level.first = false;
  return true;
}

std::optional<bool> Reader::element() { return next_in(']'); }

std::optional<bool> Reader::member(std::string& name) {
  std::optional<bool> more = next_in('}');
  if (!more || !*more) return more;
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a member name");
  std::optional<std::string> key = read_string();
  if (!key) return std::nullopt;
  // Reading the key opens no level, so the back of levels_ is still this object. Its names are
  // kept to refuse duplicates, which would otherwise leave it open which value counts.
  std::set<std::string, std::less<>>& names = levels_.back().names;
  // Tested before the insertion, so an object may have exactly kMostMembers members and fails on
  // the next.
  if (names.size() >= kMostMembers)
    return fail("more than " + std::to_string(kMostMembers) + " members in an object");
  if (!names.insert(*key).second) {
    constexpr std::size_t kShownName_bytes = 64;
    return fail("member \"" + key->substr(0, kShownName_bytes) +
                (key->size() > kShownName_bytes ? "..." : "") + "\" given twice");
  }
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':' after a member name");
  ++pos_;
  name = std::move(*key);
  return true;
}

// Passes over one value of any kind but checks it as strictly as reading it would, since it uses
// the same functions. The caller must be at the start of a value.
bool Reader::skip() {
  switch (next_kind()) {
    case Kind::kNull: return read_null();
    case Kind::kBool: return read_bool().has_value();
    case Kind::kNumber: return read_number().has_value();
    case Kind::kString: return read_string().has_value();
    case Kind::kArray: {
      if (!begin_array()) return false;
      std::optional<bool> more;
      // The loop ends in two ways: more holds false when the array was closed, and is empty when
      // reading failed. has_value() below tells them apart.
      while ((more = element()) && *more) {
        if (!skip()) return false;
      }
      return more.has_value();
    }
    case Kind::kObject: {
      if (!begin_object()) return false;
      std::string name;
      std::optional<bool> more;
      while ((more = member(name)) && *more) {
        if (!skip()) return false;
      }
      return more.has_value();
    }
    case Kind::kEnd: fail("unexpected end of the document"); return false;
    case Kind::kBad: break;
  }
  fail("expected a value");
  return false;
}

bool Reader::finish() {
  if (failed()) return false;
  skip_space();
  if (pos_ == text_.size()) return true;
  fail("unexpected text after the document");
  return false;
}

namespace {

std::optional<Value> tree_value(Reader& in) {
  switch (in.next_kind()) {
    case Reader::Kind::kNull:
      if (!in.read_null()) return std::nullopt;
      return Value{nullptr};
    case Reader::Kind::kBool: {
      std::optional<bool> b = in.read_bool();
      if (!b) return std::nullopt;
      return Value{*b};
    }
    case Reader::Kind::kNumber: {
      std::optional<double> d = in.read_number();
      if (!d) return std::nullopt;
      return Value{*d};
    }
    case Reader::Kind::kString: {
      std::optional<std::string> s = in.read_string();
      if (!s) return std::nullopt;
      return Value{std::move(*s)};
    }
    case Reader::Kind::kArray: {
      if (!in.begin_array()) return std::nullopt;
      Array items;
      std::optional<bool> more;
      while ((more = in.element()) && *more) {
        std::optional<Value> item = tree_value(in);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      }
      if (!more) return std::nullopt;
      return Value{std::move(items)};
    }
    case Reader::Kind::kObject: {
      if (!in.begin_object()) return std::nullopt;
      Object members;
      std::string name;
      std::optional<bool> more;
      while ((more = in.member(name)) && *more) {
        std::optional<Value> item = tree_value(in);
        if (!item) return std::nullopt;
        // name may be moved from, as member() assigns it anew before the next use. The emplace
        // cannot meet an existing key, because member() has already refused names given twice.
        members.emplace(std::move(name), std::move(*item));
      }
      if (!more) return std::nullopt;
      return Value{std::move(members)};
    }
    case Reader::Kind::kEnd: return in.fail("unexpected end of the document");
    case Reader::Kind::kBad: break;
  }
  return in.fail("expected a value");
}

}  // namespace

// Null stands both for a missing key and for a value that is not an object. A member written as
// null is found, though, and gives a pointer to a null Value. The pointer leads into this Value
// and must not outlive it.
const Value* Value::find(std::string_view key) const {
  const Object* o = object();
  if (o == nullptr) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

std::optional<Value> parse(std::string_view text, std::string& error) {
  Reader in(text);
  std::optional<Value> v = tree_value(in);
  // A complete value is not enough: "{} x" builds a tree and is then dropped here, with finish()
  // supplying the error. On success error is left as it was.
  if (v && !in.finish()) v.reset();
  if (!v) error = in.error();
  return v;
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
  // JSON has no way to write infinity or NaN, so both become null and can't be told apart after
  // reading back.
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // such as 0.25, which is what makes exact round trips possible. Even the longest double fits in
  // the buffer.
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace zembench::report::json
