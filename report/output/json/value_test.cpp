/*
 * Checks the JSON reader, the tree parser built on it and the text forms for writing. Good texts
 * are parsed and their trees compared value by value, and malformed ones must give an empty answer
 * and a message that names the cause. Numbers and strings are written and parsed again, which
 * tests both directions at once. The tests share no state, so they can run in any order.
 */
#include "report/output/json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zembench::report {
namespace {

TEST(Json, ReadsADocument) {
  std::string error;
  std::optional<json::Value> v = json::parse(
      R"( {"a": [1, -2.5e-3, 0, true, false, null], "s": "x\"\\\/\n\u00f6\ud83d\ude00", "o": {}} )",
      error);
  ASSERT_TRUE(v) << error;
  const json::Array& a = *v->find("a")->array();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(*a[0].number(), 1);
  EXPECT_EQ(*a[1].number(), -2.5e-3);
  EXPECT_EQ(std::get<bool>(a[3].data), true);
  EXPECT_TRUE(a[5].is_null());
  EXPECT_EQ(*v->find("s")->string(), "x\"\\/\n\xC3\xB6\xF0\x9F\x98\x80");
  EXPECT_TRUE(v->find("o")->object()->empty());
  EXPECT_EQ(v->find("missing"), nullptr);
}

// The message is a fragment looked for anywhere in the error, so the position in the error is left
// unchecked.
struct Broken {
  const char* text;
  const char* message;
};

TEST(Json, RejectsMalformedText) {
  const Broken cases[] = {
      {"", "unexpected end"},
      {"{", "expected a member name"},
      {"[1,]", "expected a value"},
      {"[1 2]", "expected ',' or ']'"},
      {"{\"a\" 1}", "expected ':'"},
      {"{\"a\": 1,}", "expected a member name"},
      {"\"abc", "unterminated string"},
      {"\"a\tb\"", "control character"},
      {"\"\\x\"", "unknown escape"},
      {"\"\\u12\"", "malformed \\u escape"},
      {"\"\\ud800\"", "unpaired surrogate"},
      {"01", "unexpected text after the document"},
      {"1.", "expected digits after the decimal point"},
      {"1e", "expected digits in the exponent"},
      {"0x1p-10", "'0x1p-10' is not a number as JSON writes it"},
      {"[1.5.2]", "'1.5.2' is not a number as JSON writes it"},
      {"[-0x10, 1]", "'-0x10' is not a number as JSON writes it"},
      {"1e5e5", "'1e5e5' is not a number as JSON writes it"},
      {"-", "expected a value"},
      {"1e999", "out of range"},
      {"tru", "expected a value"},
      {"[] []", "unexpected text after the document"},
      {"{\"a\": 1, \"a\": 2}", "member \"a\" given twice"},
      {"{\"a\": 1, \"\\u0061\": 2}", "member \"a\" given twice"},  // the same name escaped
      {"[{\"o\": {\"b\": 1, \"b\": 1}}]", "member \"b\" given twice"},
  };
  for (const Broken& c : cases) {
    std::string error;
    EXPECT_FALSE(json::parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
  }
}

TEST(Json, DeepNestingIsRefusedNotOverflowed) {
  std::string error;
  // 100000 levels are far beyond kMaxDepth (64), while the 60 below stay just under it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(json::parse(deep, error));
  EXPECT_NE(error.find("nesting deeper"), std::string::npos);
  const std::string fine = std::string(60, '[') + std::string(60, ']');
  EXPECT_TRUE(json::parse(fine, error)) << error;
}

// The names already seen belong to one nesting level, so "a" may come back in a sibling object and
// in a nested one.
TEST(Json, TheSameNameInTwoObjectsIsNoDuplicate) {
  std::string error;
  EXPECT_TRUE(json::parse(R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])", error)) << error;
}

TEST(Json, ObjectsWithTooManyMembersAreRefused) {
  std::string text = "{";
  // The loop includes kMostMembers itself, which makes 4097 members, one too many. The names 0 to
  // 4096 all differ, so that the check for duplicates cannot refuse the text first.
  for (std::size_t i = 0; i <= json::kMostMembers; ++i)
    text += (i == 0 ? "\"" : ",\"") + std::to_string(i) + "\":0";
  std::string error;
  EXPECT_FALSE(json::parse(text + "}", error));
  EXPECT_NE(error.find("more than 4096 members"), std::string::npos) << error;
}

TEST(Json, TheReaderWalksADocumentWithoutATree) {
  json::Reader in(R"( {"t": [1, 2.5], "skip": {"x": [null, true, "s"]}, "s": "v"} )");
  ASSERT_TRUE(in.begin_object());
  std::string name;
  ASSERT_EQ(in.member(name), true);
  EXPECT_EQ(name, "t");
  ASSERT_TRUE(in.begin_array());
  // The loop ends at the closing bracket and on an error alike. A number that fails to read leaves
  // -1, so the comparison after the loop shows either failure.
  std::vector<double> numbers;
  while (in.element().value_or(false)) numbers.push_back(in.read_number().value_or(-1));
  EXPECT_EQ(numbers, (std::vector<double>{1, 2.5}));
  ASSERT_EQ(in.member(name), true);
  EXPECT_EQ(name, "skip");
  EXPECT_TRUE(in.skip());
  ASSERT_EQ(in.member(name), true);
  EXPECT_EQ(in.next_kind(), json::Reader::Kind::kString);
  EXPECT_EQ(in.read_string(), "v");
  // The closing brace answers false. An error would answer an empty optional, which is not equal
  // to false, so this check tells the two apart.
  EXPECT_EQ(in.member(name), false);
  EXPECT_TRUE(in.finish()) << in.error();
  EXPECT_FALSE(in.failed());
}

TEST(Json, NumbersReadBackExactly) {
  // The list takes in both ends of the range, the smallest denormal and the largest finite double,
  // and the comparison is exact.
  for (double v : {0.0, 1.0, 1e-9, 1.2345678901234567e-5, 0.1, 88991.140625, -551.2425537109375,
                   std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()}) {
    std::string error;
    std::optional<json::Value> back = json::parse(json::number(v), error);
    ASSERT_TRUE(back) << json::number(v) << ": " << error;
    EXPECT_EQ(*back->number(), v);
  }
  EXPECT_EQ(json::number(std::nan("")), "null");
  EXPECT_EQ(json::number(INFINITY), "null");
}

TEST(Json, StringsReadBackExactly) {
  const std::string text = std::string("tab\there \"quoted\" back\\slash \x01 line\r\n \xC2\xB5s");
  std::string error;
  std::optional<json::Value> back = json::parse(json::quote(text), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back->string(), text);
}

}  // namespace
}  // namespace zembench::report
