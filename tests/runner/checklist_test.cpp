// The checklist of parts: its transitions, unit by unit and through a whole
// fake build run for real.
#include <gtest/gtest.h>

#include <mutex>

#include "fixture.h"
#include "runner/checklist.h"
#include "runner/progress.h"

namespace {

using namespace runner;
using std::chrono::seconds;

const Time t0 = Time{} + std::chrono::hours(1000);

// "name:state" of every part, for compact expectations.
std::string shape(const Checklist& c) {
  std::string s;
  for (const auto& p : c.Parts) {
    if (!s.empty()) s += " ";
    s += p->Name + ":" + std::to_string(int(p->State));
  }
  return s;
}

Checklist importAndPackage() {
  return NewGroupedChecklist({{"import", "/games/v.iso"}, {"package", "windows", "--plain"}}, {"", "windows"});
}

TEST(Checklist, MadeFromCommands) {
  auto c = NewGroupedChecklist({{"import", "/g.iso"}, {"enhance", "hud", "--jobs", "4"}, {"package", "windows"}},
                               {"", ""});
  EXPECT_EQ(shape(c), "import:0 enhance hud:0 plan:0");
  EXPECT_EQ(c.cur, -1);
  EXPECT_EQ(c.Parts[2]->Group, "");  // beyond the groups: none
  EXPECT_EQ(c.Parts[1]->Pct, -1);
  EXPECT_EQ(importAndPackage().Parts[1]->Group, "windows");
}

TEST(Checklist, LinesBeforeTheFirstCommandAreDropped) {
  auto c = importAndPackage();
  EXPECT_FALSE(c.Feed("plan: a, b", t0));
  EXPECT_EQ(c.Parts[0]->Seq, 0);
}

TEST(Checklist, PlanReplacesPlaceholderThenStagesMove) {
  auto c = importAndPackage();
  c.StartCommand(0, t0);
  c.Feed("$ ./glidex import /games/v.iso", t0);
  c.EndCommand({}, false, t0 + seconds(5));
  c.StartCommand(1, t0 + seconds(5));
  c.Feed("$ ./glidex package windows --plain", t0 + seconds(5));
  c.Feed("qln package windows", t0 + seconds(5));
  EXPECT_TRUE(c.Feed("plan: setup, generate, build", t0 + seconds(6)));
  EXPECT_EQ(shape(c), "import:2 setup:1 generate:0 build:0");
  const Part& setup = *c.Parts[1];
  EXPECT_EQ(setup.Start, t0 + seconds(5));
  EXPECT_EQ(setup.Lines, (std::vector<std::string>{"$ ./glidex package windows --plain", "qln package windows",
                                                   "plan: setup, generate, build"}));
  EXPECT_EQ(setup.Seq, 3);
  EXPECT_EQ(setup.Group, "windows");
  EXPECT_EQ(c.cur, 1);

  EXPECT_FALSE(c.Feed("== [1/3] setup ==", t0 + seconds(6)));  // already running: nothing
  EXPECT_FALSE(c.Feed("== [3/3] build ==", t0 + seconds(9)));  // planned: no insert
  EXPECT_EQ(shape(c), "import:2 setup:2 generate:4 build:1");
  EXPECT_EQ(c.Parts[1]->End, t0 + seconds(9));
  EXPECT_EQ(c.Parts[3]->Lines.front(), "== [3/3] build ==");

  // A stage that was not planned is inserted after the current part.
  EXPECT_TRUE(c.Feed("== [4/4] sign ==", t0 + seconds(10)));
  EXPECT_EQ(shape(c), "import:2 setup:2 generate:4 build:2 sign:1");
  // A stage whose part is done already gets a new part of the same name.
  EXPECT_TRUE(c.Feed("== [3/4] build ==", t0 + seconds(11)));
  EXPECT_EQ(shape(c), "import:2 setup:2 generate:4 build:2 sign:2 build:1");
}

TEST(Checklist, PlaceholderWithoutPlanIsRenamedByItsFirstHeader) {
  auto c = NewGroupedChecklist({{"package", "steamos"}}, {});
  c.StartCommand(0, t0);
  EXPECT_TRUE(c.Feed("== [1/2] setup ==", t0));
  EXPECT_EQ(shape(c), "setup:1");
  // A plan line outside the placeholder is an ordinary line.
  EXPECT_FALSE(c.Feed("plan: x, y", t0));
  EXPECT_EQ(shape(c), "setup:1");
}

TEST(Checklist, StepsPercentagesAndCounts) {
  auto c = NewGroupedChecklist({{"package", "windows"}}, {});
  c.StartCommand(0, t0);
  c.Feed("== [1/1] build ==", t0);
  const Part& p = *c.Parts[0];
  struct Step {
    std::string line, step, count;
    int pct;
  };
  const std::vector<Step> steps = {
      {"  compile ...", "compile", "", -1},
      {"  compile: 25% (100/400)", "compile", "100/400", 25},
      {"  compile ... 0:07 | ninja [3/4]", "compile", "100/400", 25},  // a percentage wins over the count
      {"  link ...", "link", "", -1},
      {"  link ... 0:02 | lld [1/1]", "link", "1/1", -1},
      {"  FAILED link  0:02", "link", "1/1", -1},
      {"ordinary output", "link", "1/1", -1},
      // Lines that almost have a shape.
      {"  compile: 50% (10/20) ", "link", "1/1", -1},
      {"  compile: 50%(10/20)", "link", "1/1", -1},
      {"== [1/1] build", "link", "1/1", -1},
      {"  FAILED link ...", "FAILED link", "", -1},
      {"  a (1/2): 5% (3/4)", "a (1/2)", "3/4", 5},
      {"  b ... 0:01 | no count", "a (1/2)", "3/4", 5},
      {"  full log: /x ...", "full log: /x", "", -1},
      {"  c ... 0:01 | cc [2/9] [5/9]", "full log: /x", "2/9", -1},
      {"bundle: /out/x.exe", "full log: /x", "2/9", -1},
  };
  for (const auto& s : steps) {
    EXPECT_FALSE(c.Feed(s.line, t0));
    EXPECT_EQ(p.Step, s.step) << s.line;
    EXPECT_EQ(p.Count, s.count) << s.line;
    EXPECT_EQ(p.Pct, s.pct) << s.line;
  }
}

TEST(Checklist, EndsOfACommand) {
  auto planned = [] {
    auto c = NewGroupedChecklist({{"package", "windows"}, {"package", "steamos"}}, {"windows", "steamos"});
    c.StartCommand(0, t0);
    c.Feed("plan: setup, build, package", t0);
    return c;
  };
  auto ok = planned();
  ok.EndCommand({}, false, t0 + seconds(3));
  EXPECT_EQ(shape(ok), "setup:2 build:4 package:4 plan:0");
  EXPECT_EQ(ok.Parts[0]->End, t0 + seconds(3));

  auto failed = planned();
  failed.EndCommand(base::fail("exit status 1"), false, t0);
  EXPECT_EQ(shape(failed), "setup:3 build:0 package:0 plan:0");

  auto stopped = planned();
  stopped.EndCommand(base::fail("canceled"), true, t0);
  EXPECT_EQ(shape(stopped), "setup:5 build:0 package:0 plan:0");

  auto between = planned();
  between.EndCommand({}, false, t0);
  between.Stop(t0);  // nothing runs: nothing changes
  EXPECT_EQ(shape(between), "setup:2 build:4 package:4 plan:0");

  auto fresh = planned();
  fresh.Stop(t0 + seconds(1));
  EXPECT_EQ(fresh.Parts[0]->State, PartStopped);

  Checklist none = NewGroupedChecklist({{"import"}}, {});
  none.EndCommand({}, false, t0);
  none.Stop(t0);
  EXPECT_EQ(shape(none), "import:0");
}

TEST(Checklist, LogKeepsTheLast2000AndSnapshotTheLast500) {
  auto c = NewGroupedChecklist({{"import"}}, {});
  c.StartCommand(0, t0);
  for (int i = 1; i <= 2001; ++i) c.Feed("line " + std::to_string(i), t0);
  const Part& p = *c.Parts[0];
  EXPECT_EQ(p.Lines.size(), 2000u);
  EXPECT_EQ(p.Lines.front(), "line 2");
  EXPECT_EQ(p.Seq, 2001);
  auto snap = c.Snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].Lines.size(), 500u);
  EXPECT_EQ(snap[0].Lines.front(), "line 1502");
  EXPECT_EQ(snap[0].Seq, 2001);
  // A snapshot is a copy: later lines do not reach it.
  c.Feed("later", t0);
  EXPECT_EQ(snap[0].Lines.back(), "line 2001");
}

