// Fixed regular expressions of the program's own, compiled once.
#pragma once

#include <mutex>
#include <string_view>

#include <re2/re2.h>

namespace base {

/// How a built-in pattern reads its text: as UTF-8, or byte for byte
/// (Latin-1), so lines holding invalid UTF-8 still match.
enum class patternText { utf8, latin1 };

/// A built-in pattern, compiled once and kept for the whole program; a
/// pattern that does not compile is a fault of the program, so it stops it
/// with a message naming the pattern.
///
///   static const RE2& digits = base::fixedPattern(R"(\d+)");
[[nodiscard]] const RE2& fixedPattern(std::string_view pattern, patternText text = patternText::utf8);

/// A built-in pattern compiled at its first use, or before it by
/// compileBuiltInPatterns(), whichever comes first: a constant at namespace
/// scope made so costs the program's start nothing, and a broken one still
/// stops the program (see fixedPattern). Only for objects that live as long
/// as the program (namespace scope, or a function's static).
///
///   const base::lazyPattern reWord{R"(^[a-z]+$)"};
///   RE2::FullMatch(text, reWord);
class lazyPattern {
 public:
  explicit lazyPattern(const char* pattern, patternText text = patternText::utf8);
  lazyPattern(const lazyPattern&) = delete;
  lazyPattern& operator=(const lazyPattern&) = delete;

  const RE2& operator()() const;
  operator const RE2&() const { return (*this)(); }

 private:
  friend void compileBuiltInPatterns();
  const char* pattern_;
  patternText text_;
  mutable std::once_flag once_;
  mutable const RE2* re_ = nullptr;
  const lazyPattern* next_ = nullptr;  // every lazy pattern made so far, newest first
};

/// Compiles every lazy pattern made so far that is not compiled yet. The
/// program runs it on a thread of its own as it starts, so a broken
/// built-in pattern stops it at once rather than in the middle of a build.
void compileBuiltInPatterns();

}  // namespace base
