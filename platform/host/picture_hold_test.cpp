/*
 * Checks how the variable's text becomes a hold time, with accepted and refused values in one
 * table.
 */
#include "platform/host/picture_hold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace zembench {
namespace {

TEST(PictureHold, FromTheEnvironmentInMilliseconds) {
  // Both ends of the range are accepted: 0 gives no hold and 10000 gives 10 s, while 10001 falls
  // back to the default.
  const std::pair<const char*, std::int64_t> cases[] = {
      {nullptr, kPictureHold_ns}, {"", kPictureHold_ns},     {"0", 0},
      {"250", 250'000'000},       {"10000", 10'000'000'000}, {"10001", kPictureHold_ns},
      {"-5", kPictureHold_ns},    {"1.5", kPictureHold_ns},  {"x", kPictureHold_ns},
  };
  for (const auto& [value, hold_ns] : cases) {
    EXPECT_EQ(picture_hold_ns(value), hold_ns) << (value != nullptr ? value : "(unset)");
  }
}

}  // namespace
}  // namespace zembench