TEST(Checklist, RecentLinesKeepTheirOrderAcrossTheWrap) {
  RecentLines l(3);
  EXPECT_TRUE(l.empty());
  std::vector<std::string> all;
  for (int i = 1; i <= 8; ++i) {
    // A long line now and then: its slot is reused by short ones later.
    std::string line = i == 2 ? std::string(100000, 'x') : "line " + std::to_string(i);
    l.push_back(line);
    all.push_back(line);
    std::vector<std::string> want(all.end() - long(std::min<size_t>(all.size(), 3)), all.end());
    ASSERT_EQ(l, want) << "after " << i;
    EXPECT_EQ(std::vector<std::string>(l), want);
    EXPECT_EQ(l.back(), line);
    EXPECT_EQ(l.end() - l.begin(), long(want.size()));
  }
  EXPECT_EQ(l.last(2), (std::vector<std::string>{"line 7", "line 8"}));
  EXPECT_EQ(l.last(9), l);
  EXPECT_EQ(*std::find(l.begin(), l.end(), "line 7"), "line 7");
  l.clear();
  l.push_back("again");
  EXPECT_EQ(l, std::vector<std::string>{"again"});
}

TEST(Checklist, Took) {
  Part p;
  EXPECT_EQ(p.Took(t0), Clock::duration::zero());
  p.Start = t0;
  EXPECT_EQ(p.Took(t0 + seconds(4)), seconds(4));
  EXPECT_EQ(p.Took(t0 + seconds(9)), seconds(9));
  p.End = t0 + seconds(5);
  EXPECT_EQ(p.Took(t0 + seconds(60)), seconds(5));
}

