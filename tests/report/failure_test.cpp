// The failure record, its excerpt, the step name and the clock format.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/process.h"
#include "base/scope.h"
#include "report/failure.h"

namespace {

using namespace std::chrono_literals;
using report::buildFailure;
using report::failureExcerpt;
using Lines = std::vector<std::string>;

// The numbers start at from, so numbered("l", 39, 61) gives l61 to l99, which are the last 39
// lines of numbered("l", 100).
Lines numbered(const std::string& prefix, int n, int from = 0) {
  Lines out;
  for (int i = from; i < from + n; ++i) out.push_back(fmt::format("{}{}", prefix, i));
  return out;
}

Lines cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::string tb = "Traceback (most recent call last):";

TEST(FailureExcerpt, Table) {
  const std::string line200(200, 'x');
  // 250 two-byte characters: counted as code points, not bytes.
  std::string wide;
  for (int i = 0; i < 250; ++i) wide += "\u00e9";
  // 199 characters and the ellipsis make 200 code points, so the mark counts toward the limit and
  // a shortened line is as long as the longest whole one.
  std::string wide199;
  for (int i = 0; i < 199; ++i) wide199 += "\u00e9";

  struct Case {
    std::string name;
    Lines in;
    Lines want;
  };
  // A traceback header wins over error lines, and the last header wins over earlier ones. With 100
  // lines after it, the header and l61 to l99 make the 40 lines kept. Without a header, the result
  // is the error lines not already among the last 12 non-blank lines, then those 12. For 30 error
  // lines the last 12 are e18 to e29, so e0 to e17 come first and nothing is listed twice.
  // Trailing blanks and "\r" are dropped; leading blanks stay.
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"blank lines only", {"", "  ", "\t"}, {}},
      {"two tracebacks: the second one",
       {"a", tb, "  File x", "ValueError: one", "b", tb, "  File y", "KeyError: two"},
       {tb, "  File y", "KeyError: two"}},
      {"traceback header with leading blanks", {"a", "   " + tb + "  ", "  File z", "OSError: z"},
       {"   " + tb, "  File z", "OSError: z"}},
      {"more text after the header's colon is no header",
       {"first", tb + " see below", "tail"}, {"first", tb + " see below", "tail"}},
      {"traceback followed by 100 lines: header and the last 39",
       cat({{"before"}, {tb}, numbered("l", 100)}), cat({{tb}, numbered("l", 39, 61)})},
      {"traceback of exactly 40 lines kept whole", cat({{tb}, numbered("l", 39)}), cat({{tb}, numbered("l", 39)})},
      {"30 error lines then blanks: first 20 not among the last 12, then those 12",
       cat({numbered("error: e", 30), {"", "", "", "", ""}}),
       cat({numbered("error: e", 18), numbered("error: e", 12, 18)})},
      {"an error line printed three times is listed once",
       cat({{"cc: error: boom", "x", "cc: error: boom", "  cc: error: boom  "}, numbered("n", 12)}),
       cat({{"cc: error: boom"}, numbered("n", 12)})},
      {"an error line among the last lines is not listed twice",
       {"a", "main.c:3:1: error: bad", "b"}, {"a", "main.c:3:1: error: bad", "b"}},
      {"fewer than 12 lines, blanks skipped", {"one", "", "two\r", "three \t"}, {"one", "two", "three"}},
      {"200 code points stay whole", {line200}, {line200}},
      {"250 code points become 199 and an ellipsis", {wide}, {wide199 + "\u2026"}},
  };
  for (const Case& c : cases) EXPECT_EQ(failureExcerpt(c.in), c.want) << c.name;
}

TEST(FailureExcerpt, StopsTakingErrorLinesAtTwenty) {
  // Error lines past the twentieth are never taken, even when new.
  Lines in = cat({numbered("error: a", 25), numbered("ok ", 12)});
  Lines got = failureExcerpt(in);
  // 20 error lines and the 12 "ok" lines make 32. Errors a20 to a24 are in neither group and drop
  // out. The assertion stops the test here if the list is shorter, because the next checks index
  // into it.
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got[19], "error: a19");
  EXPECT_EQ(got[20], "ok 0");
}

TEST(ErrorLine, Table) {
  // "error:" counts at the start of a line or after a blank, so "noerror:" fails, and "2 errors:"
  // fails because the colon must follow "error" directly. "FAILED:" counts only when nothing but
  // blanks stands before it. Case matters for "ERROR:".
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ld: fatal error: cannot find -lfoo", true},
      {"src/main.c:12:5: error: expected ';'", true},
      {"error: at the start", true},
      {"\terror: after a tab", true},
      {"FAILED: obj/main.o", true},
      {"   FAILED: indented", true},
      {"ERROR: in capitals", false},
      {"2 errors: plural", false},
      {"noerror: glued to a word", false},
      {"it FAILED: not at the start", false},
  };
  // PartialMatch looks for the pattern at any position, so the rules about what may stand before
  // the words have to be in the expression itself.
  for (const auto& [line, want] : cases)
    EXPECT_EQ(RE2::PartialMatch(line, report::errorLineRE()), want) << line;
}

TEST(Cut, CodePoints) {
  EXPECT_EQ(report::cut("abc", 3), "abc");
  // The limit includes the ellipsis: four letters cut to 3 leave two letters and the mark.
  EXPECT_EQ(report::cut("abcd", 3), "ab\u2026");
  EXPECT_EQ(report::cut("\u00e9\u00e9\u00e9\u00e9", 3), "\u00e9\u00e9\u2026");
  // Each of these characters is one code point but four bytes in UTF-8, so the text of eight bytes
  // still fits a limit of 2 and stays whole.
  EXPECT_EQ(report::cut("\U0001F600\U0001F600", 2), "\U0001F600\U0001F600");
}

