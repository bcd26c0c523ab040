/*
 * Runs the streams against a fake DOS that logs its requests, and compares both the bytes that
 * arrive and the way they were cut into requests. A test sets the handle's kind before the stream
 * is first used, because the stream asks about the device once and keeps the answer; it then
 * drives the stream and reads the log. Expected pieces are either written out in the tables or
 * worked out by a second, simpler staging rule.
 */
#include "console/dos_stream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/fake_pc.h"

namespace zembench {
namespace {

using crt::Buffering;
using crt::DosStream;
using crt::scan_one_char;

constexpr std::uint8_t kRead = 0x3F;
constexpr std::uint8_t kWrite = 0x40;
constexpr std::uint8_t kDeviceInfo = 0x44;
constexpr std::uint8_t kCreate = 0x3C;
constexpr std::uint8_t kClose = 0x3E;
constexpr std::uint8_t kAttributes = 0x43;

// The bytes text mode should hand to DOS: a CR goes before each LF, so a, LF, b becomes four
// bytes.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The byte counts of the write requests on one handle, in order.
std::vector<std::uint32_t> write_sizes(const FakeDos& dos, DosHandle handle) {
  std::vector<std::uint32_t> sizes;
  for (const DosRequest& r : dos.requests()) {
    // The count is the number of bytes asked for, not stored: the full-disk test below sees 128
    // for a piece of which 44 bytes fit.
    if (r.function == kWrite && r.handle == handle) sizes.push_back(r.count);
  }
  return sizes;
}

std::size_t count_of(const FakeDos& dos, std::uint8_t function) {
  std::size_t n = 0;
  for (const DosRequest& r : dos.requests()) n += r.function == function;
  return n;
}

// The bytes of each write request to the console, as they arrived.
struct ConsolePieces {
  // The hook keeps a pointer to this object, so it must not be moved and must live as long as the
  // stream can write. The test declares it before the stream, which is therefore destroyed first.
  explicit ConsolePieces(FakeDos& dos) {
    dos.on_write([this](const FakeDos& d) {
      const DosRequest& r = d.requests().back();
      // The output is one growing string, so its last count bytes are what the newest request
      // brought. This holds because the writes here store all they are asked to.
      const std::string& out = d.output(r.handle);
      pieces.push_back(out.substr(out.size() - r.count));
    });
  }
  std::vector<std::string> pieces;
};

std::vector<std::string> one_piece_per_byte(std::string_view text) {
  std::vector<std::string> pieces;
  for (char c : text) pieces.emplace_back(1, c);
  return pieces;
}

struct ConsoleCase {
  const char* what;
  std::function<void(DosStream&)> print;
  std::string shown;
};

TEST(ConsoleOutput, EveryByteIsAWriteRequestOfItsOwn) {
  // The zero-byte row gives its lengths explicitly, since a plain C string would stop at the zero.
  const ConsoleCase cases[] = {
      {"finish line of the integer kernel", [](DosStream& s) { s.printf("Finish %d", 20000); },
       "Finish 20000"},
      {"line end", [](DosStream& s) { s.printf("\n"); }, "\r\n"},
      {"start line", [](DosStream& s) { s.printf("Start\n"); }, "Start\r\n"},
      {"text kernel line for 1000",
       [](DosStream& s) { s.printf("1234567890qwertzuiop%d\n", 1000); },
       "1234567890qwertzuiop1000\r\n"},
      {"code page 437 passes unchanged", [](DosStream& s) { s.printf(" (A)ufh\x94ren\n"); },
       " (A)ufh\x94ren\r\n"},
      {"bytes written directly", [](DosStream& s) { s.write_bytes(std::string_view("a\0\n", 3)); },
       std::string("a\0\r\n", 4)},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh DOS and stream, so the device question is asked again and must come
    // first in the log, before any byte. The handle is left as the fake sets it up, a character
    // device, which is what makes the stream unbuffered.
    FakeDos dos;
    ConsolePieces written(dos);
    DosStream out(dos, kStdOut, true);
    c.print(out);
    EXPECT_EQ(dos.output(kStdOut), c.shown);
    EXPECT_EQ(written.pieces, one_piece_per_byte(c.shown)) << "a line end is CR, then LF";
    ASSERT_FALSE(dos.requests().empty());
    EXPECT_EQ(dos.requests().front().function, kDeviceInfo);
    EXPECT_EQ(out.buffering(), Buffering::kNone);
  }
}

TEST(ConsoleOutput, TheTextKernelsLastLineTakes26Requests) {
  FakeDos dos;
  DosStream out(dos, kStdOut, true);
  // Spends the one device question, so the log after the clearing holds writes alone.
  out.printf("x");
  dos.clear_requests();
  out.printf("1234567890qwertzuiop%d\n", 1000);
  // 20 fixed characters, 4 digits, CR and LF make 26.
  EXPECT_EQ(write_sizes(dos, kStdOut), std::vector<std::uint32_t>(26, 1));
  EXPECT_EQ(dos.requests().size(), 26u) << "the device is asked only once";
}

TEST(ConsoleOutput, BufferingIsDecidedAtTheFirstOutput) {
  FakeDos dos;
  DosStream out(dos, kStdOut, true);
  EXPECT_TRUE(dos.requests().empty()) << "nothing is asked before the first use";
  EXPECT_EQ(out.buffering(), Buffering::kUndecided);
  // The change is made after construction and still counts, because nothing was asked yet; the
  // change back below comes too late.
  dos.set_character_device(kStdOut, false);
  out.printf("abc");
  EXPECT_EQ(out.buffering(), Buffering::kFull);
  dos.set_character_device(kStdOut, true);
  out.printf("def");
  EXPECT_EQ(count_of(dos, kDeviceInfo), 1u);
  EXPECT_EQ(count_of(dos, kWrite), 0u) << "still buffered";
  out.flush();
  EXPECT_EQ(write_sizes(dos, kStdOut), std::vector<std::uint32_t>{6});
}

struct FormatCase {
  std::function<void(DosStream&)> print;
  std::string text;
};

TEST(ConsoleOutput, FormatsOfTheProgram) {
  // With its two brackets this gives 1002 characters, more than the 256-byte stack buffer, so
  // vprintf has to format a second time from its copy of the arguments.
  const std::string long_text(1000, 'L');
  const FormatCase cases[] = {
      {[](DosStream& s) { s.printf("Finish %lf", 88999.99999999221); }, "Finish 89000.000000"},
      {[](DosStream& s) { s.printf("Finish %lf", -551.2435300904493); }, "Finish -551.243530"},
      {[](DosStream& s) { s.printf("Finish %lf", 0.0); }, "Finish 0.000000"},
      {[](DosStream& s) { s.printf("Finish %d", static_cast<std::int16_t>(20000)); },
       "Finish 20000"},
      {[](DosStream& s) { s.printf("Finish %d", static_cast<std::int16_t>(-32768)); },
       "Finish -32768"},
      {[](DosStream& s) { s.printf("\n %ld.%02ld Sekunden\n", 0L, 49L); },
       "\r\n 0.49 Sekunden\r\n"},
      {[](DosStream& s) { s.printf("\n %ld.%02ld Sekunden\n", 12L, 5L); },
       "\r\n 12.05 Sekunden\r\n"},
      {[](DosStream& s) { s.printf("\n %ld.%02ld Sekunden\n", 1L, 0L); }, "\r\n 1.00 Sekunden\r\n"},
      {[](DosStream& s) { s.printf("Finish\n"); }, "Finish\r\n"},
      {[&](DosStream& s) { s.printf("<%s>", long_text.c_str()); }, "<" + long_text + ">"},
  };
  for (const FormatCase& c : cases) {
    FakeDos dos;
    DosStream out(dos, kStdOut, true);
    c.print(out);
    EXPECT_EQ(dos.output(kStdOut), c.text);
  }
}

TEST(ConsoleOutput, PrintfAnswersTheFormattedLength) {
  FakeDos dos;
  DosStream out(dos, kStdOut, true);
  // 12 characters and the LF; the CR added on the way to DOS is not counted, although 14 bytes
  // arrive.
  EXPECT_EQ(out.printf("Finish %d\n", 20000), 13);
}

struct StagingCase {
  const char* what;
  std::string text;
  std::vector<std::uint32_t> pieces;  // write requests at the flush
};

class RedirectedOutput : public ::testing::TestWithParam<StagingCase> {};

TEST_P(RedirectedOutput, BufferIsStagedInPiecesOf128) {
  const StagingCase& c = GetParam();
  FakeDos dos;
  dos.set_character_device(kStdOut, false);
  DosStream out(dos, kStdOut, true);
  // No text in the table is longer than 512 bytes, so it fits the buffer and goes out in a single
  // translation at the flush.
  out.write_bytes(c.text);
  EXPECT_EQ(count_of(dos, kWrite), 0u) << "a buffer that is not over-full stays";
  out.flush();
  EXPECT_EQ(write_sizes(dos, kStdOut), c.pieces);
  EXPECT_EQ(dos.output(kStdOut), with_crlf(c.text));
  out.flush();
  EXPECT_EQ(write_sizes(dos, kStdOut), c.pieces) << "a second flush has nothing to write";
}

// The last row, traced: x and 63 CR LF pairs make 127 bytes, the 64th pair makes 129 and goes out.
// The 136 pairs left are 272 bytes, hence 128, 128 and 16. In the row of line ends only, 512 LFs
// double to 1024 bytes, which is 8 pieces with no pair straddling.
INSTANTIATE_TEST_SUITE_P(
    Pieces, RedirectedOutput,
    ::testing::Values(
        StagingCase{"short text", "Finish 20000", {12}},
        StagingCase{"three pieces", std::string(300, 'a'), {128, 128, 44}},
        StagingCase{"a full buffer", std::string(512, 'a'), {128, 128, 128, 128}},
        StagingCase{"line end", "\n", {2}},
        StagingCase{"pair ending on the 128th byte", std::string(126, 'a') + "\nb", {128, 1}},
        StagingCase{"pair across the 128th byte", std::string(127, 'a') + "\nb", {129, 1}},
        StagingCase{"pair starting the second piece", std::string(128, 'a') + "\n", {128, 2}},
        StagingCase{"line ends only", std::string(512, '\n'), std::vector<std::uint32_t>(8, 128)},
        StagingCase{"line ends at odd places", "x" + std::string(200, '\n'), {129, 128, 128, 16}}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores. The cast keeps a negative char
      // out of isalnum, where it would be undefined.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The pieces by the staging rule taken a byte at a time: a CR before each
// LF, and a piece handed over whenever 128 bytes or more are staged.
std::vector<std::uint32_t> pieces_byte_by_byte(std::string_view buffered) {
  std::vector<std::uint32_t> pieces;
  std::uint32_t staged = 0;
  for (char c : buffered) {
    // A pair is added in one step and so is never split: from 127 staged bytes it leads to 129,
    // the largest piece possible.
    staged += c == '\n' ? 2 : 1;
    if (staged >= 128) {
      pieces.push_back(staged);
      staged = 0;
    }
  }
  if (staged > 0) pieces.push_back(staged);
  return pieces;
}

// Line ends at every place around a piece's end and in runs of every
// length up to a few: the stretches copied whole between them must give
// the pieces and bytes that staging byte by byte gives.
TEST(RedirectedOutput, PiecesAreThoseOfStagingByteByByte) {
  // Start positions up to 259 cover the ends of the first two pieces, and a new run begins every
  // 97 + run bytes so that later pieces meet line ends at other offsets. With first at 127 and a
  // run of 1, the 127 plain bytes and one pair give a first piece of 129.
  for (std::size_t first = 0; first < 260; ++first) {
    for (std::size_t run = 1; run <= 3; ++run) {
      // Exactly one buffer: nothing goes out before the flush, so the staging area starts empty
      // once, as in the byte-by-byte count.
      std::string text(512, 'a');
      for (std::size_t i = first; i < text.size(); i += 97 + run) {
        for (std::size_t j = i; j < std::min(text.size(), i + run); ++j) text[j] = '\n';
      }
      FakeDos dos;
      dos.set_character_device(kStdOut, false);
      DosStream out(dos, kStdOut, true);
      out.write_bytes(text);
      out.flush();
      ASSERT_EQ(write_sizes(dos, kStdOut), pieces_byte_by_byte(text)) << first << " " << run;
      ASSERT_EQ(dos.output(kStdOut), with_crlf(text)) << first << " " << run;
    }
  }
}

TEST(RedirectedOutput, AFullBufferIsWrittenWhenTheNextByteArrives) {
  FakeDos dos;
  dos.set_character_device(kStdOut, false);
  DosStream out(dos, kStdOut, true);
  out.write_bytes(std::string(512, 'a'));
  EXPECT_EQ(count_of(dos, kWrite), 0u);
  // The buffer is tested for being full before a byte is copied in, so this byte pushes the 512
  // out and then waits alone until close().
  out.write_bytes("b");
  EXPECT_EQ(write_sizes(dos, kStdOut), std::vector<std::uint32_t>(4, 128));
  out.close();
  EXPECT_EQ(write_sizes(dos, kStdOut), (std::vector<std::uint32_t>{128, 128, 128, 128, 1}));
  EXPECT_EQ(count_of(dos, kClose), 0u) << "the standard handle stays open";
  EXPECT_EQ(dos.output(kStdOut), std::string(512, 'a') + "b");
}

TEST(RedirectedOutput, WhatIsBufferedGoesOutWhenTheStreamEnds) {
  FakeDos dos;
  dos.set_character_device(kStdOut, false);
  {
    DosStream out(dos, kStdOut, true);
    out.printf("Start\n");
  }
  EXPECT_EQ(dos.output(kStdOut), "Start\r\n");
}

TEST(OutputFailures, AFailedRequestStopsAllLaterOutput) {
  for (bool device : {true, false}) {
    SCOPED_TRACE(device ? "console" : "redirected");
    FakeDos dos;
    dos.set_character_device(kStdOut, device);
    DosStream out(dos, kStdOut, true);
    // The console fails at the first of 300 one-byte requests inside write_bytes(), the redirected
    // stream at the first of three pieces inside flush(). Either way one request is logged and the
    // remaining bytes are dropped.
    dos.fail_next(kWrite, dos_error::kAccessDenied);
    out.write_bytes(std::string(300, 'a'));
    out.flush();
    EXPECT_EQ(count_of(dos, kWrite), 1u);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), dos_error::kAccessDenied);
    EXPECT_LT(out.printf("more\n"), 0);
    out.flush();
    EXPECT_EQ(count_of(dos, kWrite), 1u) << "no request after the failure";
    EXPECT_EQ(dos.output(kStdOut), "");
  }
}

// fopen("Test", "w"): the attributes say whether the name exists, the
// create makes the file, the device question chooses full buffering.
TEST(FileStream, WritesTwentyThousandBytesIn157Requests) {
  FakeDos dos;
  // The stream begins on standard output, which it does not own, so opening a file leaves that
  // handle open and replaces it.
  DosStream file(dos, kStdOut, true);
  ASSERT_TRUE(file.open_for_write("Test"));
  const std::vector<DosRequest>& r = dos.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].function, kAttributes);
  EXPECT_EQ(r[0].name, "Test");
  EXPECT_EQ(r[0].error, dos_error::kFileNotFound);
  EXPECT_EQ(r[1].function, kCreate);
  EXPECT_EQ(r[1].name, "Test");
  EXPECT_EQ(r[2].function, kDeviceInfo);
  const DosHandle handle = r[1].handle;
  EXPECT_EQ(r[2].handle, handle);
  EXPECT_EQ(file.buffering(), Buffering::kFull);