TEST(Checklist, FractionNeverGoesDown) {
  auto c = NewGroupedChecklist({{"import"}, {"package", "windows"}}, {});
  EXPECT_EQ(c.Fraction(), 0);
  c.StartCommand(0, t0);
  c.EndCommand({}, false, t0);
  EXPECT_DOUBLE_EQ(c.Fraction(), 0.5);
  c.StartCommand(1, t0);
  c.Feed("plan: a, b, c, d, e, f", t0);  // 1 of 7 parts done: the quotient drops
  EXPECT_DOUBLE_EQ(c.Fraction(), 0.5);
  c.Feed("  step: 300% (3/1)", t0);
  for (auto s : {"b", "c", "d", "e", "f"}) c.Feed(std::string("== [1/6] ") + s + " ==", t0);
  c.EndCommand({}, false, t0);
  EXPECT_DOUBLE_EQ(c.Fraction(), 1.0);
}

// A whole fake build, run for real: import, then the Windows package step,
// each line fed to the checklist and the progress record as the build does.
TEST(Checklist, ThroughAWholeFakeBuild) {
  auto r = runnertest::fakeRunner("ok");
  std::vector<std::vector<std::string>> cmds = {{"import", "/games/v.iso"}, {"package", "windows", "--plain"}};
  auto c = NewGroupedChecklist(cmds, {});
  std::mutex mu;
  Progress prog;
  std::vector<std::string> shapes;  // after each change of shape
  for (size_t i = 0; i < cmds.size(); ++i) {
    {
      std::lock_guard lock(mu);
      c.StartCommand(int(i), Clock::now());
      c.Feed("$ " + Display(r.Slug, cmds[i]), Clock::now());
    }
    auto p = r.Start(base::Scope(), {"CI=1"},
                     [&](std::string_view line) {
                       std::lock_guard lock(mu);
                       prog.Feed(line);
                       if (c.Feed(line, Clock::now())) shapes.push_back(shape(c));
                     },
                     cmds[i]);
    ASSERT_TRUE(p) << p.error().message();
    auto st = p->Wait();
    ASSERT_TRUE(st) << st.error().message();
    std::lock_guard lock(mu);
    c.EndCommand(st, false, Clock::now());
  }
  EXPECT_EQ(shapes, (std::vector<std::string>{"import:2 setup:1 generate:0 build:0 package:0"}));
  EXPECT_EQ(shape(c), "import:2 setup:2 generate:2 build:2 package:2");
  EXPECT_DOUBLE_EQ(c.Fraction(), 1.0);
  const Part& build = *c.Parts[3];
  EXPECT_EQ(build.Step, "compile");
  EXPECT_EQ(build.Count, "400/400");
  // The redrawn counter and the merged standard error are lines of their own.
  EXPECT_NE(std::find(build.Lines.begin(), build.Lines.end(), "  compile: 50% (200/400)"), build.Lines.end());
  EXPECT_NE(std::find(build.Lines.begin(), build.Lines.end(), "warning: 3 warnings were hidden"), build.Lines.end());
  EXPECT_EQ(c.Parts[1]->Lines.front(), "$ ./glidex package windows --plain");
  EXPECT_EQ(prog.Bundle, "/out/glidex-2026.11.3-windows-setup.exe");
  EXPECT_EQ(prog.Log, "/build/logs/package-windows.log");
  EXPECT_EQ(prog.Stage, "package");
  EXPECT_DOUBLE_EQ(prog.Fraction(), 1.0);
}

