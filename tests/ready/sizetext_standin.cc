// A stand-in for the byte-count formatter while its own file is not in this
// tree yet, so that the page-logic tests link; CMake leaves it out once
// src/ready/size.cpp exists.
#include <fmt/format.h>

#include "ready/size.h"

namespace ready {

std::string sizeText(int64_t bytes) {
  if (bytes >= 1000000000) return fmt::format("{:.1f} GB", double(bytes) / 1e9);
  int64_t mb = (bytes + 500000) / 1000000;
  return fmt::format("{} MB", mb <= 0 ? 1 : mb);
}

}  // namespace ready