  for (int pass = 0; pass < 1000; ++pass) file.printf("1234567890qwertzuiop");
  // 20000 bytes fill the buffer 39 times, which is 19968 bytes or 156 pieces of 128. The last 32
  // stay buffered until close().
  EXPECT_EQ(write_sizes(dos, handle), std::vector<std::uint32_t>(156, 128));
  file.close();
  std::vector<std::uint32_t> expected(156, 128);
  expected.push_back(32);
  EXPECT_EQ(write_sizes(dos, handle), expected);
  EXPECT_EQ(dos.requests().back().function, kClose);
  EXPECT_EQ(dos.requests().back().handle, handle);
  std::string content;
  for (int pass = 0; pass < 1000; ++pass) content += "1234567890qwertzuiop";
  EXPECT_EQ(dos.file("Test"), content);
  EXPECT_FALSE(file.short_write());
  EXPECT_FALSE(file.failed());
  EXPECT_TRUE(dos.output(kStdOut).empty()) << "nothing reached the handle the stream began on";

  file.close();
  EXPECT_EQ(count_of(dos, kClose), 1u) << "closing twice closes once";
}

TEST(FileStream, TextModeTranslatesLineEnds) {
  FakeDos dos;
  DosStream file(dos, kStdOut, true);
  ASSERT_TRUE(file.open_for_write("Test"));
  file.printf("a\nb\n");
  file.close();
  EXPECT_EQ(dos.file("Test"), "a\r\nb\r\n");
}

