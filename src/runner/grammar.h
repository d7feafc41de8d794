// The fixed line shapes of the build command line's output, compiled once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "base/pattern.h"

namespace runner {

/// A fixed pattern, compiled once; a pattern that does not compile is
/// broken built-in data and stops the program. Patterns run in Latin-1 mode,
/// so output lines holding invalid UTF-8 still match byte for byte (every
/// pattern here is plain ASCII, so the two modes agree on valid text).
///
///   static const RE2& re = mustCompile(R"(^plan: (.+)$)");
[[nodiscard]] const RE2& mustCompile(std::string_view pattern);

/// The same for a constant at namespace scope: compiled at its first use,
/// or ahead of it as the program starts (base::compileBuiltInPatterns).
///
///   const linePattern rePlan{R"(^plan: (.+)$)"};
struct linePattern : base::lazyPattern {
  explicit linePattern(const char* pattern) : base::lazyPattern(pattern, base::patternText::latin1) {}
};

/// The progress-line grammar. Each pattern matches one whole line without
/// its line ending.
namespace grammar {
const RE2& plan();       ///< "plan: " and the list of stages
const RE2& header();     ///< "== [2/5] build =="
const RE2& percent();    ///< "  compile: 50% (10/20)"
const RE2& started();    ///< "  compile ..."
const RE2& finished();   ///< "  compile ... 1:02, note | tool [3/4]"
const RE2& failed();     ///< "  FAILED compile  0:07"
const RE2& bundle();     ///< "bundle: PATH"
const RE2& fullLog();    ///< "full log: PATH"
const RE2& countBrackets();  ///< "[3/4]" anywhere
const RE2& countParens();    ///< "(10/20)" at the end

/// The line shapes, as bits of `mayBe`'s answer.
enum shape : unsigned {
  planShape = 1u << 0,
  headerShape = 1u << 1,
  percentShape = 1u << 2,
  startedShape = 1u << 3,
  finishedShape = 1u << 4,
  failedShape = 1u << 5,
  bundleShape = 1u << 6,
  fullLogShape = 1u << 7,
};

/// The shapes a line could have, from a look at its first and last bytes:
/// a shape missing from the answer cannot match the line, one that is in
/// it still has to be matched with its pattern. Most build output is no
/// shape at all, and then no pattern runs.
///
///   if (grammar::mayBe(line) & grammar::headerShape && RE2::PartialMatch(in, grammar::header(), ...))
[[nodiscard]] unsigned mayBe(std::string_view line);

/// A line read against the grammar in the progress record's order (plan,
/// header, finished, percentage, failed, started, bundle, full log): the
/// first shape whose pattern matches and its groups, as the pattern numbers
/// them. A percentage line also carries the count of its parentheses as
/// groups 3 and 4 (what `countParens` finds in it).
///
///   auto m = grammar::match(line);
///   if (m.shape == grammar::headerShape) stage = m.group(3);
struct lineMatch {
  unsigned shape = 0;  ///< one shape bit, 0 for none
  std::string_view groups[5];
  [[nodiscard]] std::string_view group(int i) const { return groups[i]; }
};
/// The progress record and the checklist are fed the same line one after
/// the other; the answer for the last line read on this thread is kept, so
/// the second one costs a comparison, not the patterns again.
[[nodiscard]] lineMatch match(std::string_view line);

/// The refusal code of a build step's output: from the first line (without
/// its trailing carriage returns) that ends in ": refused: " and a code of
/// lower-case letters and "_"; empty when no line does.
///
///   refusedCode({"x", "package: refused: disk\r"}) == "disk"
[[nodiscard]] std::string refusedCode(const std::vector<std::string>& lines);
}  // namespace grammar

}  // namespace runner
