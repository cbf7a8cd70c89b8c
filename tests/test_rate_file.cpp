/*
 * Checks how a rate is read from the first item of a content. A byte_source yields bytes up to the
 * 0x1A end marker, read_value_token gathers one item and records whether it holds a floating mark,
 * and convert_numeric_token turns the item into a double. One table of whole contents drives three
 * paths: the in-memory pipeline, the same pipeline under a comma-decimal locale, and
 * read_rate_from on a real file, so all three must agree bit for bit. Further tables fix the
 * stored item bytes, the delimiter taken after an item and single conversions. Disk tests cover
 * missing files, directories, FIFOs, chunked reads and descriptor leaks.
 */
#include "bits.hpp"
#include "rate_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using wavrot::byte_source;
using wavrot::convert_numeric_token;
using wavrot::read_rate_from;
using wavrot::read_value_token;
using wavrot::value_token;
using wavrot_test::bits;

// Expected value for text that overflows and for the infinity words.
constexpr double inf = std::numeric_limits<double>::infinity();
// The one NaN bit pattern expected for every nan word, whatever sign is written; since
// expect_same_double compares bits, a NaN with any other pattern fails.
const double default_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

// Bytes as C escapes, so that blanks, line ends and high bytes show in failure messages.
std::string printable(const std::string& bytes) {
  std::string text;
  for (const char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    // The backslash is escaped too, so a literal backslash in the content cannot be mistaken for
    // the start of an escape in the message.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += character;
    } else {
      char escape[8];
      // A byte needs at most two hex digits, so the four characters and the terminator fit in the
      // eight-byte buffer.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return '"' + text + '"';
}

std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (bits %016llx)", value, static_cast<unsigned long long>(bits(value)));
  return text;
}

// Compares bit patterns, so that -0.0 differs from 0.0 and NaN patterns count.
void expect_same_double(double actual, double expected, const std::string& what) {
  EXPECT_EQ(bits(actual), bits(expected))
      << what << ": got " << describe(actual) << ", expected " << describe(expected);
}

// Runs the file-reading steps on a string: only the first item is read and converted, so nothing
// after its delimiter can affect the result.
double rate_of_content(const std::string& content) {
  byte_source source(content);
  const value_token token = read_value_token(source);
  return convert_numeric_token(token.bytes, token.floating_mark);
}

// --- whole file contents and the rate they give

struct rate_case {
  std::string content;
  double rate;
};

