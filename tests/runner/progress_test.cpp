// The progress-line grammar and the progress record.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runner/grammar.h"
#include "runner/progress.h"

namespace {

using runner::Progress;

// One line fed to a record that already saw a header and a step start.
struct LineCase {
  std::string line;
  bool recognised;
  std::string field;  // which field to look at
  std::string want;
};

std::string fieldOf(const Progress& p, const std::string& f) {
  if (f == "Stage") return p.Stage;
  if (f == "Label") return p.Label;
  if (f == "Pct") return std::to_string(p.Pct);
  if (f == "StepElapsed") return p.StepElapsed;
  if (f == "Tool") return p.Tool;
  if (f == "Bundle") return p.Bundle;
  if (f == "Failed") return p.Failed;
  if (f == "Log") return p.Log;
  if (f == "Total") return std::to_string(p.Total);
  if (f == "Index") return std::to_string(p.Index);
  return "?";
}

TEST(ProgressGrammar, LineTable) {
  const std::vector<LineCase> cases = {
      {"plan: setup, generate (2 of 3, cached), build", true, "Total", "3"},
      {"== [2/5] build ==", true, "Stage", "build"},
      {"== [2/5] build ==", true, "Pct", "-1"},
      {"==[2/5] build ==", false, "Stage", "setup"},
      {"  compile: 50% (10/20)", true, "Pct", "50"},
      {"  compile: 50% (10/20)", true, "Label", "compile"},
      {"  compile: 50%", false, "Pct", "-1"},
      {"  link ...", true, "Label", "link"},
      {"  link ...", true, "Pct", "-1"},
      // A finished step keeps the label its start set.
      {"  other ... 0:07", true, "Label", "toolchain"},
      {"  toolchain ... 0:07", true, "StepElapsed", "0:07"},
      {"  toolchain ... 1:02:03, 400 files | ninja [400/400]", true, "StepElapsed", "1:02:03"},
      {"  toolchain ... 1:02:03, 400 files | ninja [400/400]", true, "Tool", "ninja [400/400]"},
      {"  toolchain ... 0:07, cached", true, "Tool", ""},
      {"  toolchain ... 7s", false, "StepElapsed", ""},
      // A failure line is not a started step, even though both end oddly.
      {"  FAILED compile  0:09", true, "Failed", "compile"},
      {"  FAILED compile  0:09", true, "Label", "toolchain"},
      {"bundle:  /out/a b.exe  ", true, "Bundle", "/out/a b.exe"},
      {"full log: /build/log.txt", true, "Log", "/build/log.txt"},
      {"    full log: /build/log.txt ", true, "Log", "/build/log.txt"},
      {"compiling foo.c", false, "Label", "toolchain"},
      {" compile ...", false, "Label", "toolchain"},
      {"", false, "Label", "toolchain"},
      // Invalid UTF-8 in the label still matches, byte for byte.
      {"  caf\xe9 \xff: 40% (2/5)", true, "Label", "caf\xe9 \xff"},
      {"bundle: /out/\xff\xfe.exe", true, "Bundle", "/out/\xff\xfe.exe"},
      // Lines that almost have a shape: one byte off at the start or the end.
      {"plan:setup, build", false, "Total", "3"},
      {" plan: setup, build", false, "Total", "3"},
      {"plan: ", false, "Total", "3"},
      {"== [2/5] build", false, "Stage", "setup"},
      {"== [2/5] build == ", false, "Stage", "setup"},
      {"== [x/5] build ==", false, "Stage", "setup"},
      {"== [2/5]  ==", false, "Stage", "setup"},
      {"== [2/5] a ==", true, "Stage", "a"},
      {"  compile: 50% (10/20) ", false, "Pct", "-1"},
      {"  compile: 50% (10/20)x", false, "Pct", "-1"},
      {"  compile:50% (10/20)", false, "Pct", "-1"},
      {"  compile: 50%(10/20)", false, "Pct", "-1"},
      {"  compile: % (10/20)", false, "Pct", "-1"},
      {"  compile: 50% (10/)", false, "Pct", "-1"},
      {"\tcompile: 50% (10/20)", false, "Pct", "-1"},
      {"   compile: 50% (10/20)", true, "Label", " compile"},
      {"  a (1/2): 5% (3/4)", true, "Label", "a (1/2)"},
      {"  compile: 7% (1/2): 50% (10/20)", true, "Pct", "50"},
      {"  compile ....", false, "Label", "toolchain"},
      {"  compile .. .", false, "Label", "toolchain"},
      {"  compile ... ", false, "Label", "toolchain"},
      {"  compile ... done", false, "Label", "toolchain"},
      {"  compile ... 1:2", false, "StepElapsed", ""},
      {"  compile ... 0:07x", false, "StepElapsed", ""},
      {"  compile ...0:07", false, "StepElapsed", ""},
      {"  compile ... 12:34:56", true, "StepElapsed", "12:34:56"},
      {"  compile ... 0:07 | ", true, "Tool", ""},
      {"  a ... b ... 0:07", true, "StepElapsed", "0:07"},
      {"  compile ... 0:07 ...", true, "Label", "compile ... 0:07"},
      {"  FAILED compile 0:09", false, "Failed", ""},
      {"  FAILED compile  0:09 ", false, "Failed", ""},
      {"  FAILED compile ...", true, "Label", "FAILED compile"},
      {"  FAILED compile ...", true, "Failed", ""},
      {"  FAILED  0:09", false, "Failed", ""},
      {"bundle:/out/x.exe", false, "Bundle", ""},
      {"bundle: ", false, "Bundle", ""},
      {"bundle:  ", true, "Bundle", ""},
      {" bundle: /out/x.exe", false, "Bundle", ""},
      {"Bundle: /out/x.exe", false, "Bundle", ""},
      {"full log:/x", false, "Log", ""},
      {"\t full log: /x", true, "Log", "/x"},
      {"\vfull log: /x", false, "Log", ""},
      {"xfull log: /x", false, "Log", ""},
      {" full log: /x ...", true, "Log", "/x ..."},
      {"  full log: /x ...", true, "Label", "full log: /x"},
  };
  for (const auto& c : cases) {
    Progress p;
    p.Feed("== [1/3] setup ==");
    p.Feed("  toolchain ...");
    EXPECT_EQ(p.Feed(c.line), c.recognised) << c.line;
    EXPECT_EQ(fieldOf(p, c.field), c.want) << c.line;
  }
}

// A header clears the step fields; a finished step then fills the empty
// label, while a later percentage line replaces it.
TEST(ProgressGrammar, HeaderClearsAndFinishedFillsTheLabel) {
  Progress p;
  p.Feed("== [1/2] setup ==");
  p.Feed("  toolchain ...");
  p.Feed("  toolchain ... 0:07 | cc [1/1]");
  EXPECT_EQ(p.Tool, "cc [1/1]");
  EXPECT_TRUE(p.Feed("== [2/2] build =="));
  EXPECT_EQ(p.Label, "");
  EXPECT_EQ(p.StepElapsed, "");
  EXPECT_EQ(p.Tool, "");
  EXPECT_EQ(p.Pct, -1);
  EXPECT_TRUE(p.Feed("  compile ... 0:03"));
  EXPECT_EQ(p.Label, "compile");
  EXPECT_EQ(p.StepElapsed, "0:03");
  EXPECT_EQ(p.Pct, -1);  // a finished step leaves the percentage alone
  EXPECT_TRUE(p.Feed("  link: 40% (2/5)"));
  EXPECT_EQ(p.Label, "link");
  EXPECT_EQ(p.Pct, 40);
}

TEST(ProgressGrammar, PlanSteps) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"setup, generate (2 of 3, cached), build", {"setup", "generate", "build"}},
      {"a,,b , c (x)", {"a", "b", "c"}},
      {" (only a note)", {"(only a note)"}},
      {"a, (x), b", {"a", "(x)", "b"}},
      // A stray ")" sends the depth below 0: later commas do not split and
      // the rest of the list is one piece.
      {"a), b, c", {"a), b, c"}},
      {"x, a), b", {"x", "a), b"}},
      {"setup (cached, x", {"setup"}},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(runner::planSteps(in), want) << in;
}

