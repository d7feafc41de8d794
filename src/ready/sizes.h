// Sizes for the player, in decimal units.
#pragma once

#include <cstdint>
#include <string>

namespace ready {

/// A byte count for the player: "%.1f GB" of count / 10^9 from 10^9 bytes
/// up, else "%d MB" rounded to the nearest MB and never below 1.
///   sizeText(999'999'999) == "1000 MB";  sizeText(1'234'567'890) == "1.2 GB";  sizeText(0) == "1 MB"
[[nodiscard]] std::string sizeText(int64_t bytes);

}  // namespace ready