// Built once and shared by the in-memory test, the comma-locale test and the on-disk test, so each
// content must give one rate on every path.
const std::vector<rate_case>& rate_cases() {
  // Several cases turn on the floating mark: "0x10" has none, converts as an integer that stops at
  // x and gives 0, while "0x1E" and "0xD" carry one (D is stored as E) and convert as hexadecimal
  // floating text, giving 30 and 0xE = 14. Items are capped at 67 bytes, so "1" followed by 69
  // zeros keeps 66 zeros and gives 1e66. "0x1", 0x1A, "." loses its point at the end marker and
  // gives 0. Radix forms wrap at 64 bits, so sixteen F digits give -1.
  static const std::vector<rate_case> cases = {
      // Item boundaries
      {"", 0.0},
      {"   \t ", 0.0},
      {"1.5", 1.5},
      {"1,5", 1.0},
      {"1 2", 1.0},
      {"\t\t3", 3.0},
      {"  -2  ", -2.0},
      {"\n2.5", 0.0},
      {"\r\n2.5", 0.0},
      {",5", 0.0},
      {"2.5\r\n7", 2.5},
      {"\xEF\xBB\xBF" "1.5", 0.0},
      {"\x00" "1"s, 0.0},
      // The data ends at 0x1A
      {"0x1\x1A.", 0.0},
      {"2.5\x1A" "9", 2.5},
      {"\x1A" "2.5", 0.0},
      // Quotes
      {"\"1.5\"", 1.5},
      {"\"1,5\"", 1.0},
      {"\"1\"2", 12.0},
      {"\" &H10\"", 16.0},
      {"\"\t&H10\"", 0.0},
      {"\"1 2\"", 1.0},
      {"\"\"\"-4\"", -4.0},
      {"\"1\n2\"", 1.0},
      {"\"3", 3.0},
      // Floating mark and the choice of conversion
      {"1.5D2", 150.0},
      {"1.5d-2", 0x1.eb851eb851eb8p-7},
      {"1D", 1.0},
      {"15e+", 15.0},
      {"-0", 0.0},
      {"-0.", -0.0},
      {"inf", 0.0},
      {"-inf.", -inf},
      {"NaN.", default_nan},
      {"1.&5", 1.0},
      {"0x10", 0.0},
      {"0x1E", 30.0},
      {"0xD", 14.0},
      {"0x" + std::string(15, '0') + "10", 16.0},
      {"1234567890123456789", 1234567890123456768.0},
      {"12345678901234567890", 12345678901234567168.0},
      {"1" + std::string(69, '0'), 1e66},
      // Integers at 32 and 64 bits
      {"123456789", 123456789.0},
      {"1234567890", 1234567890.0},
      {"123456789012345678", 123456789012345680.0},
      {"999999999999999999", 1e18},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {"-9007199254740993", -9007199254740992.0},
      // Radix forms
      {"&H1F", 31.0},
      {"&h1f", 31.0},
      {"&HDD", 221.0},
      {"&17", 15.0},
      {"&O17", 15.0},
      {"&B101", 5.0},
      {"&HG", 0.0},
      {"&HFFFFFFF", 268435455.0},
      {"&HFFFFFFFF", 4294967295.0},
      {"&H" + std::string(16, 'F'), -1.0},
      {"&H1" + std::string(16, '0'), 0.0},
      {"&H7FFFFFFFFFFFFFFF", 9223372036854775808.0},
      {"&H8000000000000000", -9223372036854775808.0},
      {"&O" + std::string(22, '7'), -1.0},
      // 67 bytes: 2^64 + 1 wraps to 1; a 68th digit would make it 3.
      {"&B1" + std::string(63, '0') + "1", 1.0},
      {"&B1" + std::string(63, '0') + "11", 1.0},
      // Correct rounding of decimal text
      {"0.1", 0x1.999999999999ap-4},
      {"1e23", 0x1.52d02c7e14af6p+76},
      {"9007199254740993.0", 9007199254740992.0},
      {"9007199254740993.00000000000000000000001", 9007199254740994.0},
      {"1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1.00000000000000011102230246251565404236316680908203126", 0x1.0000000000001p+0},
      {"1.00000000000000033306690738754696212708950042724609375", 0x1.0000000000002p+0},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
      {"2.4703282292062327e-324", 0.0},
      {"-2.4703282292062327e-324", -0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},
      {"1.7976931348623159e308", inf},
      {"-1.7976931348623159e308", -inf},
      {"1e999", inf},
      {"-1e999", -inf},
      // Hexadecimal floating text
      {"0x1.8p1", 3.0},
      {"0x1.0p-1074", 0x0.0000000000001p-1022},
      {"0x1.0p-1075", 0.0},
      {"0x1.8p-1075", 0x0.0000000000001p-1022},
      {"-0x1.0p-1076", -0.0},
      {"0x1.00000000000008p0", 1.0},
      {"0x1.00000000000018p0", 0x1.0000000000002p+0},
      {"0x1.fffffffffffff8p1023", inf},
      {"-0x1.0p1024", -inf},
  };
  return cases;
}

void expect_rate_cases() {
  for (const rate_case& c : rate_cases()) {
    expect_same_double(rate_of_content(c.content), c.rate, "content " + printable(c.content));
  }
}

// A closing quote does not end the item, so "1" in quotes followed by 2 gives 12. A line end
// inside quotes does end it, so a quoted 1, newline, 2 gives 1.
TEST(RateFromContent, FirstItemGivesTheRate) { expect_rate_cases(); }

// --- single items and their conversion

struct conversion_case {
  std::string item;
  bool floating_mark;
  double value;
};

