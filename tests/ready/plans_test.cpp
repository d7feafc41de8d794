// The plan lines, the disk sums per volume, the verdict line and the small
// version and bundle tests.
#include <gtest/gtest.h>

#include "ready/plans.h"

namespace {

using ready::planLine;
using ready::planList;
using runner::Plan;

// Checks how build plans become the text on the page: disk needs are summed per volume, compared
// with the free space, and turned into lines together with sizes and the verdict on the game's
// files. Plans are matched to targets by position, and an empty entry is a request that failed.
// Small builders make plans holding just the part under test, and a callback decides which paths
// share a volume, so no real disk is consulted. Sizes are decimal, with 1 GB as 1,000,000,000
// bytes.
constexpr int64_t GB = 1000000000;

// The version is cut at its first dash, so "1.4.0-12-gabc" gives "1.4.0", but a text that starts
// with a dash is kept whole, as cutting it would leave nothing.
TEST(Plans, VersionAndBundleNames) {
  struct {
    const char* in;
    const char* want;
  } versions[] = {
      {"2.0-rc1", "2.0"}, {"1.4.0-12-gabc", "1.4.0"}, {"1.4.0", "1.4.0"}, {"-dev", "-dev"}, {"-1.0-rc", "-1.0-rc"},
      {"", ""},
  };
  for (const auto& c : versions) EXPECT_EQ(ready::verText(c.in), c.want) << c.in;

  using R = hostinfo::PathRules;
  // Only the file name counts, and the rules say which separator ends the folders. A folder called
  // x-patch-from-y therefore doesn't make its contents a patch.
  struct {
    const char* path;
    R rules;
    bool want;
  } bundles[] = {
      {"/out/glidex-windows-1.1-patch-from-1.0.exe", R::posix, true},
      {"/out/x-patch-from-y/glidex-windows-1.1.exe", R::posix, false},
      {"C:\\out\\x-patch-from-y\\glidex.exe", R::windows, false},
      {"C:\\out\\glidex-patch-from-1.0.exe", R::windows, true},
      {"glidex-1.1.tar", R::posix, false},
  };
  for (const auto& c : bundles) EXPECT_EQ(ready::isPatch(c.path, c.rules), c.want) << c.path;

  EXPECT_EQ(ready::sized(0), "");
  EXPECT_EQ(ready::sized(-5), "");
  // The leading space belongs to the result, so a caller can append it directly; an unknown size
  // then adds nothing, not even a gap.
  EXPECT_EQ(ready::sized(1234567890), " (1.2 GB)");
}

// A plan whose one disk entry lies at `path` with the given stages.
Plan diskPlan(const std::string& path, std::map<std::string, int64_t> stages, int64_t need,
              std::optional<int64_t> free = std::nullopt) {
  Plan p;
  p.Disk.push_back({.Path = path, .Free = free, .Need = need, .Stages = std::move(stages)});
  return p;
}

// The stages add up to 15 GB. Tests that pair them with a need of 16 GB leave 1 GB that belongs to
// no stage, which the sums keep as slack.
const std::map<std::string, int64_t> kStages{{"build", 10 * GB}, {"import", 2 * GB}, {"package", 3 * GB}};

TEST(Plans, SumDiskOnOneVolume) {
  auto anyVolume = [](const std::string&, const std::string&) { return true; };
  // Import and slack count once, packages once per target, and build once per tree. Windows and
  // steamos: 10 + 2 + 2 x 3 + 1 = 19 GB. Windows and macos need a second tree of 10 GB, hence 29
  // GB.
  struct {
    const char* name;
    std::vector<std::string> targets;
    int64_t want;
  } cases[] = {
      // Two packages, import once, one shared "windows" tree, 1 GB beyond the stages.
      {"windows and steamos share a tree", {"windows", "steamos"}, 19 * GB},
      {"windows and macos build two trees", {"windows", "macos"}, 29 * GB},
  };
  for (const auto& c : cases) {
    planList plans{diskPlan("/b", kStages, 16 * GB), diskPlan("/b/src", kStages, 16 * GB)};
    auto vols = ready::sumDisk(c.targets, plans, anyVolume);
    ASSERT_EQ(vols.size(), 1u) << c.name;
    EXPECT_EQ(vols[0].Need, c.want) << c.name;
    // Both entries fall on one volume, which keeps the path of the first entry seen.
    EXPECT_EQ(vols[0].Path, "/b") << c.name;
    EXPECT_EQ(vols[0].slack, 1 * GB) << c.name;
  }
}

TEST(Plans, SumDiskVolumesAndFreeCounts) {
  // The first two characters act as the volume, so /a/build, /a/other and /a/third are summed
  // together and /c/out stands apart.
  auto byRoot = [](const std::string& a, const std::string& b) { return a.substr(0, 2) == b.substr(0, 2); };
  planList plans{
      diskPlan("/a/build", {{"build", 4 * GB}}, 4 * GB),  // no free count
      diskPlan("/a/other", {{"build", 5 * GB}}, 6 * GB, 7 * GB),
      std::nullopt,                                       // a failed request counts nothing
      diskPlan("/z/out", {{"package", 1 * GB}}, 1 * GB),  // beyond the targets: ignored
  };
  plans[1]->Disk.push_back({.Path = "/c/out", .Free = 9 * GB, .Need = 2 * GB, .Stages = {{"package", 2 * GB}}});
  // Needs nothing and reports more free space than the entry before it, so it must change neither
  // the sum nor the 7 GB.
  plans[1]->Disk.push_back({.Path = "/a/third", .Free = 8 * GB, .Need = 0, .Stages = {}});

  auto vols = ready::sumDisk({"windows", "macos", "steamos"}, plans, byRoot);
  ASSERT_EQ(vols.size(), 2u);
  EXPECT_EQ(vols[0].Path, "/a/build");
  EXPECT_EQ(vols[0].Free, 7 * GB) << "the least count given wins; an entry without one changes nothing";
  EXPECT_EQ(vols[0].trees, (std::map<std::string, int64_t>{{"windows", 4 * GB}, {"macos", 5 * GB}}));
  // Two trees of 4 and 5 GB, plus the 1 GB by which the need of /a/other exceeds its stages.
  EXPECT_EQ(vols[0].Need, 10 * GB);
  EXPECT_EQ(vols[1].Path, "/c/out");
  EXPECT_EQ(vols[1].Need, 2 * GB);
  auto v = ready::shortVolume(vols);
  ASSERT_TRUE(v);
  // 10 GB needed with 7 free is short, while /c/out needs 2 GB and has 9.
  EXPECT_EQ(v->Path, "/a/build");
}

TEST(Plans, ShortVolumeNeedsAKnownFreeCount) {
  auto same = [](const std::string&, const std::string&) { return true; };
  planList noFree{diskPlan("/b", kStages, 16 * GB), diskPlan("/b", kStages, 16 * GB)};
  // The same 29 GB are needed as below, but without a free count nothing can be called short.
  EXPECT_FALSE(ready::shortVolume(ready::sumDisk({"windows", "macos"}, noFree, same)));

  // Only the first plan knows the free space; its count holds for the whole volume, the second
  // plan's share included.
  planList tight{diskPlan("/b", kStages, 16 * GB, 20 * GB), diskPlan("/b", kStages, 16 * GB)};
  auto v = ready::shortVolume(ready::sumDisk({"windows", "macos"}, tight, same));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Need, 29 * GB);
  EXPECT_EQ(v->Free, 20 * GB);
  EXPECT_FALSE(ready::shortVolume(ready::sumDisk({"windows", "steamos"}, tight, same))) << "19 GB fit in 20";
}

