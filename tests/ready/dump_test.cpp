// The local test of the game path over real folders and files, the texts
// of the Your game page, and a drive root reaching the command line whole.
#include <fstream>

#include <gtest/gtest.h>

#include "fixture.h"
#include "hostinfo/hostinfo.h"
#include "ready/dump.h"
#include "runner/command.h"
#include "../fixtures/tempdir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t GiB = uint64_t(1) << 30;
// In units of 2^30 this is about 6.5 GB, the part an image adds to the sums below.
constexpr uint64_t kImage = 7000000000;  // a 7 GB disc image, sparse on disk

struct games {
  // Must stay the first member: root and out are built from t.dir, and members are initialized in
  // the order they are declared.
  testfs::TempDir t{"dump"};
  fs::path root = t.dir / "build", out = t.dir / "dist";
  games() {
    fs::create_directories(root);
    fs::create_directories(out);
    for (const char* d : {"game", "backup.zip", "empty"}) fs::create_directories(t.dir / d);
    std::ofstream(t.dir / "game" / "default.xbe") << std::string(1000, 'x');
    // A folder, despite its name, and one with a default.xbe, so a test by name alone would
    // wrongly refuse it.
    std::ofstream(t.dir / "backup.zip" / "default.xbe") << "xbe";
    std::ofstream(t.dir / "game.ZIP") << "PK";
    // resize_file works only on a file that exists, so it is created empty and closed first.
    std::ofstream(t.dir / "disc.iso").close();
    fs::resize_file(t.dir / "disc.iso", kImage);
  }
  std::string at(const char* name) const { return (t.dir / name).string(); }
};

TEST(Dump, CheckDump) {
  games g;
  const std::string game = g.at("game");
  struct Case {
    const char* name;
    std::string text;
    bool oneVolume = false;
    // Each stands for what the free-space query answers for that folder. The value 0 is a real
    // answer, a full disk, and not the same as none.
    std::optional<uint64_t> rootFree, outFree;  // none: the query fails
    std::optional<int64_t> diskNeed;
    fs::path out = {};
    std::string want;  // the absolute path, or the refusal
    bool refused = true;
  };
  // On one volume the build folder's need (15 GiB and the image) and the output's need (the image
  // and 1 GiB) are added up: 31'179'869'184 bytes, shown as "29.0 GB" in units of 2^30.
  const uint64_t sameNeed = 15 * GiB + kImage + kImage + GiB;
  // On separate volumes the build folder needs 15 GiB and the image, about 21.5 GiB, so 22 GiB is
  // enough. A disk_need of 20 GiB takes the place of the 15 and gives 26.5, which is refused; one
  // of 10 GiB is below 15 and has no effect. The output needs the image and 1 GiB, 8'073'741'824
  // bytes, and its message counts by 10^9: "8.1 GB". A game given as a folder adds no noticeable
  // size, hence "15.0 GB" for it.
  const Case cases[] = {
      {"padded folder path", "  " + game + "\t", false, 100 * GiB, 100 * GiB, {}, {}, game, false},
      {"missing", g.at("nothing"), false, {}, {}, {}, {}, "Nothing was found at " + g.at("nothing") + "."},
      {"archive name in any case", g.at("game.ZIP"), false, {}, {}, {}, {},
       "game.ZIP is a compressed archive. Unpack it first, then choose the disc image or the folder inside."},
      {"a folder named like an archive", g.at("backup.zip"), false, {}, {}, {}, {}, g.at("backup.zip"), false},
      {"folder without default.xbe", g.at("empty"), false, {}, {}, {}, {},
       g.at("empty") + " has no default.xbe. Pick the game's top folder, or the disc image."},
      {"one volume, just enough", g.at("disc.iso"), true, sameNeed, 0, {}, {}, g.at("disc.iso"), false},
      {"one volume, too little room; the output's own test is skipped", g.at("disc.iso"), true, 20 * GiB, 0, {}, {},
       "The build folder's disk has 20.0 GB free and this needs about 29.0 GB. Free some space, or pick another "
       "build folder on the Welcome page."},
      {"output volume short, in units of 10^9", g.at("disc.iso"), false, 100 * GiB, 5000000000, {}, {},
       "The output folder's disk has 5.0 GB free and the bundle needs about 8.1 GB. Free some space, or pick "
       "another output folder on the Welcome page."},
      {"a larger disk_need raises the need", g.at("disc.iso"), false, 22 * GiB, 100 * GiB, int64_t(20 * GiB), {},
       "The build folder's disk has 22.0 GB free and this needs about 26.5 GB. Free some space, or pick another "
       "build folder on the Welcome page."},
      {"a smaller disk_need changes nothing", g.at("disc.iso"), false, 22 * GiB, 100 * GiB, int64_t(10 * GiB), {},
       g.at("disc.iso"), false},
      {"failed free-space queries refuse nothing", g.at("disc.iso"), false, {}, {}, {}, {}, g.at("disc.iso"), false},
      {"output folder inside the game", game, false, 100 * GiB, 100 * GiB, {}, g.t.dir / "game" / "dist",
       "The output folder must not be, hold or sit inside your game's folder. Pick another output folder on the "
       "Welcome page."},
      {"the space tests come first", game, false, GiB, 100 * GiB, {}, g.t.dir / "game" / "dist",
       "The build folder's disk has 1.0 GB free and this needs about 15.0 GB. Free some space, or pick another "
       "build folder on the Welcome page."},
      {"an image may hold the output folder's name", g.at("disc.iso"), false, 100 * GiB, 100 * GiB, {},
       g.t.dir / "disc.iso" / "dist", g.at("disc.iso"), false},
  };
  for (const auto& c : cases) {
    // An empty path in the table means the usual output folder beside the build folder.
    const fs::path out = c.out.empty() ? g.out : c.out;
    ready::dumpIn in{
        .text = c.text,
        .root = g.root,
        .out = out,
        .diskNeed = c.diskNeed,
        .free = [&](const fs::path& p) -> base::Result<uint64_t> {
          // Any path but the build folder itself gets the output's figure, so checkDump has to ask
          // with exactly the root it was given.
          const auto& f = p == g.root ? c.rootFree : c.outFree;
          if (!f) return base::fail("statfs: no such device");
          return *f;
        },
        .sameVolume = [&](const fs::path&, const fs::path&) { return c.oneVolume; },
    };
    auto r = ready::checkDump(in);
    if (c.refused) {
      // On a result that passed there is no error to read, so the test must stop here before the
      // message is compared.
      ASSERT_FALSE(r) << c.name << ": passed as " << *r;
      EXPECT_EQ(r.error().message(), c.want) << c.name;
    } else {
      ASSERT_TRUE(r) << c.name << ": " << r.error().message();
      EXPECT_EQ(*r, c.want) << c.name;
    }
  }
}