const std::vector<conversion_case>& conversion_cases() {
  // Floating conversion skips \v and \f but not byte 0x85, and takes only one sign, so "++1" gives
  // 0. An exponent with no digits is dropped, so "1e+" gives 1, while "1e" with thirty zeros and
  // then 5 still gives 100000. Without the mark, "1.5" stops at the point and gives 1. A bare &
  // reads octal, so "&9" gives 0 and "&o78" stops at 8, giving 7.
  static const std::vector<conversion_case> cases = {
      // Floating: white space, sign, incomplete parts
      {"\v\f 2.5", true, 2.5},
      {"\x85" "2.5", true, 0.0},
      {"+.5", true, 0.5},
      {"-.5e1", true, -5.0},
      {"5.", true, 5.0},
      {".", true, 0.0},
      {"-.", true, 0.0},
      {"-", true, 0.0},
      {"++1", true, 0.0},
      {"1,5", true, 1.0},
      {"1.5\x00" "7"s, true, 1.5},
      {"1e+", true, 1.0},
      {"1e-x", true, 1.0},
      {"1.2.3", true, 1.2},
      {"0x1.8.8p1", true, 1.5},
      {"1E+05", true, 100000.0},
      {"1e" + std::string(30, '0') + "5", true, 100000.0},
      {"1e99999999999999999999", true, inf},
      {"1e-99999999999999999999", true, 0.0},
      {"0e99999999999999999999", true, 0.0},
      // Floating: words
      {"INFINITY", true, inf},
      {"-Infinity", true, -inf},
      {"iNfinit", true, inf},
      {"in", true, 0.0},
      {"nan", true, default_nan},
      {"-NAN", true, default_nan},
      {"+nan", true, default_nan},
      {"na", true, 0.0},
      // Floating: hexadecimal form
      {"0x", true, 0.0},
      {"0xg", true, 0.0},
      {"0x.", true, 0.0},
      {"0X1P4", true, 16.0},
      {"0x1p", true, 1.0},
      {"0x1p+", true, 1.0},
      {"0x.8", true, 0.5},
      {"-0x10", true, -16.0},
      {"0x1e+5", true, 30.0},
      {"0x1p99999999999999999999", true, inf},
      // Integers: white space, sign and digits
      {"\v12", false, 12.0},
      {"\t-12", false, -12.0},
      {"+7", false, 7.0},
      {"- 5", false, 0.0},
      {"12abc", false, 12.0},
      {"1.5", false, 1.0},
      // Radix forms
      {"&", false, 0.0},
      {"&9", false, 0.0},
      {"&h-1", false, 0.0},
      {"& H1", false, 0.0},
      {"  &B11", false, 3.0},
      {"&b102", false, 2.0},
      {"&o78", false, 7.0},
      {"&hfF", false, 255.0},
  };
  return cases;
}

void expect_conversion_cases() {
  for (const conversion_case& c : conversion_cases()) {
    expect_same_double(convert_numeric_token(c.item, c.floating_mark), c.value,
                       "item " + printable(c.item) + (c.floating_mark ? " with" : " without") + " floating mark");
  }
}

TEST(ConvertNumericToken, ItemsGiveTheirValues) { expect_conversion_cases(); }

// Forms with a parenthesized sequence are only checked for being NaN, not against the bits of
// default_nan.
TEST(ConvertNumericToken, NanWithSequenceIsNan) {
  EXPECT_TRUE(std::isnan(convert_numeric_token("NAN(abc_1)", true)));
  EXPECT_TRUE(std::isnan(convert_numeric_token("-nan()", true)));
}

