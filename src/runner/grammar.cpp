// The fixed line shapes of the build command line's output.
#include "runner/grammar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "model/qln.h"

namespace runner {

using model::qln::kBundleLine;
using model::qln::kFullLogLine;

const RE2& mustCompile(std::string_view pattern) { return base::fixedPattern(pattern, base::patternText::latin1); }

namespace grammar {
namespace {
// Compiled at their first use, or ahead of it as the program starts (see
// base::compileBuiltInPatterns), so a broken one stops it at once rather
// than mid-build.
const linePattern rePlan{R"(^plan: (.+)$)"};
const linePattern reHeader{R"(^== \[(\d+)/(\d+)\] (.+) ==$)"};
const linePattern rePercent{R"(^  (.+): (\d+)% \(\d+/\d+\)$)"};
const linePattern reStarted{R"(^  (.+) \.\.\.$)"};
const linePattern reFinished{R"(^  (.+?) \.\.\. (\d+:\d\d(?::\d\d)?)(?:, ([^|]*?))?(?: \| (.*))?$)"};
const linePattern reFailed{R"(^  FAILED (.+?)  \S+$)"};
// The two closing lines begin with the prefixes the command line's contract
// names; their patterns are made from those (and so before them here).
const std::string bundlePattern = "^" + RE2::QuoteMeta(kBundleLine) + "(.+)$";
const std::string fullLogPattern = "^\\s*" + RE2::QuoteMeta(kFullLogLine) + "(.+)$";
const linePattern reBundle{bundlePattern.c_str()};
const linePattern reFullLog{fullLogPattern.c_str()};
const linePattern reCountBrackets{R"(\[(\d+)/(\d+)\])"};
const linePattern reCountParens{R"(\((\d+)/(\d+)\)$)"};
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

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The full-log prefix after the leading white space. "\s" of the pattern is one of
// "\t\n\f\r "; "\v" is let through too, so that this stays a wider test
// than the pattern.
bool fullLogAfterBlanks(std::string_view l) {
  std::size_t i = 0;
  while (i < l.size() && (l[i] == ' ' || (l[i] >= '\t' && l[i] <= '\r'))) ++i;
  return l.substr(i).starts_with(kFullLogLine);
}

// "% (" right before the line's last "(", which the final "(\d+/\d+)" of
// a percentage line holds, a digit before the "%", and ")" at the end.
bool percentTail(std::string_view l) {
  if (l.back() != ')') return false;
  std::size_t p = l.rfind('(');
  return p != std::string_view::npos && p >= 5 && l[p - 1] == ' ' && l[p - 2] == '%' && digit(l[p - 3]);
}

// " ... " followed by a digit somewhere after the label.
bool finishedMark(std::string_view l) {
  for (std::size_t p = l.find("... ", 3); p != std::string_view::npos; p = l.find("... ", p + 1))
    if (l[p - 1] == ' ' && p + 4 < l.size() && digit(l[p + 4])) return true;
  return false;
}

}  // namespace

unsigned mayBe(std::string_view l) {
  // Each test below is a necessary condition of its pattern (fixed text the
  // pattern demands at the start or the end); the patterns decide.
  if (l.size() < 7) return 0;  // the shortest shape, "  x ...", has 7 bytes
  switch (l[0]) {
    case 'p':
      return l.starts_with("plan: ") ? unsigned(planShape) : 0u;
    case '=':
      return l.starts_with("== [") && l.ends_with(" ==") ? unsigned(headerShape) : 0u;
    case kBundleLine[0]:
      return l.starts_with(kBundleLine) ? unsigned(bundleShape) : 0u;
    case kFullLogLine[0]:
      return fullLogAfterBlanks(l) ? unsigned(fullLogShape) : 0u;
    case ' ': {
      unsigned m = fullLogAfterBlanks(l) ? unsigned(fullLogShape) : 0u;
      if (l[1] != ' ') return m;
      if (percentTail(l)) m |= percentShape;
      if (l.ends_with(" ...")) m |= startedShape;
      if (finishedMark(l)) m |= finishedShape;
      if (l.starts_with("  FAILED ")) m |= failedShape;
      return m;
    }
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return fullLogAfterBlanks(l) ? unsigned(fullLogShape) : 0u;
    default:
      return 0;
  }
}

namespace {

// The percentage pattern with its count captured too: the same lines match
// and groups 1 and 2 are the same; groups 3 and 4 are the numbers of the
// line's final "(n/m)", the one place where countParens can match in it.
const linePattern rePercentCount{R"(^  (.+): (\d+)% \((\d+)/(\d+)\)$)"};

std::string_view view(const re2::StringPiece& s) { return {s.data(), s.size()}; }

lineMatch matchFresh(std::string_view line, unsigned m) {
  lineMatch r;
  re2::StringPiece in(line.data(), line.size()), g[4];
  auto found = [&](unsigned shape, int n) {
    r.shape = shape;
    for (int i = 0; i < n; ++i) r.groups[i + 1] = view(g[i]);
    return r;
  };
  if (m & planShape && RE2::PartialMatch(in, rePlan, &g[0])) return found(planShape, 1);
  if (m & headerShape && RE2::PartialMatch(in, reHeader, &g[0], &g[1], &g[2])) return found(headerShape, 3);
  if (m & finishedShape && RE2::PartialMatch(in, reFinished, &g[0], &g[1], &g[2], &g[3]))
    return found(finishedShape, 4);
  if (m & percentShape && RE2::PartialMatch(in, rePercentCount, &g[0], &g[1], &g[2], &g[3]))
    return found(percentShape, 4);
  if (m & failedShape && RE2::PartialMatch(in, reFailed, &g[0])) return found(failedShape, 1);
  if (m & startedShape && RE2::PartialMatch(in, reStarted, &g[0])) return found(startedShape, 1);
  if (m & bundleShape && RE2::PartialMatch(in, reBundle, &g[0])) return found(bundleShape, 1);
  if (m & fullLogShape && RE2::PartialMatch(in, reFullLog, &g[0])) return found(fullLogShape, 1);
  return r;
}

// The last line that passed the cheap test, its shape and where its groups
// lie in it.
struct lastMatch {
  bool valid = false;
  std::string line;
  unsigned shape = 0;
  std::size_t at[5] = {}, len[5] = {};
};

}  // namespace

lineMatch match(std::string_view line) {
  // Most lines have no shape; for them the cheap test is the whole answer.
  const unsigned m = mayBe(line);
  if (m == 0) return {};
  thread_local lastMatch last;
  lineMatch r;
  if (last.valid && line == last.line) {
    r.shape = last.shape;
    for (int i = 1; i < 5; ++i) r.groups[i] = line.substr(last.at[i], last.len[i]);
    return r;
  }
  r = matchFresh(line, m);
  last.valid = true;
  last.line.assign(line);
  last.shape = r.shape;
  for (int i = 1; i < 5; ++i) {
    // A group that took no part is empty, wherever it is said to lie.
    last.at[i] = r.groups[i].data() ? std::size_t(r.groups[i].data() - line.data()) : 0;
    last.len[i] = r.groups[i].size();
  }
  return r;
}
std::string refusedCode(const std::vector<std::string>& lines) {
  constexpr std::string_view mark = model::qln::kRefused;
  for (std::string_view line : lines) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the last mark can be followed by nothing but the code: an earlier
    // one has this mark's colon and blank after it.
    auto at = line.rfind(mark);
    if (at == std::string_view::npos) continue;
    std::string_view code = line.substr(at + mark.size());
    if (!code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
      return std::string(code);
  }
  return {};
}

}  // namespace grammar

}  // namespace runner
