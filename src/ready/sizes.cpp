// Sizes for the player.
#include "ready/sizes.h"

#include <fmt/format.h>

namespace ready {

std::string sizeText(int64_t bytes) {
  if (bytes >= 1'000'000'000) return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1e9);
  // Adding half a megabyte makes the integer division round: 1'499'999 gives 1 and 1'500'000 gives
  // 2.
  int64_t mb = (bytes + 500'000) / 1'000'000;
  return fmt::format("{} MB", mb <= 0 ? 1 : mb);
}

}  // namespace ready
