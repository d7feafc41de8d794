// The Done page's texts for each way a build ends, the finished parts'
// status, and which program "Install now" may start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "ready/errors.h"
#include "report/build.h"
#include "report/done.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using report::doneStop;
using report::targetResult;
using Lines = std::vector<std::string>;

// Makes an error of the kind a failed build step gives, with its step, command, cause and last
// lines, without running a build. doneTexts takes its headline and excerpt from these fields.
base::Error failedAt(const std::string& step, Lines tail, base::Error cause = base::Error("exit status 1")) {
  report::buildFailure f;
  f.Step = step;
  f.Cmd = "./velocitune package";
  f.Err = cause;
  f.Tail = std::move(tail);
  return f.asError();
}

// Gives the names for people that the cards and the list of ends use in place of the target's key.
const report::targetTable names = {{"windows", "Windows"}, {"steamos", "Steam Deck or Linux"}};

TEST(DoneTexts, TableOfEnds) {
  // The excerpt, not the whole tail: the error line, then the last 12 lines.
  Lines linkTail = {"$ ./velocitune package windows", "ld: error: undefined symbol: main"};
  // The expected excerpt of linkTail. The command line before the error is dropped, and the error
  // line is kept although it is older than the last 12 lines.
  Lines linkSaid = {"ld: error: undefined symbol: main"};
  for (int i = 0; i < 13; ++i) {
    linkTail.push_back("[build] step " + std::to_string(i));
    // Of the 13 steps, number 0 is left out and 1 to 12 stay. With the error line in front, the
    // excerpt has 13 lines.
    if (i > 0) linkSaid.push_back(linkTail.back());
  }
  const base::Error link = failedAt("build: link", linkTail);
  // This tail has no error line to pick out, so the excerpt is simply the whole tail, "$" line
  // included.
  const base::Error noBundle = failedAt("package", {"$ ./velocitune package windows", "done"}, report::errNoBundle);
  // The line "package: refused: disk" is what makes the page add its note about disk space.
  const base::Error disk = failedAt("package", {"need 20 GB in /data", "package: refused: disk"});
  // A plain error without a step or a tail. The page then says "Getting ready" and takes its lines
  // from the build log.
  const base::Error getReady("uv: not found");

  struct Case {
    std::string name;
    std::vector<targetResult> shown;
    std::optional<base::Error> err;
    Lines tail;  // the build log's last lines
    // True when the failed part already shows its own lines. The page then leaves out the excerpt,
    // so the same text does not stand there twice.
    bool partsSay = false;
    std::string title;
    // Filled only when some targets are ready and others are not. If all or none are ready, the
    // title and the stop say enough, and the list stays empty.
    Lines ends;
    Lines cards;  // card titles; "+" marks one that offers "Install now"
    doneStop stop = doneStop::none;
    std::string stopHead;
    Lines said;
    bool diskNote = false;
  };
  // The values go by position, so a field added in the middle of Case shifts them all; trailing
  // ones left out keep their defaults. A run with neither results nor an error still counts as
  // failed, and the empty line in its log is dropped from the excerpt.
  const std::vector<Case> cases = {
      {"one platform built", {{"windows", "/out/Velo-setup", std::nullopt}}, std::nullopt, {}, false, "Done", {},
       {"+Your build is ready."}},
      {"two platforms built: named cards, only Windows installs",
       {{"windows", "/out/w", std::nullopt}, {"steamos", "/out/s.tar", std::nullopt}}, std::nullopt, {}, false, "Done",
       {}, {"+The Windows build is ready.", "The Steam Deck or Linux build is ready."}},
      {"failed at a stage", {{"windows", "", link}}, link, {}, false, "The build stopped", {}, {}, doneStop::failed,
       "The build stopped at \u201cbuild: link\u201d", linkSaid},
      {"failed part shows its own lines: no page excerpt", {{"windows", "", link}}, link, {}, true,
       "The build stopped", {}, {}, doneStop::failed, "The build stopped at \u201cbuild: link\u201d", {}},
      {"one failed in a shared stage, the other not built",
       {{"windows", "", link}, {"steamos", "", report::errNotBuilt}}, link, {}, false, "The build stopped", {}, {},
       doneStop::failed, "The build stopped at \u201cbuild: link\u201d", linkSaid},
      {"cancelled with one of two finished",
       {{"windows", "/out/w", std::nullopt}, {"steamos", "", report::errCanceled}}, report::errCanceled, {}, false,
       "The build stopped",
       {"Windows: ready", "Steam Deck or Linux: not built. You stopped the build."},
       {"+The Windows build is ready."}, doneStop::canceled, "You stopped the build."},
      {"cancelled before anything finished", {{"windows", "", report::errCanceled}}, report::errCanceled, {}, false,
       "The build stopped", {}, {}, doneStop::canceled, "You stopped the build."},
      {"no bundle named", {{"windows", "", noBundle}}, noBundle, {}, false, "The build stopped", {}, {},
       doneStop::failed, "The build stopped at \u201cpackage\u201d", {"$ ./velocitune package windows", "done"}},
      {"two platforms, one failed",
       {{"windows", "/out/w", std::nullopt}, {"steamos", "", link}}, link, {}, false, "The build stopped",
       {"Windows: ready", "Steam Deck or Linux: stopped at build: link"}, {"+The Windows build is ready."},
       doneStop::failed, "The build stopped at \u201cbuild: link\u201d", linkSaid},
      {"out of disk space", {{"windows", "", disk}}, disk, {}, false, "The build stopped", {}, {}, doneStop::failed,
       "The build stopped at \u201cpackage\u201d", {"need 20 GB in /data", "package: refused: disk"}, true},
      {"stopped while getting ready: the log's lines", {}, getReady, {"uv: not found"}, false, "The build stopped", {},
       {}, doneStop::failed, "The build stopped at \u201cGetting ready\u201d", {"uv: not found"}},
      {"no results and no error", {}, std::nullopt, {"", "seed written"}, false, "The build stopped", {}, {},
       doneStop::failed, "The build stopped at \u201cGetting ready\u201d", {"seed written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::doneInputs in;
    in.shown = c.shown;
    in.buildErr = c.err;
    in.tail = c.tail;
    in.partsSay = c.partsSay;
    in.names = names;
    in.game = "Velocitune";
    report::doneText t = report::doneTexts(in);
    EXPECT_EQ(t.title, c.title);
    // The heading and the list must come and go together, or the page would show a heading with
    // nothing below it.
    EXPECT_EQ(t.endsHead.empty(), c.ends.empty());
    EXPECT_EQ(t.ends, c.ends);
    Lines cards;
    for (const auto& card : t.cards) cards.push_back((card.install ? "+" : "") + card.title);
    EXPECT_EQ(cards, c.cards);
    // Set exactly when there is at least one card, that is, when at least one bundle was made.
    EXPECT_EQ(t.disk, !c.cards.empty());
    EXPECT_EQ(t.stop, c.stop);
    EXPECT_EQ(t.stopHead, c.stopHead);
    EXPECT_EQ(t.said, c.said);
    EXPECT_EQ(t.diskNote, c.diskNote ? std::string(report::diskText) : "");
    EXPECT_FALSE(t.updateCard);
    // The notice is checked for every end, failed ones included, and shows that the game's name is
    // put into the text.
    EXPECT_EQ(t.notice[1], "The bundle holds your own copy of Velocitune and code made from it.");
  }
}

TEST(DoneTexts, DiskTextNamesTheButtonThePageHas) {
  EXPECT_TRUE(std::string_view(report::diskText).ends_with("free that much, then press Try again."));
}

TEST(DoneTexts, UpdateBundlesAndSaves) {
  struct Case {
    std::string name;
    bool update;
    std::vector<targetResult> shown;
    std::string title;
    bool updateCard;
  };
  // Only the last part of the bundle's path counts, and only in an update build:
  // "/out/Velo-1.5-patch-from-1.4" is an update, "/out/x-patch-from-y/Velo" is not, and a fresh
  // build keeps "Done" whatever its name.
  const std::vector<Case> cases = {
      {"an update's one patch bundle", true, {{"windows", "/out/Velo-1.5-patch-from-1.4", std::nullopt}},
       "The update is ready", true},
      {"an update build that made a full bundle", true, {{"windows", "/out/Velo-1.5", std::nullopt}}, "Done", false},
      {"a patch name in a parent folder only", true, {{"windows", "/out/x-patch-from-y/Velo", std::nullopt}}, "Done",
       false},
      {"a fresh build whose name looks like a patch", false, {{"windows", "/out/Velo-patch-from-1.4", std::nullopt}},
       "Done", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::doneInputs in;
    in.shown = c.shown;
    in.update = c.update;
    report::doneText t = report::doneTexts(in);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.updateCard, c.updateCard);
  }

  report::doneInputs in;
  in.shown = {{"windows", "/out/w", std::nullopt}, {"steamos", "/out/s.tar", std::nullopt}};
  // Only windows gets a data folder. The steamos card must then have an empty text, not a sentence
  // with a gap in it.
  in.data = {{"windows", "%APPDATA%/Velocitune"}};
  report::doneText t = report::doneTexts(in);
  ASSERT_EQ(t.cards.size(), 2u);
  EXPECT_EQ(t.cards[0].saves, "Saves and settings live in %APPDATA%/Velocitune on the computer you install it on.");
  EXPECT_EQ(t.cards[1].saves, "");  // the config names no data folder there
}

TEST(FailedPartSays, OnlyAFailedPartWithLines) {
  // Sets only the state, so a new part starts without lines.
  auto part = [](runner::PartState s) {
    runner::Part p;
    p.State = s;
    return p;
  };
  std::vector<runner::Part> parts = {part(runner::PartDone), part(runner::PartFailed)};
  EXPECT_FALSE(report::failedPartSays(parts));
  // Lines on a finished part must not count: the failed part has none yet, and hiding the page's
  // excerpt now would leave the player without any error text.
  parts[0].Lines = {"a line of a part that did not fail"};
  EXPECT_FALSE(report::failedPartSays(parts));
  parts[1].Lines = {"error: x"};
  EXPECT_TRUE(report::failedPartSays(parts));
}

TEST(Within, ComparesWholeComponents) {
  struct Case {
    const char* p;
    const char* dir;
    bool in;
  };
  // A common beginning of the text is not enough: "/a/bc" is not in "/a/b". A folder is not within
  // itself, with or without a slash at the end, and an empty folder holds nothing.
  const Case cases[] = {
      {"/a/b/c", "/a/b", true},   {"/a/b/c/d", "/a/b/", true}, {"/a/bc", "/a/b", false},
      {"/a/b", "/a/b", false},    {"/a/b/", "/a/b", false},    {"/a", "/a/b", false},
      {"/x/b/c", "/a/b", false},  {"/a/b/c", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(report::within(c.p, c.dir), c.in) << c.p << " in " << c.dir;
}

class InstallNow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    top = fs::temp_directory_path() / ("done_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder under the same name, and old programs in it
    // would change the counts.
    fs::remove_all(top);
    out = top / "out";
    fs::create_directories(out);
    fs::create_directories(top / "elsewhere");
  }
  // Removes the links themselves and does not follow them, so a link to the output folder does no
  // harm here.
  void TearDown() override { fs::remove_all(top); }
  // Creates the missing folders above the file first. The stream is a temporary that closes at the
  // end of its statement, so the file is complete on return.
  static void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "MZ";
  }
  fs::path top, out;
};

TEST_F(InstallNow, StartsOnlyARegularFileInsideTheOutputFolder) {
  touch(out / "Velo" / "Velo-1.4-setup.exe");
  touch(out / "Caps" / "VELO-SETUP.EXE");
  // Two programs in one bundle, one of them with a capital letter in "Setup". Both must count,
  // which gives the "2" in the refusal.
  touch(out / "Two" / "a-setup.exe");
  touch(out / "Two" / "b-Setup.exe");
  fs::create_directories(out / "None");
  // The folder exists and is not empty, so the refusal is about the count of 0 and not about a
  // folder that cannot be listed.
  touch(out / "None" / "readme.txt");
  fs::create_directories(out / "Dir" / "x-setup.exe");  // a folder, not a program
  touch(top / "elsewhere" / "evil-setup.exe");
  fs::create_directories(out / "Link");
  // The link's name fits and it lies in the output folder, but its target does not. Only a check
  // of the resolved path refuses it.
  fs::create_symlink(top / "elsewhere" / "evil-setup.exe", out / "Link" / "x-setup.exe");
  // Here the bundle folder itself is the link, so the program in it is a regular file and only its
  // real place gives it away.
  fs::create_directory_symlink(top / "elsewhere", out / "LinkedBundle");
  touch(top / "out2" / "Velo" / "Velo-setup.exe");  // beside the output folder, its name a prefix
  // A bundle with a patch name starts apply.exe and needs no setup program. The two after it have
  // a folder in its place and nothing at all, and both are refused in the same words.
  touch(out / "Velo-1.5-patch-from-1.4" / "apply.exe");
  fs::create_directories(out / "Velo-1.6-patch-from-1.5" / "apply.exe");
  fs::create_directories(out / "Velo-1.7-patch-from-1.6");
  // Lets a case name the output folder through a link while the bundle has its real path. Both
  // have to be resolved before they are compared.
  fs::create_directory_symlink(out, top / "outLink");

  struct Case {
    std::string name;
    fs::path bundle;
    std::string host = "windows";
    fs::path want;       // the program started; empty when refused
    std::string error;   // part of the refusal's text
    fs::path outFolder;  // the output folder as chosen; empty: `out`
  };
  const std::vector<Case> cases = {
      {"the one setup program", out / "Velo", "windows", out / "Velo" / "Velo-1.4-setup.exe"},
      {"a name in capitals counts", out / "Caps", "windows", out / "Caps" / "VELO-SETUP.EXE"},
      {"an output folder chosen through a link", out / "Velo", "windows", out / "Velo" / "Velo-1.4-setup.exe", "",
       top / "outLink"},
      {"apply.exe of an update bundle", out / "Velo-1.5-patch-from-1.4", "windows",
       out / "Velo-1.5-patch-from-1.4" / "apply.exe"},
      {"two setup programs", out / "Two", "windows", "", "has 2 setup programs, not one"},
      {"no setup program", out / "None", "windows", "", "has 0 setup programs, not one"},
      {"a folder named like a setup program", out / "Dir", "windows", "", "has 0 setup programs, not one"},
      {"a link leading out of the folder", out / "Link", "windows", "", "is not there"},
      {"a bundle folder linked from elsewhere", out / "LinkedBundle", "windows", "", "is not there"},
      {"a bundle outside the output folder", top / "elsewhere", "windows", "", "is not there"},
      {"a sibling folder whose name starts the same", top / "out2" / "Velo", "windows", "", "is not there"},
      {"apply.exe that is a folder", out / "Velo-1.6-patch-from-1.5", "windows", "", "is not a program file"},
      {"apply.exe missing", out / "Velo-1.7-patch-from-1.6", "windows", "", "is not a program file"},
      {"a bundle that is gone", out / "Gone", "windows", "", "list "},
      {"not on Windows", out / "Velo", "steamos", "", "works only on a Windows PC"},
      {"not on a Mac either", out / "Velo", "macos", "", "works only on a Windows PC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first argument is the platform the bundle is for and the last is the computer this runs
    // on. The bundle is for Windows in all cases, so the host alone decides the last two.
    auto got = report::installProgram("windows", c.bundle, c.outFolder.empty() ? out : c.outFolder, c.host);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().message();
      // The wanted path is resolved too, because the system's temporary folder may itself be
      // reached through a link.
      EXPECT_EQ(*got, fs::weakly_canonical(c.want));
    } else {
      ASSERT_FALSE(got.has_value()) << got->string();
      EXPECT_NE(got.error().message().find(c.error), std::string::npos) << got.error().message();
    }
  }
  // The player reads why nothing starts on another host or outside the folder.
  for (const fs::path& b : {out / "Link", out / "Velo"}) {
    // One refusal of each kind: Link on a Windows host leads out of the folder, and Velo on a
    // steamos host is the wrong computer. Both must carry the error type meant for the player.
    auto got = report::installProgram("windows", b, out, b == out / "Velo" ? "steamos" : "windows");
    ASSERT_FALSE(got.has_value());
    EXPECT_NE(base::as<ready::playerError>(got.error()), nullptr) << got.error().message();
  }
  // The count's message names the folder, as the dialog's copy shows it.
  EXPECT_EQ(report::setupIn(out / "Two").error().message(),
            "the bundle " + base::pathText(out / "Two") + " has 2 setup programs, not one");
}

}  // namespace