TEST(FileStream, AnExistingFileIsNeitherOpenedNorChanged) {
  // DOS file names ignore case, so all three spellings name the file that open_for_write() would
  // create.
  for (const char* existing : {"Test", "TEST", "test"}) {
    SCOPED_TRACE(existing);
    FakeDos dos;
    dos.add_file(existing, "somebody's data");
    DosStream file(dos, kStdOut, true);
    EXPECT_FALSE(file.open_for_write("Test"));
    EXPECT_EQ(file.error(), dos_error::kFileExists);
    file.printf("1234567890qwertzuiop");
    file.close();
    EXPECT_EQ(dos.file(existing), "somebody's data");
    EXPECT_EQ(count_of(dos, kCreate), 0u);
    EXPECT_EQ(count_of(dos, kWrite), 0u);
    EXPECT_EQ(count_of(dos, kClose), 0u);
  }
}

TEST(FileStream, ACreateThatFailsGivesNoStream) {
  for (std::uint16_t code :
       {dos_error::kAccessDenied, dos_error::kTooManyOpenFiles, dos_error::kPathNotFound}) {
    SCOPED_TRACE(code);
    FakeDos dos;
    dos.fail_next(kCreate, code);
    DosStream file(dos, kStdOut, true);
    EXPECT_FALSE(file.open_for_write("Test"));
    EXPECT_EQ(file.error(), code);
    file.printf("data");
    file.close();
    // Buffering is decided after a successful create, so here not even the device question is
    // asked.
    EXPECT_EQ(count_of(dos, kDeviceInfo), 0u);
    EXPECT_EQ(count_of(dos, kWrite), 0u);
    EXPECT_EQ(count_of(dos, kClose), 0u);
    EXPECT_TRUE(dos.file_names().empty());
  }
}