TEST(ProgressFraction, NeverDownAndWithinRange) {
  Progress p;
  EXPECT_EQ(p.Fraction(), 0);
  p.Feed("  compile: 50% (1/2)");  // no header yet
  EXPECT_EQ(p.Fraction(), 0);
  p.Feed("== [2/5] build ==");
  p.Feed("  compile: 50% (10/20)");
  EXPECT_DOUBLE_EQ(p.Fraction(), 0.3);
  p.Feed("== [1/5] setup ==");  // a command with its own numbering
  EXPECT_EQ(p.Index, 1);
  EXPECT_DOUBLE_EQ(p.Fraction(), 0.3);
  p.Feed("bundle: /out/x.exe");
  EXPECT_DOUBLE_EQ(p.Fraction(), 1.0);

  Progress over;
  over.Feed("== [5/5] package ==");
  over.Feed("  zip: 250% (5/2)");
  EXPECT_DOUBLE_EQ(over.Fraction(), 1.0);
  Progress past;
  past.Feed("== [9/4] extra ==");
  EXPECT_DOUBLE_EQ(past.Fraction(), 1.0);

  Progress bundleFirst;
  bundleFirst.Feed("bundle: /out/x.exe");
  EXPECT_EQ(bundleFirst.Fraction(), 0);
}

TEST(ProgressFraction, PlanLineSetsTotalOnly) {
  Progress p;
  p.Feed("plan: a, b, c, d");
  EXPECT_EQ(p.Steps, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(p.Total, 4);
  EXPECT_EQ(p.Fraction(), 0);  // no stage yet
}

}  // namespace

