// The fixed line shapes of the build command line's output.
#include "runner/grammar.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace runner {

const RE2& mustCompile(std::string_view pattern) {
  RE2::Options opts;
  opts.set_encoding(RE2::Options::EncodingLatin1);
  opts.set_log_errors(false);
  // Compiled patterns live for the whole program.
  auto* re = new RE2(re2::StringPiece(pattern.data(), pattern.size()), opts);
  if (!re->ok()) {
    std::fprintf(stderr, "wizard: broken built-in pattern %.*s: %s\n", int(pattern.size()), pattern.data(),
                 re->error().c_str());
    std::abort();
  }
  return *re;
}

namespace grammar {
namespace {
// Namespace-scope references: every pattern is compiled when the program
// starts, so a broken one stops it at once rather than mid-build.
const RE2& rePlan = mustCompile(R"(^plan: (.+)$)");
const RE2& reHeader = mustCompile(R"(^== \[(\d+)/(\d+)\] (.+) ==$)");
const RE2& rePercent = mustCompile(R"(^  (.+): (\d+)% \(\d+/\d+\)$)");
const RE2& reStarted = mustCompile(R"(^  (.+) \.\.\.$)");
const RE2& reFinished =
    mustCompile(R"(^  (.+?) \.\.\. (\d+:\d\d(?::\d\d)?)(?:, ([^|]*?))?(?: \| (.*))?$)");
const RE2& reFailed = mustCompile(R"(^  FAILED (.+?)  \S+$)");
const RE2& reBundle = mustCompile(R"(^bundle: (.+)$)");
const RE2& reFullLog = mustCompile(R"(^\s*full log: (.+)$)");
const RE2& reCountBrackets = mustCompile(R"(\[(\d+)/(\d+)\])");
const RE2& reCountParens = mustCompile(R"(\((\d+)/(\d+)\)$)");
}  // namespace

const RE2& plan() { return rePlan; }
const RE2& header() { return reHeader; }
const RE2& percent() { return rePercent; }
const RE2& started() { return reStarted; }
const RE2& finished() { return reFinished; }
const RE2& failed() { return reFailed; }
const RE2& bundle() { return reBundle; }
const RE2& fullLog() { return reFullLog; }
const RE2& countBrackets() { return reCountBrackets; }
const RE2& countParens() { return reCountParens; }
}  // namespace grammar

}  // namespace runner