TEST(FileStream, AFullDiskIsAShortWrite) {
  FakeDos dos;
  // Room for two whole pieces and 44 bytes of the third: 128 + 128 + 44 = 300.
  dos.set_disk_capacity(300);
  DosStream file(dos, kStdOut, true);
  ASSERT_TRUE(file.open_for_write("Test"));
  // 25 passes give 500 bytes, so the first full buffer is written, and fails, during the 26th; the
  // passes after it add nothing.
  for (int pass = 0; pass < 1000; ++pass) file.printf("1234567890qwertzuiop");
  file.close();
  EXPECT_TRUE(file.short_write());
  EXPECT_TRUE(file.failed());
  // Entry 0 is the attributes question, entry 1 the create with the new handle.
  const DosHandle handle = dos.requests()[1].handle;
  EXPECT_EQ(write_sizes(dos, handle), (std::vector<std::uint32_t>{128, 128, 128}))
      << "the third piece stores 44 bytes; nothing is written after it";
  EXPECT_EQ(count_of(dos, kClose), 1u) << "the file is still closed";
  EXPECT_EQ(dos.file("Test")->size(), 300u);
}

TEST(FileStream, EndingTheStreamClosesTheFile) {
  FakeDos dos;
  {
    DosStream file(dos, kStdOut, true);
    ASSERT_TRUE(file.open_for_write("Test"));
    file.printf("abc");
  }
  EXPECT_EQ(dos.file("Test"), "abc");
  EXPECT_EQ(count_of(dos, kClose), 1u);
}

