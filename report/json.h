#pragma once
// Just enough JSON for the report's export and its comparison: a value
// tree, a reader with a depth limit, and the text forms of strings and
// numbers for writing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zembench::report::json {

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

// Parses a whole document.  On an error the answer is empty and error says
// where and why.
std::optional<Value> parse(std::string_view text, std::string& error);

// A string literal with its quotes, escaped as JSON requires.
std::string quote(std::string_view text);
// A number in its shortest form that reads back as the same double; null
// for a value that is not finite.
std::string number(double value);

}  // namespace zembench::report::json