Plan xbePlan(const char* verdict, const char* why = "", bool other = false, std::vector<std::string> sections = {}) {
  Plan p;
  p.Xbe = runner::PlanXbe{.Verdict = verdict, .Sections = std::move(sections), .Why = why, .Release = "PAL",
                          .ReferenceRelease = "NTSC-U", .OtherRelease = other};
  return p;
}

TEST(Plans, XbeSummary) {
  // The order of the checks shows in the rows: the truncated file also has the other-release flag
  // set, and the cut-short text wins. Changed code from the same release gives no text, whereas
  // changed data lists its sections.
  struct {
    const char* name;
    std::optional<Plan> plan;
    const char* want;
  } cases[] = {
      {"no plan", std::nullopt, ""},
      {"no verdict", Plan{}, ""},
      {"known", xbePlan("known"), ""},
      {"other release",
       xbePlan("code", "", true),
       "Your game is a different release (PAL) than the one this port was made for (NTSC-U). The build may fail or "
       "the game may misbehave."},
      {"cut short", xbePlan("unknown", "truncated", true),
       "Your game's main file looks cut short, as from an unfinished copy. Copy the game again if the build fails."},
      {"unknown", xbePlan("unknown"),
       "Your game's files are not ones this port knows. The build may fail or the game may misbehave."},
      {"modded data", xbePlan("data", "", false, {".rdata", "$$XTIMAGE"}),
       "Your game's data is modded (.rdata, $$XTIMAGE); its code is the one this port was made from."},
      {"changed code", xbePlan("code"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::xbeSummary(c.plan ? &*c.plan : nullptr), c.want) << c.name;
}

// A full size of 0 means unknown: the line then names the installer without a size.
Plan made(int64_t full, std::optional<runner::PlanOutput> out = std::nullopt) {
  Plan p;
  p.FullSize = full;
  p.Output = std::move(out);
  return p;
}

TEST(Plans, PlanLines) {
  const ready::nameTable names{{"windows", "Windows"}, {"macos", "macOS"}};
  auto same = [](const std::string&, const std::string&) { return true; };
  runner::PlanOutput noRoom{.Kind = "none", .Why = "needs 30 GB, 2 GB free", .WhyCodes = {"disk"}};
  runner::PlanOutput patch{.Kind = "patch", .PatchSize = 12000000};
  Plan tightA = diskPlan("/b", kStages, 16 * GB, 20 * GB);
  // With a size set, a "Makes:" line would be possible here, so its absence from the expected
  // result shows that the disk line replaces the others.
  tightA.FullSize = 3 * GB;
  Plan modded = xbePlan("data", "", false, {".rdata"});
  modded.FullSize = 2500000000;

  // The number of targets, not of usable plans, decides whether a line names its platform: with
  // two targets and one failure the remaining line still says "for macOS". A lone target gets no
  // name.
  struct {
    const char* name;
    ready::planScene scene;
    std::vector<planLine> want;
  } cases[] = {
      {"an update refused for space shows the disk line, not the update's",
       {.targets = {"windows"}, .plans = {made(0, noRoom)}, .update = true},
       {{"There is not enough free disk space for this build (needs 30 GB, 2 GB free). Free some space before you "
         "build: the build stops at the start otherwise."}}},
      {"two platforms too large for one volume",
       {.targets = {"windows", "macos"}, .plans = {tightA, diskPlan("/b", kStages, 16 * GB)}, .names = names,
        .sameVolume = same},
       {{"There is not enough free disk space for all these platforms in one run: they need 29.0 GB in /b and 20.0 "
         "GB is free. Untick a platform or free some space: the platforms after the space runs out stop otherwise."}}},
      {"an update's own lines",
       {.targets = {"windows"}, .plans = {made(0, patch)}, .update = true},
       {{"Update size: about 12 MB"}}},
      {"one line per platform",
       {.targets = {"windows", "macos"}, .plans = {made(3 * GB), made(0)}, .names = names, .sameVolume = same},
       {{"Makes: the full installer for Windows (3.0 GB)"}, {"Makes: the full installer for macOS"}}},
      {"a failed platform has no line",
       {.targets = {"windows", "macos"}, .plans = {std::nullopt, made(3 * GB)}, .names = names},
       {{"Makes: the full installer for macOS (3.0 GB)"}}},
      {"after a failed request: one none entry, no line", {.targets = {"windows", "macos"}, .plans = {std::nullopt}},
       {}},
      {"one plan, its verdict and its texture line",
       {.targets = {"windows"}, .plans = {modded}, .texSummary = "Sharper textures: about 300 MB more"},
       {{"Makes: the full installer (2.5 GB)"},
        {"Your game's data is modded (.rdata); its code is the one this port was made from."},
        {"Sharper textures: about 300 MB more"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::planLines(c.scene), c.want) << c.name;
}

TEST(Plans, TechnicalText) {
  Plan a;
  a.Stages = {{.Stage = "import", .Action = "skip", .Why = {"unchanged", "cached"}}, {.Stage = "build", .Action = "run"}};
  a.Output = runner::PlanOutput{.Kind = "full", .Why = "fresh build"};
  Plan b;
  b.Stages = {{.Stage = "package", .Action = "run"}};

  // The third plan has no target at its position, so its block starts straight with the stages.
  // The failed second one is skipped entirely, without shifting the plan after it.
  EXPECT_EQ(ready::planTech("BASE", {"windows", "macos"}, {a, std::nullopt, b}, {{"windows", "Windows"}}),
            "BASE\n\nThe plan, from package --plan --json:\n  Windows\n  skip import (unchanged, cached)\n  run build\n"
            "  output: full: fresh build"
            "\n\nThe plan, from package --plan --json:\n  run package")
      << "a plan beyond the targets has no platform line; a none entry no block";
  // Without an entry in the name table the block has no platform line either; with no usable plan
  // the base text comes back unchanged.
  EXPECT_EQ(ready::planTech("BASE", {"windows"}, {b}, {}), "BASE\n\nThe plan, from package --plan --json:\n  run package");
  EXPECT_EQ(ready::planTech("BASE", {"windows"}, {std::nullopt}, {}), "BASE");
}

}  // namespace
