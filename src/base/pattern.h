// Fixed regular expressions of the program's own, compiled once.
#pragma once

#include <re2/re2.h>

namespace base {

/// A built-in pattern, compiled once and kept for the whole program; a
/// pattern that does not compile is a fault of the program, so it stops it
/// with a message naming the pattern.
///
///   static const RE2& digits = base::fixedPattern(R"(\d+)");
[[nodiscard]] const RE2& fixedPattern(const char* pattern);

}  // namespace base
