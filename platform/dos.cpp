/*
 * Decodes the name and size of a found entry from the raw bytes of the disk transfer area.
 */
#include "platform/dos.h"

#include <cstring>

namespace zembench {

std::string DiskTransferArea::found_name() const {
  const auto* name = reinterpret_cast<const char*>(bytes.data() + kNameOffset);
  // The length is capped at the field's 13 bytes, so a name without a terminating zero does not
  // run on.
  return std::string(name, strnlen(name, kNameBytes));
}

std::uint32_t DiskTransferArea::found_size() const {
  std::uint32_t size = 0;
  // The low byte is stored first, so the loop starts at the high one: 34 12 00 00 gives 1234h.
  for (int i = 3; i >= 0; --i)
    size = (size << 8) | bytes[kSizeOffset + static_cast<std::size_t>(i)];
  return size;
}

}  // namespace zembench
