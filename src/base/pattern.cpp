// Fixed regular expressions of the program's own, compiled once.
#include "base/pattern.h"

#include <cstdio>
#include <cstdlib>

namespace base {

const RE2& fixedPattern(const char* pattern) {
  RE2::Options opts;
  opts.set_log_errors(false);
  auto* re = new RE2(pattern, opts);  // lives for the whole program
  if (!re->ok()) {
    std::fprintf(stderr, "wizard: broken built-in pattern %s: %s\n", pattern, re->error().c_str());
    std::abort();
  }
  return *re;
}

}  // namespace base
