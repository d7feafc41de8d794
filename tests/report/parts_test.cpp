// The words of a build's parts: status lines, the overall line, the keys
// that tell parts apart and the placeholder's open log carried to its stage.
#include <gtest/gtest.h>

#include "report/parts.h"

namespace {

using namespace std::chrono_literals;
using runner::Part;

const runner::Time t0 = runner::Time(std::chrono::seconds(1'700'000'000));

Part part(runner::PartState s, std::string step = "", int pct = -1, std::string count = "") {
  Part p;
  p.Name = "build";
  p.State = s;
  p.Step = std::move(step);
  p.Pct = pct;
  p.Count = std::move(count);
  if (s != runner::PartWaiting && s != runner::PartSkipped) p.Start = t0;
  if (s == runner::PartDone || s == runner::PartFailed || s == runner::PartStopped) p.End = t0 + 7s;
  return p;
}

TEST(PartStatus, Table) {
  const runner::Time now = t0 + 62s;
  struct Case {
    std::string name;
    Part p;
    bool ended;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"running with a count", part(runner::PartRunning, "link", -1, "3/10"), false, "link · [3/10] · 1:02"},
      {"a percentage wins over the count", part(runner::PartRunning, "link", 45, "3/10"), false, "link · 45% · 1:02"},
      {"0% is shown", part(runner::PartRunning, "link", 0), false, "link · 0% · 1:02"},
      {"no step text", part(runner::PartRunning), false, "1:02"},
      {"done stands at its end", part(runner::PartDone), false, "done · 0:07"},
      {"failed", part(runner::PartFailed), true, "failed · 0:07"},
      {"stopped", part(runner::PartStopped), true, "stopped · 0:07"},
      {"skipped", part(runner::PartSkipped), false, "not needed"},
      {"waiting while building", part(runner::PartWaiting), false, "waiting"},
      {"waiting once ended", part(runner::PartWaiting), true, "not run"},
  };
  for (const auto& c : cases) EXPECT_EQ(report::partStatus(c.ended, now, c.p), c.want) << c.name;
}

TEST(OverallText, Table) {
  using S = runner::PartState;
  auto parts = [](std::initializer_list<S> states) {
    std::vector<Part> out;
    for (S s : states) out.push_back(part(s));
    return out;
  };
  struct Case {
    std::string name;
    std::vector<Part> parts;
    std::chrono::nanoseconds elapsed;
    double fraction;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"at the start only the time", parts({S::PartWaiting, S::PartWaiting}), 0s, 0, "0:00 in all"},
      {"no running part: the last that ended",
       parts({S::PartDone, S::PartDone, S::PartFailed, S::PartWaiting}), 75s, 0.5, "Part 3 of 4 · 50% · 1:15 in all"},
      {"the running part", parts({S::PartDone, S::PartRunning, S::PartWaiting, S::PartWaiting}), 5s, 0.25,
       "Part 2 of 4 · 25% · 0:05 in all"},
      {"skipped parts do not count", parts({S::PartStopped, S::PartSkipped}), 3s, 0, "Part 1 of 2 · 0:03 in all"},
      {"cut, not rounded", parts({S::PartRunning}), 0s, 0.999, "Part 1 of 1 · 99% · 0:00 in all"},
      {"a whole percent stays whole", parts({S::PartRunning}), 0s, 0.29, "Part 1 of 1 · 29% · 0:00 in all"},
      {"no parts", {}, 3600s, 0, "1:00:00 in all"},
  };
  for (const auto& c : cases) EXPECT_EQ(report::overallText(c.parts, c.elapsed, c.fraction), c.want) << c.name;
}

TEST(PartKeys, EveryPartOfOneBuildHasItsOwn) {
  auto p = [](std::string name, std::string group, int cmd) {
    Part x;
    x.Name = std::move(name);
    x.Group = std::move(group);
    x.cmd = cmd;
    return x;
  };
  // A shared step "import" and a stage "import" of the one package step,
  // and a stage list that names one stage twice.
  std::vector<Part> parts = {p("import", "", 0), p("import", "", 1), p("build", "", 1), p("build", "", 1)};
  std::vector<std::string> keys = report::partKeys(parts);
  EXPECT_EQ(keys, (std::vector<std::string>{"0:/import", "1:/import", "1:/build", "1.1:/build"}));
  EXPECT_EQ(report::partKeys(parts), keys) << "the same parts give the same keys";
  EXPECT_TRUE(report::isPlanKey("1:windows/plan"));
  EXPECT_FALSE(report::isPlanKey("1:windows/planning"));
}

TEST(CarryPlan, Table) {
  using Keys = std::vector<std::string>;
  using Open = std::map<std::string, bool>;
  struct Case {
    std::string name;
    Open open;
    Keys before, after;
    Open want;
  };
  const Keys before = {"0:/import", "1:windows/plan", "2:steamos/plan"};
  const Keys after = {"0:/import", "1:windows/setup", "1:windows/build", "2:steamos/plan"};
  const std::vector<Case> cases = {
      {"an open placeholder opens its stage", {{"1:windows/plan", true}}, before, after, {{"1:windows/setup", true}}},
      {"a closed one is only forgotten", {{"1:windows/plan", false}}, before, after, {}},
      {"other keys stay", {{"0:/import", true}, {"1:windows/plan", true}}, before, after,
       {{"0:/import", true}, {"1:windows/setup", true}}},
      {"still a placeholder there: nothing", {{"2:steamos/plan", true}}, {"0:/import", "2:steamos/plan"},
       {"0:/import", "2:steamos/plan"}, {{"2:steamos/plan", true}}},
      {"fewer keys than its place: nothing", {{"1:windows/plan", true}}, before, {"0:/import"},
       {{"1:windows/plan", true}}},
      {"no placeholder", {{"0:/import", true}}, {"0:/import"}, {"0:/import", "1:/x"}, {{"0:/import", true}}},
  };
  for (auto c : cases) {
    report::carryPlan(c.open, c.before, c.after);
    EXPECT_EQ(c.open, c.want) << c.name;
  }
}

}  // namespace