// Input: what successive byte reads answer for what DOS delivers.  A
// console read delivers one line; a redirected one fills the buffer.
struct InputCase {
  const char* what;
  bool console;
  std::string fed;
  std::vector<int> bytes;  // until and including the final end of input
};

TEST(StandardInput, BytesAsTheReaderSeesThem) {
  // After Ctrl-Z the rest of the same read is lost. On the console that is cd and its LF, and the
  // next read brings xy; redirected, one read held everything, so the second end of input comes
  // from an empty read. Byte 94h must come back as 148, not as a negative number that looks like
  // the end. The split literals keep the hex escape from taking c and d as further digits.
  const InputCase cases[] = {
      {"CR dropped, console", true, "a\r\nb\r\n", {'a', '\n', 'b', '\n', -1}},
      {"CR dropped, redirected", false, "a\r\nb\r\n", {'a', '\n', 'b', '\n', -1}},
      {"Ctrl-Z ends its read, console",
       true,
       "ab\x1a"
       "cd\nxy\n",
       {'a', 'b', -1, 'x', 'y', '\n', -1}},
      {"Ctrl-Z ends its read, redirected",
       false,
       "ab\x1a"
       "cd\nxy\n",
       {'a', 'b', -1, -1}},
      {"Ctrl-Z first on a line", true, "\x1a\nq\n", {-1, 'q', '\n', -1}},
      {"a read of CR bytes only is followed by another", false, "\r\r\r", {-1}},
      {"bytes above 7Fh and zero pass", false, std::string("\x94\0", 2), {0x94, 0, -1}},
      {"nothing", true, "", {-1}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDos dos;
    dos.set_character_device(kStdIn, c.console);
    dos.feed_input(c.fed);
    DosStream in(dos, kStdIn, false);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) got.push_back(in.get_byte());
    EXPECT_EQ(got, c.bytes);
  }
}

