// The fixed line shapes of the build command line's output, compiled once.
#pragma once

#include <string>
#include <string_view>

#include <re2/re2.h>

namespace runner {

/// A fixed pattern compiled at start-up; a pattern that does not compile is
/// broken built-in data and stops the program. Patterns run in Latin-1 mode,
/// so output lines holding invalid UTF-8 still match byte for byte (every
/// pattern here is plain ASCII, so the two modes agree on valid text).
///
///   static const RE2& re = mustCompile(R"(^plan: (.+)$)");
[[nodiscard]] const RE2& mustCompile(std::string_view pattern);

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
}  // namespace grammar

}  // namespace runner
