/*
 * Checks DOS name comparison and wildcard matching with two tables of cases, each fed to one
 * parameterized test, and adds a long pattern that forces many retries. Failure messages print
 * both texts, since the case number alone would not tell which pair went wrong.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace zembench {
namespace {

struct NameCase {
  const char* a;
  const char* b;
  bool equal;
};

class DosNamesEqual : public ::testing::TestWithParam<NameCase> {};

TEST_P(DosNamesEqual, FoldsOnlyLetters) {
  // Equality must not depend on the order of the arguments, so each pair is compared both ways.
  const NameCase& c = GetParam();
  EXPECT_EQ(dos_names_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(dos_names_equal(c.b, c.a), c.equal) << c.b << " / " << c.a;
}

// "[" and "{" differ by 20h just as a letter and its capital do, so a fold that only flipped that
// bit would call them equal. Bytes above 7Fh are compared as they are.
INSTANTIATE_TEST_SUITE_P(
    Names, DosNamesEqual,
    ::testing::Values(NameCase{"test.$$$", "TEST.$$$", true}, NameCase{"Test", "tEST", true},
                      NameCase{"Test", "Tes", false}, NameCase{"Test", "Test ", false},
                      NameCase{"a[", "A{", false},  // not letters
                      NameCase{"\x94", "\x99", false}, NameCase{"", "", true}));

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class DosNameMatches : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DosNameMatches, QuestionMarkAndStar) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

// "*ab" on "aab" needs a retry: the star first takes nothing, "b" fails on the second "a", then
// the star takes one character and the rest fits. "a*b*c" fails on "aXbYcZ" because the pattern
// must reach the end of the name.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DosNameMatches,
    ::testing::Values(PatternCase{"test.$$$", "TEST.$$$", true},
                      PatternCase{"test.$$$", "test.$$", false},
                      PatternCase{"t?st.*", "TEST.$$$", true},
                      PatternCase{"t?st.*", "TST.$$$", false}, PatternCase{"*", "", true},
                      PatternCase{"*", "anything", true}, PatternCase{"", "", true},
                      PatternCase{"", "a", false}, PatternCase{"*.$$$", "test.$$$", true},
                      PatternCase{"*.$$$", "test.$$", false}, PatternCase{"a*b*c", "aXbYc", true},
                      PatternCase{"a*b*c", "aXbYcZ", false}, PatternCase{"*ab", "aab", true},
                      PatternCase{"**x", "yx", true}, PatternCase{"?", "", false},
                      PatternCase{"te*t", "TEXT", true}));

// Many stars over a long name that never matches: the walk stays linear
// in each star's retries instead of trying every split.
TEST(DosNameMatchesLong, ManyStarsOnANameThatDoesNotMatch) {
  const std::string pattern = std::string(30, '*') + "b";
  const std::string name(200, 'a');
  EXPECT_FALSE(dos_name_matches(pattern, name));
  // With a "b" at the end the last star takes all 200 letters before the final character matches,
  // so the retries must run the whole length.
  EXPECT_TRUE(dos_name_matches(pattern, name + "b"));
}

}  // namespace
}  // namespace zembench