TEST(StandardInput, ReadsFiveHundredTwelveBytesARequest) {
  FakeDos dos;
  dos.set_character_device(kStdIn, false);
  std::string fed;
  for (int i = 0; i < 600; ++i) fed += static_cast<char>('a' + i % 26);
  dos.feed_input(fed);
  DosStream in(dos, kStdIn, false);
  std::string got;
  for (int b = in.get_byte(); b >= 0; b = in.get_byte()) got += static_cast<char>(b);
  EXPECT_EQ(got, fed);
  std::vector<std::uint32_t> reads;
  for (const DosRequest& r : dos.requests()) {
    if (r.function == kRead) reads.push_back(r.count);
  }
  // The reads deliver 512, 88 and 0 bytes; the log holds the 512 asked for each time.
  EXPECT_EQ(reads, (std::vector<std::uint32_t>{512, 512, 512})) << "the last one answers 0";
  EXPECT_EQ(in.buffering(), Buffering::kFull);
}

TEST(StandardInput, APushedBackByteIsReadNext) {
  FakeDos dos;
  dos.feed_input("xy\n");
  DosStream in(dos, kStdIn, false);
  EXPECT_EQ(in.get_byte(), 'x');
  EXPECT_EQ(in.get_byte(), 'y');
  // A pushed-back byte has a place of its own, apart from the buffer, and is handed out before the
  // LF still waiting there.
  in.unget_byte('y');
  EXPECT_EQ(in.get_byte(), 'y');
  EXPECT_EQ(in.get_byte(), '\n');
  in.unget_byte(-1);
  EXPECT_EQ(in.get_byte(), -1) << "pushing back the end of input pushes nothing";
}

