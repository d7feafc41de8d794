// The byte counts the player reads: decimal megabytes and gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace ready {

/// A byte count for the player: "%.1f GB" from 10^9 bytes up, else whole
/// MB rounded to the nearest and never below 1 ("1 MB" for 0).
[[nodiscard]] std::string sizeText(int64_t bytes);

}  // namespace ready