TEST(FmtClock, Table) {
  // Part seconds are dropped, not rounded: 59900ms shows 0:59. The hour appears from 3600s on, and
  // the minutes then take two digits: 7509s is 2 hours, 5 minutes and 9 seconds, shown as 2:05:09.
  // A negative time shows as 0:00.
  const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases = {
      {0s, "0:00"},          {7s, "0:07"},          {59900ms, "0:59"},   {750s, "12:30"},
      {3599s, "59:59"},      {3600s, "1:00:00"},    {7509s, "2:05:09"},  {-5s, "0:00"},
      {36000s, "10:00:00"},
  };
  // A failing case prints its duration in nanoseconds, so 7s appears as 7000000000.
  for (const auto& [d, want] : cases) EXPECT_EQ(report::fmtClock(d), want) << d.count();
}

TEST(FailedStep, Table) {
  struct Case {
    std::string failed, stage, label, step, wantLabel;
  };
  // A name in Failed replaces both the step and the label. Otherwise the step is stage and label
  // joined by ": ", except that a label already reading "build: link" does not get the stage a
  // second time. With both empty the step falls back to "Getting ready", but the label stays
  // empty.
  const std::vector<Case> cases = {
      {"compile", "build", "link", "compile", "compile"},
      {"", "build", "link", "build: link", "link"},
      {"", "build", "build: link", "build: link", "build: link"},
      {"", "", "link", "link", "link"},
      {"", "build", "", "build", ""},
      {"", "", "", "Getting ready", ""},
  };
  for (const Case& c : cases) {
    runner::Progress p;
    p.Failed = c.failed;
    p.Stage = c.stage;
    p.Label = c.label;
    EXPECT_EQ(report::failedStep(p), c.step) << c.stage << "/" << c.label;
    EXPECT_EQ(report::failedLabel(p), c.wantLabel) << c.stage << "/" << c.label;
  }
}

TEST(BuildFailure, IsAnErrorThatSeesThroughToItsCause) {
  runner::Progress p;
  p.Stage = "build";
  p.Label = "link";
  p.Log = "/b/logs/full.log";
  // The exit status travels as a typed value beside the text, so callers can read the code 2
  // without parsing "exit status 2".
  base::Error cause = base::Error::typed(base::ExitStatus{2, 0}, "exit status 2");
  buildFailure f = report::failure(p, "./qln package windows", cause, {"$ ./qln package windows", "x"});
  EXPECT_EQ(f.Step, "build: link");
  EXPECT_EQ(f.Label, "link");
  EXPECT_EQ(f.Stage, "build");
  EXPECT_EQ(f.Log, "/b/logs/full.log");
  EXPECT_EQ(f.Tail.size(), 2u);

  base::Error e = base::wrap("build", f.asError());
  // Each layer puts its own prefix before the cause: wrap adds "build", and the record adds its
  // command.
  EXPECT_EQ(e.message(), "build: ./qln package windows: exit status 2");
  // The cause has to be reachable through both layers, the wrap and the record, by comparison as
  // well as by type.
  EXPECT_TRUE(base::is(e, cause));
  ASSERT_NE(base::as<base::ExitStatus>(e), nullptr);
  EXPECT_EQ(base::as<base::ExitStatus>(e)->code, 2);
  ASSERT_NE(report::failureIn(e), nullptr);
  EXPECT_EQ(report::failureIn(e)->Cmd, "./qln package windows");

  f.Cmd.clear();
  EXPECT_EQ(f.Error(), "exit status 2");
  // A record with neither command nor cause still turns into an error, with an empty message.
  EXPECT_EQ(buildFailure{}.asError().message(), "");
}

TEST(LastFailure, Cases) {
  runner::Progress p;
  p.Stage = "generate";
  p.Label = "assets";
  const std::optional<runner::Progress> prog = p;
  const Lines tail = {"$ ./qln fetch", "boom"};
  const base::Error plain("uv: not found");
  // The record names another step than the progress does, so the checks below can tell which of
  // the two a result came from.
  buildFailure rec;
  rec.Step = "build: link";
  rec.Err = base::Error("exit status 1");

  EXPECT_FALSE(report::lastFailure(true, plain, prog, tail)) << "while building";
  EXPECT_FALSE(report::lastFailure(false, std::nullopt, prog, tail)) << "no error";
  // A cancelled build leaves no failure, even when the cancellation is wrapped in another error.
  EXPECT_FALSE(report::lastFailure(false, base::wrap("step", base::errCanceled), prog, tail)) << "cancelled";

  auto kept = report::lastFailure(false, base::wrap("run", rec.asError()), prog, tail);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Step, "build: link");
  // A record found inside the error is returned as it was kept. Its empty tail is not filled from
  // the tail passed in.
  EXPECT_TRUE(kept->Tail.empty());

  // This error holds no record, so one is made: step, stage and label come from the progress, and
  // the lines from the tail argument.
  auto made = report::lastFailure(false, plain, prog, tail);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Step, "generate: assets");
  EXPECT_EQ(made->Stage, "generate");
  EXPECT_EQ(made->Label, "assets");
  EXPECT_EQ(made->Tail, tail);
  ASSERT_TRUE(made->Err);
  EXPECT_TRUE(made->Err->same(plain));

  // Without progress there is no stage to name, so the step takes the same fallback as failedStep
  // gives for an empty Progress.
  auto bare = report::lastFailure(false, plain, std::nullopt, tail);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->Step, "Getting ready");
  EXPECT_EQ(bare->Stage, "");
}

}  // namespace