TEST(Checklist, AFailedFakeBuildStopsAtItsStage) {
  auto r = runnertest::fakeRunner("fail");
  std::vector<std::string> args = {"package", "windows", "--plain"};
  auto c = NewGroupedChecklist({args}, {});
  Progress prog;
  c.StartCommand(0, Clock::now());
  auto p = r.Start(base::Scope(), {}, [&](std::string_view l) {
    prog.Feed(l);
    c.Feed(l, Clock::now());
  }, args);
  ASSERT_TRUE(p);
  auto st = p->Wait();
  ASSERT_FALSE(st);
  ASSERT_NE(base::as<base::ExitStatus>(st.error()), nullptr);
  EXPECT_EQ(base::as<base::ExitStatus>(st.error())->code, 1);
  c.EndCommand(st, false, Clock::now());
  EXPECT_EQ(shape(c), "setup:2 generate:2 build:3 package:0");
  EXPECT_EQ(prog.Failed, "compile");
  EXPECT_EQ(prog.Log, "/build/logs/package-windows.log");
  EXPECT_EQ(prog.Bundle, "");
  EXPECT_EQ(c.Parts[2]->Lines.back(), "ninja: build stopped: subcommand failed.");
}

// A refusal ends the step's output with its code, in the part it ran in.
TEST(Checklist, ARefusedFakeBuild) {
  auto r = runnertest::fakeRunner("nodisk");
  std::vector<std::string> args = {"package", "windows", "--plain"};
  auto c = NewGroupedChecklist({args}, {});
  c.StartCommand(0, Clock::now());
  auto p = r.Start(base::Scope(), {}, [&](std::string_view l) { c.Feed(l, Clock::now()); }, args);
  ASSERT_TRUE(p);
  auto st = p->Wait();
  EXPECT_FALSE(st);
  c.EndCommand(st, false, Clock::now());
  EXPECT_EQ(shape(c), "setup:3 build:0 package:0");
  EXPECT_EQ(c.Parts[0]->Lines.back(), "package: refused: disk");
  EXPECT_EQ(c.Parts[0]->Step, "checking space");
}

}  // namespace
