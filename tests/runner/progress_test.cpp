// The progress-line grammar and the progress record.
#include <gtest/gtest.h>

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

TEST(ProgressGrammarDeathTest, ABrokenBuiltInPatternStopsTheProgram) {
  EXPECT_DEATH((void)runner::mustCompile("(unclosed"), "broken built-in pattern");
}

}  // namespace
