#pragma once
// The rules by which the rate is read from the bytes of "df.txt": what its
// first item is, and what number that item holds, independent of the locale.
// The tool reads the file by them (rate_file.hpp), the library reads bytes in
// memory by them (wavrot_rate_from_text).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace wavrot {

// An item ends at its 67th byte; the bytes after it begin the next item.
inline constexpr std::size_t max_item_length = 67;

// Ends the data of a rate file, like the physical end.
inline constexpr unsigned char end_of_file_marker = 0x1A;

// Bytes one at a time, 0 to 255, or end_of_data. The data ends at the physical
// end, at the first 0x1A byte or at a read error. The last byte read can be left
// unread, so that the next call delivers it again.
class byte_source {
 public:
  static constexpr int end_of_data = -1;

  // Over bytes in memory; they must outlive the source.
  explicit byte_source(std::string_view bytes);
  // Over an open file descriptor, read from its current position in small chunks,
  // so that a file of any length costs no more memory than one chunk.
  explicit byte_source(int file_descriptor);

  byte_source(const byte_source&) = delete;
  byte_source& operator=(const byte_source&) = delete;

  int next();
  void leave_unread();

 private:
  int next_from_data();
  bool refill();

  static constexpr std::size_t chunk_size = 4096;

  int file_descriptor_ = -1;
  std::array<unsigned char, chunk_size> chunk_{};
  const unsigned char* position_ = nullptr;
  const unsigned char* chunk_end_ = nullptr;
  bool ended_ = false;
  int last_byte_ = end_of_data;
  bool last_byte_left_unread_ = false;
};

struct value_token {
  std::string bytes;          // at most max_item_length bytes, as stored
  bool floating_mark = false; // the item was written as a floating-point number
};

// Reads one item and the delimiter that ends it.
value_token read_value_token(byte_source& source);
// Turns an item into a number; an item that holds no number gives 0.0.
double convert_numeric_token(std::string_view item, bool floating_mark);

} // namespace wavrot
