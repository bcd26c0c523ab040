/*
 * Checks the text lines that a report and its worker exchange, without starting a process.
 * Messages are built by one function and read back by its counterpart, and handwritten lines probe
 * what the readers refuse. Two further tests cover what is done with data already read: measured
 * times are held against the duration of their block, and overlong context fields are shortened.
 * Tables of cases drive the checks where many near misses matter, and refusals are matched by a
 * part of their message.
 */
#include "report/worker/protocol.h"

#include <gtest/gtest.h>

namespace zembench::report {
namespace {

TEST(WorkerProtocol, HelloContextAndRequestsReadBack) {
  // The literal 2 pins kWorkerProtocol, so raising the version means changing this line too.
  EXPECT_EQ(hello_line(kWorkerProtocol), "zembench-report-worker 2\n");
  EXPECT_EQ(version_of_hello("zembench-report-worker 1"), 1);
  EXPECT_EQ(version_of_hello("zembench-report-worker 12"), 12);
  // A hello is exactly two words, the fixed name and a whole decimal number; a missing number, a
  // word in its place or another first word gives no version.
  EXPECT_FALSE(version_of_hello("zembench-report-worker"));
  EXPECT_FALSE(version_of_hello("zembench-report-worker one"));
  EXPECT_FALSE(version_of_hello("Usage: zembench-report [OPTION]..."));

  Context c;
  c.compiler = "Clang 14.0.6";
  // The quotes must be escaped in the JSON and come back unescaped.
  c.flags = "-O3 \"quoted\"";
  c.build_type = "Release";
  c.version = "1.0.0";
  std::string error;
  const std::string line = context_line(c);
  ASSERT_EQ(line.back(), '\n');
  // The line end is cut off first, as a reader that splits its input at line ends would do.
  std::optional<Context> back = context_of_line(line.substr(0, line.size() - 1), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->compiler, c.compiler);
  EXPECT_EQ(back->flags, c.flags);
  EXPECT_EQ(back->build_type, c.build_type);
  // Valid JSON after the right prefix is still refused when it is not an object; the next line
  // fails on the prefix already.
  EXPECT_FALSE(context_of_line("context [1]", error));
  EXPECT_FALSE(context_of_line("times I 1", error));

  EXPECT_EQ(run_request(Benchmark::kTextOutput, 2, 1, 30), "run X 2 1 30\n");
}

// One answer line, read as the reply to a request for benchmark I, edition 1, with the given
// number of runs.
struct AnswerCase {
  const char* line;
  int runs;
  bool good;
  const char* error;  // part of the error when not good
};

TEST(WorkerProtocol, AnswersAreCheckedAgainstTheRequest) {
  const std::string written = times_answer(Benchmark::kInteger, 1, {1.5e-5, 2.25e-5});
  EXPECT_EQ(written, "times I 1 1.5e-05 2.25e-05\n");
  // The checks run in order: an "error " prefix, then letter and edition, then the count, then
  // each time. An empty line has no words and so fails as an answer to another request, not on its
  // count. Both ends of the range, 1e-12 and 86400, are accepted.
  const AnswerCase cases[] = {
      {"times I 1 1.5e-05 2.25e-05", 2, true, ""},
      {"times I 1", 0, true, ""},
      {"times I 1 1.5e-05", 2, false, "1 times for 2 runs"},
      {"times I 2 1.5e-05 1.5e-05", 2, false, "an answer for another request"},
      {"times R 1 1.5e-05 1.5e-05", 2, false, "an answer for another request"},
      {"times I 1 1.5e-05 nan", 2, false, "'nan' is not a time in seconds"},
      {"times I 1 1.5e-05 -1", 2, false, "'-1' is not a time in seconds"},
      {"times I 1 1.5e-05 2x", 2, false, "'2x' is not a time in seconds"},
      {"times I 1 1.5e-05 1e308", 2, false, "'1e308' is not a time in seconds from 1e-12 to 86400"},
      {"times I 1 1.5e-05 0", 2, false, "'0' is not a time in seconds"},
      {"times I 1 1.5e-05 1e-300", 2, false, "'1e-300' is not a time in seconds"},
      {"times I 1 1e-12 86400", 2, true, ""},
      {"times I 1 1.5e-05 0x1p-10", 2, false,
       "'0x1p-10' is not a time in seconds from 1e-12 to 86400 written as a JSON number"},
      {"times I 1 1.5e-05 inf", 2, false, "'inf' is not a time in seconds"},
      {"times I 1 1.5e-05 +1e-5", 2, false, "'+1e-5' is not a time in seconds"},
      {"times I 1 1.5e-05 .5", 2, false, "'.5' is not a time in seconds"},
      {"error wrong result in I edition 1, run 3: finish", 2, false,
       "wrong result in I edition 1, run 3"},
      {"", 2, false, "an answer for another request"},
  };
  for (const AnswerCase& c : cases) {
    // Fresh for each case, so that a message left by an earlier one cannot satisfy the search
    // below.
    std::string error;
    std::optional<std::vector<double>> t =
        times_of_answer(c.line, Benchmark::kInteger, 1, c.runs, error);
    EXPECT_EQ(t.has_value(), c.good) << c.line;
    if (c.good) {
      EXPECT_EQ(t->size(), static_cast<std::size_t>(c.runs));
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
    }
  }
}

TEST(WorkerProtocol, TimesMustFitTheBlockThatTheReportTimed) {
  struct Case {
    std::vector<double> times;
    double block_seconds;
    bool fits;
  };
  // The sum may exceed the block by one part in a million plus a microsecond. For a block of
  // 2.9e-3 s the limit is about 2.901e-3 s, so a sum of 3e-3 s is refused; no times at all fit
  // even a block of 0 s.
  const Case cases[] = {
      {{1e-3, 2e-3}, 3.5e-3, true},
      // Exactly the block's time: the rounding of written times is allowed for.
      {{1e-3, 2e-3}, 3e-3, true},
      {{1e-3, 2e-3}, 2.9e-3, false},
      {{86400, 86400}, 0.01, false},
      {{}, 0, true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(times_fit_block(c.times, c.block_seconds, error), c.fits) << c.block_seconds;
    if (!c.fits) {
      EXPECT_NE(error.find("they cannot be true"), std::string::npos) << error;
    }
  }
}

TEST(WorkerProtocol, LongContextFieldsAreCutAtACharacter) {
  Context c;
  c.compiler = std::string(900000, 'c');
  // The limit counts characters, not bytes: 299 letters and the first two-byte character make 300
  // characters in 301 bytes, so that character stays whole and only the second gives way to the
  // ellipsis.
  c.flags =
      std::string(kLongestContextField_chars - 1, 'f') + "\u00e9\u00e9";  // two 2-byte characters
  c.cpu = "short";
  bound_context(c);
  EXPECT_EQ(c.compiler, std::string(kLongestContextField_chars, 'c') + "…");
  EXPECT_EQ(c.flags, std::string(kLongestContextField_chars - 1, 'f') + "\u00e9…");
  EXPECT_EQ(c.cpu, "short");
}

// The request is compared only when is_request is true; refused lines leave it empty.
struct RequestCase {
  const char* line;
  bool is_request;
  RunRequest request;
};

TEST(WorkerProtocol, RunRequestsAreReadBackAndOthersRefused) {
  // Editions run from 1 to 2 and both counts from 0 to 1000000 inclusive, hence the pair 1000000
  // and 1000001. The benchmark must be a single known letter, and the line exactly five words.
  const RequestCase cases[] = {
      {"run I 1 0 5", true, {Benchmark::kInteger, 1, 0, 5}},
      {"run f 2 3 1000000", true, {Benchmark::kFileWriting, 2, 3, 1000000}},
      {"run I 1 0 1000001", false, {}},
      {"run I 3 0 5", false, {}},
      {"run I 1 -1 5", false, {}},
      {"run Q 1 0 5", false, {}},
      {"run IR 1 0 5", false, {}},
      {"run I 1 0", false, {}},
      {"run I 1 0 5 6", false, {}},
      {"walk I 1 0 5", false, {}},
      {"", false, {}},
  };
  for (const RequestCase& c : cases) {
    const std::optional<RunRequest> r = run_request_of_line(c.line);
    // Stops the test on a mismatch, so the skip below passes over only the lines meant to be
    // refused.
    ASSERT_EQ(r.has_value(), c.is_request) << c.line;
    if (!r) continue;
    EXPECT_EQ(r->benchmark, c.request.benchmark) << c.line;
    EXPECT_EQ(r->edition, c.request.edition) << c.line;
    EXPECT_EQ(r->warmup, c.request.warmup) << c.line;
    EXPECT_EQ(r->runs, c.request.runs) << c.line;
  }
  // The request the report sends is one the worker reads back.
  const std::optional<RunRequest> sent =
      run_request_of_line(run_request(Benchmark::kTextOutput, 2, 1, 30));
  // The line read here still carries the line end that run_request() adds, which the reader has to
  // tolerate.
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->benchmark, Benchmark::kTextOutput);
  EXPECT_EQ(sent->runs, 30);
  // Space around the word is ignored, but a second word makes it something else. The worker looks
  // for quit before it reads a request, so a run line taken for quit would end it without an
  // answer.
  EXPECT_TRUE(is_quit("quit"));
  EXPECT_TRUE(is_quit(" quit "));
  EXPECT_FALSE(is_quit("quit now"));
  EXPECT_FALSE(is_quit("run I 1 0 5"));
}

}  // namespace
}  // namespace zembench::report
