// Fixed regular expressions of the program's own, compiled once.
#include "base/pattern.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace base {

const RE2& fixedPattern(std::string_view pattern, patternText text) {
  RE2::Options opts;
  if (text == patternText::latin1) opts.set_encoding(RE2::Options::EncodingLatin1);
  opts.set_log_errors(false);
  auto* re = new RE2(re2::StringPiece(pattern.data(), pattern.size()), opts);  // lives for the whole program
  if (!re->ok()) {
    std::fprintf(stderr, "wizard: broken built-in pattern %.*s: %s\n", int(pattern.size()), pattern.data(),
                 re->error().c_str());
    std::abort();
  }
  return *re;
}

namespace {
// Lazy patterns are made while the program starts (namespace scope) or at a
// function's first call, on any thread: the list takes them without a lock.
std::atomic<const lazyPattern*> gLazy{nullptr};
}  // namespace

lazyPattern::lazyPattern(const char* pattern, patternText text) : pattern_(pattern), text_(text) {
  next_ = gLazy.load(std::memory_order_relaxed);
  while (!gLazy.compare_exchange_weak(next_, this, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

const RE2& lazyPattern::operator()() const {
  std::call_once(once_, [this] { re_ = &fixedPattern(pattern_, text_); });
  return *re_;
}

void compileBuiltInPatterns() {
  for (const lazyPattern* p = gLazy.load(std::memory_order_acquire); p; p = p->next_) (void)(*p)();
}

}  // namespace base
