/*
 * Finds the scan code that belongs to a character. A table of 128 entries is filled from the
 * keyboard rows on the first lookup and kept for later ones; a character without a key, and any
 * from 80h up, gets scan code 0.
 */
#include "platform/keys/pc_keys.h"

#include <array>

namespace zembench {

namespace {

// Scan codes of the main block of the US keyboard, by the character each
// key types unshifted and shifted.
struct KeyRow {
  std::uint8_t scan;
  char plain, shifted;
};
constexpr KeyRow kMainBlock[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};
constexpr std::uint8_t kTabScan = 0x0F;
constexpr std::uint8_t kCtrlBackspace = 0x7F;  // Ctrl+Backspace types DEL

std::array<std::uint8_t, 128> make_table() {
  // The braces set every entry to 0, the answer for characters that nothing below fills in.
  std::array<std::uint8_t, 128> table{};
  for (const KeyRow& row : kMainBlock) {
    table[static_cast<std::uint8_t>(row.plain)] = row.scan;
    table[static_cast<std::uint8_t>(row.shifted)] = row.scan;
  }
  // Ctrl with a letter types its control code 1 to 26.
  for (int c = 'a'; c <= 'z'; ++c) table[c - 'a' + 1] = table[c];
  table[8] = scan::kBackspace;
  table[9] = kTabScan;
  table[13] = scan::kEnter;
  table[27] = scan::kEsc;
  table[kCtrlBackspace] = scan::kBackspace;
  return table;
}

}  // namespace

std::uint8_t scan_code_for_character(std::uint8_t ascii) {
  static const std::array<std::uint8_t, 128> table = make_table();
  // The bound keeps code page 437 letters out of the array: 94h is 148, past the last index 127.
  return ascii < table.size() ? table[ascii] : 0;
}

Key character_key(std::uint8_t ascii) { return Key{ascii, scan_code_for_character(ascii)}; }

}  // namespace zembench
