// Buildable targets, the one thing to fix first, the choice of platforms
// fitted to what can be built, and the cards' small lines.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "ready/checks.h"
#include "ready/errors.h"
#include "ready/targets.h"

namespace {

using strings = std::vector<std::string>;

// Fills in nothing but the blockers, keyed by target. A key with an empty list means the target
// was looked at and nothing blocks it; a missing key means the answer does not name it. The tests
// below rely on that difference.
runner::Doctor answer(std::map<std::string, strings> blockers) {
  runner::Doctor d;
  d.Blockers = std::move(blockers);
  return d;
}

TEST(targets, OkTargetsAreTheNamedOnesWithoutBlockers) {
  const strings cfg{"windows", "steamos", "macos"};
  // The result follows the config's order, not the map's: the map sorts macos before windows, yet
  // windows comes out first. One blocker, "x", is enough to drop steamos.
  EXPECT_EQ(ready::okTargets(cfg, answer({{"macos", {}}, {"windows", {}}, {"steamos", {"x"}}})),
            (strings{"windows", "macos"}));
  // None of the config's targets is named here, so a target without an entry does not count as
  // buildable either.
  EXPECT_EQ(ready::okTargets(cfg, answer({{"linux", {}}})), strings{}) << "a target the game lacks counts not";
}

TEST(targets, FixFirstIsTheFirstBlockerWithAFixAndThatFix) {
  const std::string brewLine = "Homebrew: brew install sdl2 nsis";
  const std::string cltLine = "xcode-select --install (Apple's tools are missing)";
  struct row {
    const char* name;
    strings targets;
    std::string host;
    std::optional<runner::Doctor> doctor;
    std::optional<base::Error> err;
    bool brew;
    std::optional<ready::fixStep> want;
  };
  // These are the actions fixFirst has to find in the blocker texts. In brewLine the command
  // follows the colon; in cltLine it stands before the bracket, which must not become part of it.
  const runner::Action clt{"clt", "xcode-select --install"};
  const runner::Action brew{"brew", "brew install sdl2 nsis"};
  const runner::Action apt{"sudo", "sudo apt install nsis"};
  const row rows[] = {
      {"no answer", {"windows"}, "windows", std::nullopt, std::nullopt, false, std::nullopt},
      {"an error's own fix, before the answer's",
       {"windows"},
       "windows",
       answer({{"windows", {cltLine}}}),
       ready::NeedError::make("Install git first.", apt),
       false,
       ready::fixStep{"Install git first.", apt}},
      {"an error without a fix and no answer", {"windows"}, "windows", std::nullopt,
       ready::NeedError::make("No git."), false, std::nullopt},
      {"this computer's target first, whatever the config's order",
       {"macos", "windows"},
       "windows",
       answer({{"macos", {brewLine}}, {"windows", {cltLine}}}),
       std::nullopt,
       true,
       ready::fixStep{ready::plainBlocker(cltLine, true), clt}},
      {"on another host its own target comes first",
       {"windows", "macos"},
       "macos",
       answer({{"macos", {brewLine}}, {"windows", {cltLine}}}),
       std::nullopt,
       false,
       ready::fixStep{ready::plainBlocker(brewLine, false), brew}},
      {"a blocker without a fix is passed over: the words and the button name one fix",
       {"windows", "steamos"},
       "windows",
       answer({{"windows", {"needs a bigger disk", "makensis: sudo apt install nsis"}}, {"steamos", {cltLine}}}),
       std::nullopt,
       false,
       ready::fixStep{ready::plainBlocker("makensis: sudo apt install nsis", false), apt}},
      {"blockers without fixes", {"windows", "macos"}, "windows",
       answer({{"windows", {}}, {"macos", {"needs a macOS host"}}}), std::nullopt, false, std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::optional<ready::fixStep> got = ready::fixFirst(r.targets, r.host, r.doctor, r.err, r.brew);
    ASSERT_EQ(got.has_value(), r.want.has_value());
    // Both sides are empty here, since the assertion above has already matched them, so there is
    // nothing to dereference.
    if (!got) continue;
    // Where a blocker gives the text, the table expects it through plainBlocker with the same brew
    // flag. The test thus pins which blocker is chosen, not how it is worded.
    EXPECT_EQ(got->text, r.want->text);
    EXPECT_EQ(got->action, r.want->action);
  }
}

TEST(targets, KeepTargetsFitsTheChoiceToWhatCanBeBuilt) {
  struct row {
    const char* name;
    const char* path;
    std::string target;
    strings chosen;
    strings ok;
    std::string wantTarget;
    strings wantChosen;
  };
  // The path decides how much may change. Fresh: {windows, steamos} against {steamos, macos}
  // leaves {steamos}, and the primary moves from windows to steamos. Update: only the primary may
  // move, and the chosen list stays as it was even where it names a target that cannot be built.
  const row rows[] = {
      {"fresh: the buildable ones stay", "fresh", "windows", {"windows", "steamos"}, {"steamos", "macos"}, "steamos",
       {"steamos"}},
      {"fresh: none left, the first buildable", "fresh", "windows", {"windows"}, {"steamos", "macos"}, "steamos",
       {"steamos"}},
      {"fresh: nothing buildable changes nothing", "fresh", "windows", {"windows", "macos"}, {}, "windows",
       {"windows", "macos"}},
      {"fresh: the primary alone when none chosen", "fresh", "macos", {}, {"windows", "macos"}, "macos", {"macos"}},
      {"update: the primary moves to the first buildable", "update", "windows", {"windows", "macos"},
       {"steamos", "macos"}, "steamos", {"windows", "macos"}},
      {"update: a buildable primary stays", "update", "macos", {"windows"}, {"steamos", "macos"}, "macos",
       {"windows"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    model::State s = readytest::fresh();
    s.Path = r.path;
    s.Target = r.target;
    s.Targets = r.chosen;
    // keepTargets changes the state in place. The fields are set directly above, so each row
    // starts from exactly the choice it lists.
    ready::keepTargets(s, r.ok);
    EXPECT_EQ(s.Target, r.wantTarget);
    EXPECT_EQ(s.Targets, r.wantChosen);
  }
}

TEST(targets, CardLinesFollowThisComputer) {
  struct row {
    const char* target;
    const char* host;
    const char* want;
  };
  // A target equal to the host is matched first: macos on macos reads "This computer", and the
  // line about needing a Mac is left for other hosts.
  const row rows[] = {
      {"windows", "windows", "This computer"},
      {"macos", "windows", "A Mac app is built on a Mac"},
      {"steamos", "windows", "Copy it over after the build"},
      {"steamos", "steamos", "This computer"},
      {"windows", "steamos", "Copy it over after the build"},
      {"macos", "macos", "This computer"},
  };
  for (const row& r : rows) EXPECT_EQ(ready::cardSub(r.target, r.host), r.want) << r.target << " on " << r.host;
  // Only the host moves to the front; windows and steamos keep their order behind it.
  EXPECT_EQ(ready::hostFirst({"windows", "steamos", "macos"}, "macos"), (strings{"macos", "windows", "steamos"}));
}

}  // namespace