TEST(Dump, ShortOfOneByteOnOneVolume) {
  games g;
  // The same sum as sameNeed above.
  const uint64_t need = 15 * GiB + kImage + kImage + GiB;
  // Room for exactly the need passes and one byte less is refused, so the limit itself is allowed.
  // The rounded sizes in the messages could not show this difference.
  for (uint64_t free : {need, need - 1}) {
    auto r = ready::checkDump({.text = g.at("disc.iso"), .root = g.root, .out = g.out,
                               .free = [&](const fs::path&) -> base::Result<uint64_t> { return free; },
                               .sameVolume = [](const fs::path&, const fs::path&) { return true; }});
    EXPECT_EQ(r.has_value(), free == need) << free;
  }
}

TEST(Dump, ADriveRootReachesTheCommandLineWhole) {
  // The game at the root of a drive: nothing between the page and the
  // command line may drop its backslash ("E:" alone means another folder).
  EXPECT_TRUE(hostinfo::isAbs("E:\\", hostinfo::PathRules::windows));
  // Cleaning a path usually drops a trailing separator; at a drive's root it is part of the path
  // and has to stay.
  EXPECT_EQ(hostinfo::cleanPath("E:\\", hostinfo::PathRules::windows), "E:\\");
  EXPECT_TRUE(hostinfo::Overlaps("E:\\dist", "E:\\", hostinfo::PathRules::windows))
      << "an output folder on the game's drive root sits inside the game's folder";

  auto s = readytest::fresh();
  // Set directly, so the steps below start from the path just as the page would hand it on.
  s.Dump = "E:\\";
  ASSERT_TRUE(s.Set("hud", "true"));
  const auto steps = s.Steps("", "D:\\out");
  // steps[2] is read below, so a shorter list has to end the test here.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], (model::Args{"import", "E:\\"}));
  const auto& pkg = steps[2];
  auto dump = std::find(pkg.begin(), pkg.end(), "--dump");
  // The value is the argument after the flag; without this stop a missing "--dump" would have the
  // next line read past the end.
  ASSERT_NE(dump, pkg.end());
  EXPECT_EQ(*(dump + 1), "E:\\");
  const auto plan = s.PlanArgs("", "D:\\out");
  EXPECT_EQ(*(std::find(plan.begin(), plan.end(), "--dump") + 1), "E:\\");
  // The backslash is shown as it is, neither doubled nor put in quotes.
  EXPECT_EQ(runner::Display("glidex", {"import", "E:\\"}), "./glidex import E:\\");
}