// The decimal point stays "." and a comma never is one, whatever the user's locale.
class CommaLocale : public ::testing::Test {
protected:
  void SetUp() override {
    // The returned string is copied at once, because the next setlocale call may overwrite the
    // buffer it points to.
    saved_locale_ = std::setlocale(LC_ALL, nullptr);
    // GTEST_SKIP in SetUp skips the test body, so a machine without this locale passes without
    // checking anything.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    // Confirms that the locale really uses a comma; otherwise the two tests below would prove
    // nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  // Restores the saved locale so that later tests run as before.
  void TearDown() override { std::setlocale(LC_ALL, saved_locale_.c_str()); }

private:
  std::string saved_locale_;
};

TEST_F(CommaLocale, RatesDoNotChange) { expect_rate_cases(); }

TEST_F(CommaLocale, ConversionsDoNotChange) { expect_conversion_cases(); }

// --- item rules, seen on the stored bytes and the floating mark

struct token_case {
  std::string content;
  std::string bytes;
  bool floating_mark;
};

TEST(ReadValueToken, StoresTheItemBytesAndMark) {
  // "1.5D2" is stored as "1.5E2" with the mark set, while "&1.5e" keeps its point and e but gets
  // no mark. A line end inside quotes ends the item at "1". Seventy sevens keep 67 bytes. With 66
  // sevens the point still fits and sets the mark; with 67 the point falls past the cap, is not
  // stored and leaves the mark clear. NUL, 0x80 and 0xFF are stored as they are, up to the comma.
  const std::vector<token_case> cases = {
      {"1.5D2", "1.5E2", true},
      {"1d", "1e", true},
      {"2", "2", false},
      {"&HDD", "&HDD", false},
      {"&1.5e", "&1.5e", false},
      {"1D&D.", "1E&D.", true},
      {" \t x", "x", false},
      {"\"a,b c\"", "a,b c", false},
      {"\"1\"2", "12", false},
      {"1\"2\"", "1\"2\"", false},
      {"\"\"\"5 \"", "5 ", false},
      {"\"1\n2\"", "1", false},
      {"\"1\r2\"", "1", false},
      {"\"1 2, 3", "1 2, 3", false},
      {"\x00\x80\xFF\x01\x0B,"s, "\x00\x80\xFF\x01\x0B"s, false},
      {"ab\x1A" "cd", "ab", false},
      {std::string(70, '7'), std::string(67, '7'), false},
      {"\"" + std::string(70, ' ') + "\"", std::string(67, ' '), false},
      {std::string(66, '7') + ".5", std::string(66, '7') + ".", true},
      {std::string(67, '7') + ".5", std::string(67, '7'), false},
  };
  for (const token_case& c : cases) {
    byte_source source(c.content);
    const value_token token = read_value_token(source);
    EXPECT_EQ(printable(token.bytes), printable(c.bytes)) << "content " << printable(c.content);
    EXPECT_EQ(token.floating_mark, c.floating_mark) << "content " << printable(c.content);
  }
}

// After an item, the delimiter that ended it is taken and the next item starts
// with the byte that follows; nothing of the next item may be lost.
struct two_items_case {
  std::string content;
  std::string first;
  std::string second;
};

TEST(ReadValueToken, TakesTheDelimiterAfterTheItem) {
  const std::string full_item(67, '1');
  // A carriage return is taken together with a following line feed as one delimiter, but not with
  // a following comma, so "1\r,2" gives an empty second item, as does "1,,2". Blanks before a
  // delimiter are taken along with it. When the first item reaches 67 bytes, the next digit is not
  // lost but starts the second item.
  const std::vector<two_items_case> cases = {
      {"1,2", "1", "2"},
      {"1\n2", "1", "2"},
      {"1\r\n2", "1", "2"},
      {"1\r2", "1", "2"},
      {"1\r,2", "1", ""},
      {"1,,2", "1", ""},
      {"1 2", "1", "2"},
      {"1 \t ,2", "1", "2"},
      {"1  \r\n2", "1", "2"},
      {"1 \r2", "1", "2"},
      {"1 \n2", "1", "2"},
      {"\"a\" ,b", "a", "b"},
      {full_item + "2", full_item, "2"},
      {full_item + ",2", full_item, "2"},
      {full_item + "  ,2", full_item, "2"},
      {full_item + "\r\n2", full_item, "2"},
      {full_item + "\r2", full_item, "2"},
  };
  for (const two_items_case& c : cases) {
    byte_source source(c.content);
    const value_token first = read_value_token(source);
    const value_token second = read_value_token(source);
    EXPECT_EQ(printable(first.bytes), printable(c.first)) << "content " << printable(c.content);
    EXPECT_EQ(printable(second.bytes), printable(c.second)) << "content " << printable(c.content);
  }
}

// --- byte source

TEST(ByteSource, DeliversBytesUntilTheEndMarker) {
  // The 0x1A sits at index 3, so the trailing "b" is never delivered.
  const std::string content = "a\xFF\x00\x1A" "b"s;
  byte_source source(content);
  EXPECT_EQ(source.next(), 'a');
  // next returns bytes as non-negative ints, so 0xFF comes back as 255 and stays distinct from
  // end_of_data.
  EXPECT_EQ(source.next(), 0xFF);
  // leave_unread pushes back the last byte, and the next call returns it again.
  source.leave_unread();
  EXPECT_EQ(source.next(), 0xFF);
  EXPECT_EQ(source.next(), 0x00);
  EXPECT_EQ(source.next(), byte_source::end_of_data);
  // Once the end marker is reached, leave_unread and further calls keep yielding end_of_data.
  source.leave_unread();
  EXPECT_EQ(source.next(), byte_source::end_of_data);
  EXPECT_EQ(source.next(), byte_source::end_of_data);
}

// --- real files

class RateFileOnDisk : public wavrot_test::scratch_test {};

TEST_F(RateFileOnDisk, EveryContentReadsAsInMemory) {
  const std::string path = path_of("df.txt");
  for (const rate_case& c : rate_cases()) {
    // Each content overwrites the same file in turn.
    write("df.txt", c.content);
    expect_same_double(read_rate_from(path.c_str()), c.rate, "file holding " + printable(c.content));
  }
}

TEST_F(RateFileOnDisk, ReadRateReadsDfTxtInTheWorkingDirectory) {
  write("df.txt", "0.5\n7");
  const std::filesystem::path previous = std::filesystem::current_path();
  // read_rate takes no path, so the scratch directory is made current for the call and the
  // previous one is restored right after it. Only the first item, 0.5, counts.
  std::filesystem::current_path(dir_.path());
  const double rate = wavrot::read_rate();
  std::filesystem::current_path(previous);
  expect_same_double(rate, 0.5, "df.txt holding 0.5");
}

TEST_F(RateFileOnDisk, MissingFileGivesZero) {
  expect_same_double(read_rate_from(path_of("df.txt").c_str()), 0.0, "missing file");
}

TEST_F(RateFileOnDisk, DirectoryGivesZero) {
  std::filesystem::create_directory(path_of("df.txt"));
  expect_same_double(read_rate_from(path_of("df.txt").c_str()), 0.0, "directory");
}

TEST_F(RateFileOnDisk, FifoWithoutWriterGivesZeroWithoutWaiting) {
  const std::string path = path_of("df.txt");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Reading runs on another thread so that a blocking open shows up in the five-second wait
  // instead of hanging the test.
  auto reading = std::async(std::launch::async, [&path] { return read_rate_from(path.c_str()); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Opening as a writer releases the waiting reader, so the test fails instead of hanging.
    const int writer = ::open(path.c_str(), O_WRONLY);
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "reading a FIFO waited for a writer";
  }
  // get waits for the thread, which returns once a writer has released it.
  expect_same_double(reading.get(), 0.0, "FIFO");
}

// Megabytes of blanks are read through chunk after chunk; the number straddles
// a chunk boundary.
TEST_F(RateFileOnDisk, LongRunOfLeadingBlanks) {
  std::string blanks;
  // Each pass adds two bytes, giving (2^21 + 2047) × 2 = 4,198,398 bytes of spaces and tabs before
  // the item. The comma ends the item, so the 3 is ignored.
  for (int i = 0; i < (1 << 21) + 2047; ++i) blanks += " \t";
  write("df.txt", blanks + "-2.5e1,3");
  const std::string path = path_of("df.txt");
  expect_same_double(read_rate_from(path.c_str()), -25.0, "4 MiB of blanks, then -2.5e1");
}

TEST_F(RateFileOnDisk, EndMarkerBeyondTheFirstChunk) {
  // The end marker lies past 10000 blanks, so the file reader must stop there as the in-memory
  // source does, leaving 0x1 with no point and a rate of 0.
  write("df.txt", std::string(10000, ' ') + "0x1\x1A.");
  const std::string path = path_of("df.txt");
  expect_same_double(read_rate_from(path.c_str()), 0.0, "blanks, then 0x1, 0x1A and a point");
}

TEST_F(RateFileOnDisk, FileBytesMatchTheContentAcrossChunks) {
  std::string content;
  // Bytes run A to Y, and every 26th one is 0xFF, so high bytes are checked across chunks and the
  // appended 0x1A is the first end marker.
  for (int i = 0; i < 10000; ++i) content += static_cast<char>(i % 26 == 25 ? 0xFF : 'A' + i % 26);
  write("bytes", content + "\x1A" "tail");
  const std::string path = path_of("bytes");
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  // The test closes this descriptor itself after reading.
  byte_source source(descriptor);
  std::string delivered;
  for (int byte = source.next(); byte != byte_source::end_of_data; byte = source.next()) {
    delivered += static_cast<char>(byte);
  }
  ::close(descriptor);
  // Comparing with == instead of EXPECT_EQ keeps 10000 bytes out of the failure message; only the
  // sizes are printed.
  EXPECT_TRUE(delivered == content) << "delivered " << delivered.size() << " of " << content.size() << " bytes";
}

TEST_F(RateFileOnDisk, ClosesTheFileOnEveryPath) {
  write("df.txt", "1.5");
  const std::string regular = path_of("df.txt");
  const std::string directory = path_of("dir");
  std::filesystem::create_directory(directory);
  const std::string fifo = path_of("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // A descriptor left open would take the lowest free number.
  const int before = ::open("/dev/null", O_RDONLY);
  ::close(before);
  // One call per outcome: a readable file, a directory, a FIFO with no writer and a missing path.
  for (const std::string& path : {regular, directory, fifo, path_of("missing")}) read_rate_from(path.c_str());
  const int after = ::open("/dev/null", O_RDONLY);
  ::close(after);
  // If any call had left a descriptor open, the second open would get a higher number than the
  // first.
  EXPECT_EQ(after, before);
}

} // namespace
