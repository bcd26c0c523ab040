#pragma once
// Just enough JSON for the report's export and its comparison: a reader
// that walks a document value by value without building it (so that an
// export's times go straight into numbers), a value tree built on it for
// small documents, and the text forms of strings and numbers for writing.
// Both refuse nesting deeper than a limit, objects with more members than
// a limit, and a member name given twice in one object.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zembench::report::json {

inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMostMembers = 4096;  // in one object

class Reader {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject, kEnd, kBad };

  explicit Reader(std::string_view text) : text_(text) {}

  // The kind of the next value, looked at after white space; kEnd at the
  // end of the text, kBad for anything else.
  Kind next_kind();
  bool read_null();
  std::optional<bool> read_bool();
  std::optional<double> read_number();
  std::optional<std::string> read_string();
  // An object: begin_object takes its '{'; each member() call then reads
  // the next member's name and its ':' (true, the value is next) or the
  // closing '}' (false).  An array likewise with element().  Empty on an
  // error.
  bool begin_object();
  std::optional<bool> member(std::string& name);
  bool begin_array();
  std::optional<bool> element();
  // Reads past one value of any kind.
  bool skip();
  // True when only white space is left.
  bool finish();

  // Fails the reading with a message that says where; every later call
  // fails too.  Answers an empty value for the caller to return.
  std::nullopt_t fail(const std::string& why);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t position() const { return pos_; }

 private:
  struct Level {
    bool first = true;
    std::set<std::string, std::less<>> names;  // an object's member names so far
  };

  void skip_space();
  bool literal(std::string_view word);
  std::optional<unsigned> hex4();
  bool open(char bracket, bool object);
  std::optional<bool> next_in(char closing);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Level> levels_;
  std::string error_;
};

struct Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

struct Value {
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> data = nullptr;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  const double* number() const { return std::get_if<double>(&data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
  const Array* array() const { return std::get_if<Array>(&data); }
  const Object* object() const { return std::get_if<Object>(&data); }
  // The member of an object, or nullptr.
  const Value* find(std::string_view key) const;
};

// Parses a whole document into a tree.  On an error the answer is empty
// and error says where and why.
std::optional<Value> parse(std::string_view text, std::string& error);

// A string literal with its quotes, escaped as JSON requires.
std::string quote(std::string_view text);
// A number in its shortest form that reads back as the same double; null
// for a value that is not finite.
std::string number(double value);

}  // namespace zembench::report::json