// "%1s" over typed lines: each entry is what one call stores, or "EOF".
struct ScanCase {
  const char* what;
  bool console;
  std::string fed;
  std::vector<std::string> results;
};

TEST(ScanOneChar, TakesOneNonBlankCharacterACall) {
  // In the last row the peek after a uses up the end that Ctrl-Z left, and pushing back -1 keeps
  // nothing; the second call gets its EOF from a new read that answers 0. A stored result is one
  // character long, so it cannot be confused with the text EOF.
  const ScanCase cases[] = {
      {"blanks before the character", true, "  x\n", {"x", "EOF"}},
      {"the rest of the line stays for the next calls", true, "xyz\n", {"x", "y", "z", "EOF"}},
      {"empty and blank lines are skipped", true, "\n\n i\n", {"i", "EOF"}},
      {"all white space bytes", false, "\t\n\v\f\r \x94", {"\x94", "EOF"}},
      {"code page 437 letter", true, "\x94\n", {"\x94", "EOF"}},
      {"bytes below 20h other than white space are taken",
       false,
       "\x01\x1b",
       {"\x01", "\x1b", "EOF"}},
      {"nothing", true, "", {"EOF"}},
      {"blanks only", true, "   \n", {"EOF"}},
      {"Ctrl-Z line gives end of input for one call", true, "\x1a\ni\n", {"EOF", "i", "EOF"}},
      {"Ctrl-Z discards the rest of its line", true, "\x1ai\nr\n", {"EOF", "r", "EOF"}},
      {"Ctrl-Z after a character",
       false,
       "a\x1a"
       "b",
       {"a", "EOF"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDos dos;
    dos.set_character_device(kStdIn, c.console);
    dos.feed_input(c.fed);
    DosStream in(dos, kStdIn, false);
    // Marker values show whether a call that finds no input writes to dest.
    char dest[2] = {'Q', 'R'};
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      const char before[2] = {dest[0], dest[1]};
      const int converted = scan_one_char(in, dest);
      if (converted == 1) {
        EXPECT_EQ(dest[1], '\0');
        got.emplace_back(1, dest[0]);
      } else {
        EXPECT_EQ(converted, -1);
        EXPECT_EQ(dest[0], before[0]) << "the destination keeps its contents";
        EXPECT_EQ(dest[1], before[1]);
        got.emplace_back("EOF");
      }
    }
    EXPECT_EQ(got, c.results);
  }
}

TEST(ScanOneChar, PeeksOneByteAndPushesItBack) {
  FakeDos dos;
  dos.feed_input("xyz\n");
  DosStream in(dos, kStdIn, false);
  char dest[2] = {};
  ASSERT_EQ(scan_one_char(in, dest), 1);
  EXPECT_EQ(std::string(dest), "x");
  std::string rest;
  // y comes from the push-back, z and the LF from the buffer.
  for (int i = 0; i < 3; ++i) rest += static_cast<char>(in.get_byte());
  EXPECT_EQ(rest, "yz\n");
  EXPECT_EQ(count_of(dos, kRead), 1u);
}

TEST(ScanOneChar, ALineOfTwoCharactersIsOneRead) {
  FakeDos dos;
  dos.feed_input("ir\n");
  DosStream in(dos, kStdIn, false);
  char dest[2] = {};
  EXPECT_EQ(scan_one_char(in, dest), 1);
  // This call first takes the r pushed back by the one before. Its own peek needs a byte after r;
  // with an empty buffer it would cost another read, which on a console waits for a new line.
  EXPECT_EQ(scan_one_char(in, dest), 1);
  EXPECT_EQ(dest[0], 'r');
  EXPECT_EQ(count_of(dos, kRead), 1u) << "the peek after r finds the LF in the buffer";
}

}  // namespace
}  // namespace zembench