namespace {

// The reading of a line as the patterns alone give it: each in turn, the
// first that matches, with its groups.
runner::grammar::lineMatch byPatterns(std::string_view line) {
  using namespace runner::grammar;
  const std::pair<unsigned, const RE2*> order[] = {
      {planShape, &plan()},        {headerShape, &header()},   {finishedShape, &finished()},
      {percentShape, &percent()},  {failedShape, &failed()},   {startedShape, &started()},
      {bundleShape, &bundle()},    {fullLogShape, &fullLog()},
  };
  re2::StringPiece in(line.data(), line.size());
  for (auto [shape, re] : order) {
    re2::StringPiece g[5];
    int n = re->NumberOfCapturingGroups();
    if (!re->Match(in, 0, in.size(), RE2::UNANCHORED, g, n + 1)) continue;
    lineMatch m;
    m.shape = shape;
    for (int i = 1; i <= n; ++i) m.groups[i] = std::string_view(g[i].data(), g[i].size());
    if (shape == percentShape) {
      re2::StringPiece a, b;
      EXPECT_TRUE(RE2::PartialMatch(in, countParens(), &a, &b)) << line;
      m.groups[3] = std::string_view(a.data(), a.size());
      m.groups[4] = std::string_view(b.data(), b.size());
    }
    return m;
  }
  return {};
}

// The quick reading (a look at the first and last bytes before any pattern,
// and the answer kept for the next reader of the same line) gives what the
// patterns give, on every shape and on lines one edit away from one.
TEST(ProgressGrammar, QuickReadingAgreesWithThePatterns) {
  const std::vector<std::string> seeds = {
      "plan: setup, generate (2 of 3, cached), build",
      "== [2/5] build ==",
      "  compile: 50% (10/20)",
      "  compile ...",
      "  toolchain ... 1:02:03, 400 files | ninja [400/400]",
      "  FAILED compile  0:09",
      "bundle: /out/a b.exe",
      "  full log: /build/log.txt",
      "\tfull log: x",
      "  a ... 0:01 ...",
  };
  std::vector<std::string> lines = seeds;
  const std::string bytes = " .:%()/|,=[]-0 9aP\t\v\r";
  for (const auto& s : seeds) {
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size()) lines.push_back(s.substr(0, i) + s.substr(i + 1));  // one byte less
      for (char c : bytes) {
        lines.push_back(s.substr(0, i) + c + s.substr(i));  // one byte more
        if (i < s.size()) lines.push_back(s.substr(0, i) + c + s.substr(i + 1));  // one byte other
      }
    }
  }
  int shaped = 0;
  for (const auto& l : lines) {
    auto want = byPatterns(l);
    // Twice: fresh, then as the kept answer; and once more after another line.
    for (int round = 0; round < 3; ++round) {
      if (round == 2) (void)runner::grammar::match("  other ...");
      auto got = runner::grammar::match(l);
      ASSERT_EQ(got.shape, want.shape) << l;
      for (int i = 1; i < 5; ++i) EXPECT_EQ(got.group(i), want.group(i)) << l << " group " << i;
    }
    if (want.shape) {
      ++shaped;
      EXPECT_NE(runner::grammar::mayBe(l) & want.shape, 0u) << l;
    }
  }
  EXPECT_GT(shaped, 100) << "the edits keep many lines in shape";
}

TEST(ProgressGrammar, RefusedCode) {
  using V = std::vector<std::string>;
  struct {
    V lines;
    const char* want;
  } cases[] = {
      {{}, ""},
      {{"package: refused: game_files"}, "game_files"},
      {{"package: refused: game_files\r"}, "game_files"},
      {{"package: refused: game_files\r\r"}, "game_files"},
      {{"package: refused: Disk"}, ""},
      {{"package: refused: "}, ""},
      {{"package: refused: disk now"}, ""},
      {{"refused: disk"}, ""},
      {{"a: refused: x: refused: base_tweaks"}, "base_tweaks"},
      {{"building", "package: refused: disk", "package: refused: share"}, "disk"},
      {{"x: refused: Disk", "y: refused: disk"}, "disk"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(runner::grammar::refusedCode(c.lines), c.want) << (c.lines.empty() ? "" : c.lines[0]);
}

TEST(ProgressGrammarDeathTest, ABrokenBuiltInPatternStopsTheProgram) {
  EXPECT_DEATH((void)runner::mustCompile("(unclosed"), "broken built-in pattern");
  // A lazy one at its first use, and when the start compiles them ahead.
  EXPECT_DEATH(
      {
        static const runner::linePattern broken{"(unclosed"};
        (void)RE2::FullMatch("x", broken);
      },
      "broken built-in pattern \\(unclosed");
  EXPECT_DEATH(
      {
        static const runner::linePattern broken{"[unclosed"};
        base::compileBuiltInPatterns();
      },
      "broken built-in pattern \\[unclosed");
}

TEST(ProgressGrammar, ALazyPatternIsCompiledOnceWhicheverThreadComesFirst) {
  static const runner::linePattern digits{R"(^\d+ \xff$)"};
  std::vector<const RE2*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &digits(); });
  base::compileBuiltInPatterns();
  for (auto& t : threads) t.join();
  for (const RE2* re : seen) EXPECT_EQ(re, &digits());
  // Byte for byte, as the output's lines are read.
  EXPECT_TRUE(RE2::FullMatch(std::string("42 \xff"), digits));
}

}  // namespace