TEST(Dump, ReadyWhat) {
  // The word before the colon decides, and it must start the line in lower case: a leading blank,
  // capitals, or "uv" after another word's colon give an empty text.
  struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"uv: fetching 3 MB", "the build tools"},
      {"git: cloning", "the build tools"},
      {"fetch: textures.zip", "the build tools"},
      {"game: checking out v1", "the game's source code"},
      {"doctor: python 3.12", "checking this computer"},
      {" uv: continued", ""},
      {"checks: uv", ""},
      {"no colon here", ""},
      {"", ""},
      {"UV: upper case", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::readyWhat(c.line), c.want) << c.line;
  // The empty text from an unknown line leads to the same sentence as "the build tools", so the
  // page has something to say before the first known line.
  EXPECT_EQ(ready::waitingText(""),
            "Waiting for the build tools to finish downloading; then the wizard checks the game itself.");
  EXPECT_EQ(ready::waitingText("the game's source code"),
            "Waiting for the game's source code to finish downloading; then the wizard checks the game itself.");
}

TEST(Dump, VerdictLines) {
  // An empty release stands for a known game whose release is not named; the sentence then ends
  // after the title, without a comma.
  auto xbe = [](const char* verdict, const char* release, std::vector<std::string> sections = {}) {
    runner::Plan p;
    p.Xbe = runner::PlanXbe{.Verdict = verdict, .Sections = std::move(sections), .Release = release};
    return p;
  };
  using L = std::vector<ready::stateText>;
  constexpr ready::rowState ok = ready::rowState::ready, info = ready::rowState::fetched;
  struct {
    const char* name;
    std::optional<runner::Plan> plan;
    // Changed code gives no lines at all, only this flag, since the page then asks its question
    // instead.
    bool risky;
    L want;
  } cases[] = {
      {"no plan", std::nullopt, false,
       {{info, "The game could not be checked here; the build checks it again before it starts."}}},
      {"no verdict", runner::Plan{}, false,
       {{info, "The game could not be checked here; the build checks it again before it starts."}}},
      {"known", xbe("known", ""), false, {{ok, "This is Velocitune"}, {ok, "The game's own code, unchanged"}}},
      {"known release", xbe("known", "NTSC-U"), false,
       {{ok, "This is Velocitune, NTSC-U"}, {ok, "The game's own code, unchanged"}}},
      {"modded data", xbe("data", "PAL", {".rdata"}), false,
       {{ok, "This is Velocitune, PAL"},
        {info, "Your game's data is modded (.rdata); its code is the one this port was made from."}}},
      {"changed code asks the risk question", xbe("code", ""), true, {}},
  };
  for (const auto& c : cases) {
    // A missing plan goes in as a null pointer, and it gives the same line as a plan without a
    // verdict.
    auto v = ready::verdictLines(c.plan ? &*c.plan : nullptr, "Velocitune");
    EXPECT_EQ(v.risky, c.risky) << c.name;
    EXPECT_EQ(v.lines, c.want) << c.name;
  }
}

TEST(Dump, ReadyAndKind) {
  // Text that differs from the tested path lets the player go on, because Next tests it. For the
  // tested path a refusal wins over everything else; otherwise it is enough that getting ready
  // stopped or that the plan was asked for. "/g " counts as "/g": blanks around the text are
  // ignored, and blanks alone are no path.
  struct {
    const char* text;
    const char* tested;
    bool refused, stopped, asked, want;
  } cases[] = {
      {"", "", false, false, false, false},
      {"  ", "", false, false, false, false},
      {"/g", "/g", true, true, true, false},      // refused
      {"/new", "/g", false, false, false, true},  // typed, not tested: Next tests it
      {"/g", "/g", false, true, false, true},     // getting ready stopped
      {"/g ", "/g", false, false, false, false},  // plan still under way
      {"/g", "/g", false, false, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ready::dumpReady(c.text, c.tested, c.refused, c.stopped, c.asked), c.want) << "'" << c.text << "'";

  games g;
  EXPECT_EQ(ready::dumpKind(g.t.dir / "game"), "A game folder with default.xbe");
  EXPECT_EQ(ready::dumpKind(g.t.dir / "disc.iso"), "A disc image");
  // Whatever is not a folder is called a disc image, even a path where nothing exists; whether it
  // exists is for checkDump to test.
  EXPECT_EQ(ready::dumpKind(g.t.dir / "nothing"), "A disc image");
}

}  // namespace
