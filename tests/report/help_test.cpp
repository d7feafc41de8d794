// The help report, its facts and lines, and each platform's end.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/process.h"
#include "base/scope.h"
#include "base/text.h"
#include "report/help.h"
#include "report/result.h"
#include "report/scrub.h"

namespace {

using namespace std::chrono_literals;
using report::buildFailure;
using report::helpState;
using report::targetResult;
using Lines = std::vector<std::string>;

// One scrubber serves the whole file and is built on the first call. The expected texts rely on
// it: the home folder becomes "~" and the name "<user>".
const report::scrubber& scrub() {
  static const report::scrubber s = report::newScrubber("C:\\Users\\Ann Lee", {"Ann Lee"}, "ANNPC", true, {});
  return s;
}

// The common starting point: no error, no build running and no results. Each case changes only
// what it is about. Changing pins, computer or path here means changing head as well, since head
// spells out the lines made from them.
helpState base() {
  helpState st;
  st.game = "Quillon";
  st.pins = "Wizard 1.0; release v1 (abc1234); quillon-cli v2; toolkit v3";
  st.computer = {"windows amd64", "16 cores"};
  st.path = "Path: Fresh build · platforms: windows · options: defaults";
  st.page = "Review";
  st.primaryTarget = "windows";
  return st;
}

// A failure record of a step, as the build run keeps it.
base::Error failed(const std::string& step, const std::string& cmd, int code, Lines tail, std::string log = "") {
  buildFailure f;
  f.Step = step;
  f.Cmd = cmd;
  f.Stage = "package";
  // The exit status is typed as in a real run, and its text is what the report prints after the
  // step's name.
  f.Err = base::Error::typed(base::ExitStatus{code, 0}, fmt::format("exit status {}", code));
  f.Tail = std::move(tail);
  f.Log = std::move(log);
  return f.asError();
}

// The four lines that open the report in each case of the table below: the game, the pins, the
// computer's facts joined by " · ", and the path line. A case then lists only what follows them.
const std::string head =
    "### Quillon build wizard report\n"
    "Wizard 1.0; release v1 (abc1234); quillon-cli v2; toolkit v3\n"
    "Computer: windows amd64 · 16 cores\n"
    "Path: Fresh build · platforms: windows · options: defaults\n";

TEST(HelpReport, Situations) {
  struct Case {
    std::string name;
    std::function<void(helpState&)> set;
    std::string title, rest;
  };
  const std::vector<Case> cases = {
      {"an error given wins over everything",
       [](helpState& s) {
         s.err = base::Error("open C:\\Users\\Ann Lee\\game.iso: access denied");
         // A running build is set as well, to show that a given error takes both the title and the
         // body: no "Building:" line appears.
         s.building = true;
         // A count of checked downloads adds its own line before the error.
         s.checked = 3;
       },
       "Quillon: wizard error",
       "Downloads checked: 3\nError: open ~\\game.iso: access denied\nPage: Review"},
      {"building: no stop line, the build log's excerpt",
       [](helpState& s) {
         s.building = true;
         // 75 seconds are 1 minute and 15 seconds, printed as 1:15 by the same clock format as
         // elsewhere in the report.
         s.sinceStart = 75s;
         s.buildTail = {"$ ./quillon package windows", "== [1/3] setup =="};
       },
       "Quillon: build wizard help",
       "Building: 1:15 in\nLast lines:\n```text\n$ ./quillon package windows\n== [1/3] setup ==\n```"},
      {"cancelled: the player's stop and no excerpt",
       [](helpState& s) {
         s.buildErr = base::errCanceled;
         // There are lines to show, yet the expected text has none: when the player stopped the
         // build, its last output explains nothing.
         s.buildTail = {"something"};
       },
       "Quillon: build wizard help", "Stopped at: the player stopped the build"},
      {"one platform failed",
       [](helpState& s) {
         // The tail, the command and the log all come from this record. The log's path runs
         // through the scrubber, so its home folder becomes "~".
         s.buildErr = failed("build: link", "./quillon package windows", 2, {"ld: error: x", "done"},
                             "C:\\Users\\Ann Lee\\q\\logs\\full.log");
         // With a single result the "Stopped at" line does not name the platform; the next case
         // has two results and does.
         s.results = {{"windows", "", s.buildErr}};
         // 3725 seconds are 3600 + 2 * 60 + 5, so the line ends in 1:02:05. Cases that leave took
         // unset have no time there.
         s.took = 3725s;
       },
       "Quillon: the build stopped at build: link",
       "Stopped at: build: link · exit status 2 · 1:02:05 in\nCommand: ./quillon package windows\n"
       "Log: ~\\q\\logs\\full.log\nLast lines:\n```text\nld: error: x\ndone\n```"},
      {"two platforms: the failed one is named, and its own log only",
       [](helpState& s) {
         // The record has neither lines nor a log, so the body ends after the command. The same
         // error goes into buildErr and into the windows result, and it is windows that the report
         // names.
         base::Error f = failed("package", "./quillon package windows", 1, {});
         s.buildErr = f;
         s.results = {{"windows", "", f}, {"steamos", "/out/q.tar", std::nullopt}};
         s.prog = runner::Progress{};
         s.prog->Log = "/b/steamos/full.log";  // the later platform's step
       },
       "Quillon: the build stopped at package", "Stopped at: package · windows · exit status 1\n"
                                                "Command: ./quillon package windows"},
      {"a build error without a record: made from the progress",
       [](helpState& s) {
         // This error holds no record. The stage becomes the step, the log comes from the progress
         // and the lines from buildTail. No command is known, so that line is left out.
         s.buildErr = base::Error("uv: cannot start");
         s.prog = runner::Progress{};
         s.prog->Stage = "setup";
         s.prog->Log = "/b/full.log";
         s.buildTail = {"oops"};
       },
       "Quillon: the build stopped at setup",
       "Stopped at: setup · uv: cannot start\nLog: /b/full.log\nLast lines:\n```text\noops\n```"},
      {"getting ready failed",
       [](helpState& s) {
         s.readyErr = base::Error("git clone: exit status 128");
         // The empty last line does not reach the excerpt; otherwise a blank line would stand
         // before the closing fence.
         s.readyTail = {"git: fatal: unable to access", ""};
       },
       "Quillon: getting ready stopped",
       "Stopped at: getting ready · git clone: exit status 128\nLast lines:\n```text\n"
       "git: fatal: unable to access\n```"},
      {"nothing went wrong", [](helpState&) {}, "Quillon: build wizard help", "Page: Review"},
  };
  for (const Case& c : cases) {
    helpState st = base();
    c.set(st);
    auto got = report::helpReport(st, scrub());
    EXPECT_EQ(got.title, c.title) << c.name;
    // The whole body is compared, so a line too many fails the case just as a missing one does.
    EXPECT_EQ(got.body, head + c.rest) << c.name;
  }
}

TEST(HelpReport, FenceOutgrowsBackticksAndTitleIsCut) {
  helpState st = base();
  // 107 letters and ": getting ready stopped", which is 23 characters, make 130. The title holds
  // 120, so 107 letters, the 12 characters ": getting re" and the ellipsis remain.
  st.game = std::string(107, 'Q');
  st.building = true;
  // The longest run of backticks in these lines is four, so the fence needs five. With a fence of
  // three, the second line would close the block early and the rest would be read as markup.
  st.buildTail = {"echo ```` done", "```"};
  auto got = report::helpReport(st, scrub());
  EXPECT_NE(got.body.find("\n`````text\necho ```` done\n```\n`````"), std::string::npos) << got.body;
  EXPECT_TRUE(base::endsWith(got.body, "\n`````"));

  st.building = false;
  st.readyErr = base::Error("x");
  got = report::helpReport(st, scrub());
  // A title of 130 characters: 119 of them and an ellipsis.
  EXPECT_EQ(got.title, std::string(107, 'Q') + ": getting re\u2026");
}

TEST(HelpReport, TitleAndBodyAreRedacted) {
  helpState st = base();
  st.game = "Ann Lee's game";
  auto got = report::helpReport(st, scrub());
  EXPECT_EQ(got.title, "<user>'s game: build wizard help");
  EXPECT_TRUE(base::startsWith(got.body, "### <user>'s game build wizard report\n"));
}

TEST(ComputerFacts, Table) {
  // The size format is passed in, so the expected strings show the plain byte count, such as 16B,
  // and do not depend on how sizes are rounded.
  auto size = [](int64_t b) { return fmt::format("{}B", b); };
  runner::Doctor full;
  full.Host = {"linux", "arm64", "3.12"};
  full.Resources = runner::Resources{};
  full.Resources->Cores = 8;
  full.Resources->MemTotal = 16;
  full.Resources->MemAvailable = 4;
  // Both values are optional. Without free memory the bracket disappears, and without cores the
  // count passed by the caller, 12, takes their place.
  runner::Doctor noFree = full;
  noFree.Resources->MemAvailable.reset();
  noFree.Resources->Cores.reset();
  // An empty system makes the whole host entry unusable: the expected "windows amd64" comes from
  // the platform key, and the answer's arm64 is not mixed in. Memory and cores are still taken
  // from the answer.
  runner::Doctor noOS = full;
  noOS.Host.OS = "";

  struct Case {
    std::string name;
    std::optional<runner::Doctor> d;
    bool deck;
    Lines want;
  };
  // On a Steam Deck only the system's name changes, from linux to steamos; the processor type
  // still comes from the answer.
  const std::vector<Case> cases = {
      {"no answer: the platform key and this computer's processors", std::nullopt, false,
       {"windows amd64", "12 cores"}},
      {"the answer's facts", full, false, {"linux arm64", "16B memory (4B free)", "8 cores"}},
      {"no free memory, no cores", noFree, false, {"linux arm64", "16B memory", "12 cores"}},
      {"an answer without a system keeps its resources", noOS, false,
       {"windows amd64", "16B memory (4B free)", "8 cores"}},
      {"a Steam Deck", full, true, {"steamos arm64", "16B memory (4B free)", "8 cores"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::computerFacts(c.d, "windows-amd64", c.deck, 12, size), c.want) << c.name;
}

TEST(PathLine, Table) {
  auto cfg = std::make_shared<gamecfg::Config>();
  cfg->targets = {"windows", "steamos"};
  // The three options cover the ways a value is printed: a switch turned on shows its key alone
  // (hud), a switch turned off shows fps=false, and a choice shows its value, scale=3. Values
  // equal to the default are left out.
  gamecfg::Option hud;
  hud.key = "hud";
  hud.kind = "bool";
  hud.default_ = false;
  gamecfg::Option scale;
  scale.key = "scale";
  scale.kind = "choice";
  scale.default_ = "1";
  gamecfg::Option fps;
  fps.key = "fps";
  fps.kind = "bool";
  fps.default_ = true;
  cfg->options = {hud, scale, fps};

  struct Case {
    std::string name;
    std::function<void(model::State&)> set;
    std::string want;
  };
  // Each case starts with Target and Targets both naming windows. The first clears Target only,
  // and the line says "none" although Targets still holds windows, so an empty Target means that
  // nothing is chosen.
  const std::vector<Case> cases = {
      {"nothing chosen", [](model::State& s) { s.Target.clear(); },
       "Path: not chosen yet · platforms: none · options: defaults"},
      {"fresh, defaults",
       [](model::State& s) {
         s.Path = "fresh";
         // The chosen values are text while hud's default is a bool, so "false" has to be
         // recognised as equal to false for the line to say "defaults".
         s.values = {{"hud", "false"}, {"scale", "1"}};
       },
       "Path: Fresh build · platforms: windows · options: defaults"},
      {"fresh, two platforms, options in the config's order",
       [](model::State& s) {
         s.Path = "fresh";
         s.Targets = {"windows", "steamos"};
         // The values are given in another order than the options. The line follows cfg->options:
         // hud, scale, fps. Clean and the job count come after them.
         s.values = {{"scale", "3"}, {"hud", "true"}, {"fps", "false"}};
         s.Clean = true;
         s.Jobs = 4;
       },
       "Path: Fresh build · platforms: windows, steamos · options: hud, scale=3, fps=false, clean, jobs=4"},
      {"update", [](model::State& s) { s.Path = "update"; },
       "Path: Update build · platforms: windows · options: defaults"},
  };
  for (const Case& c : cases) {
    model::State s;
    s.Cfg = cfg;
    s.Target = "windows";
    s.Targets = {"windows"};
    c.set(s);
    EXPECT_EQ(report::pathLine(s), c.want) << c.name;
  }
}

TEST(FailedLogDir, OwnPlatformsLogOnly) {
  runner::Progress later;
  later.Log = "/b/steamos/full.log";
  const std::optional<runner::Progress> prog = later;
  const std::optional<std::filesystem::path> game = std::filesystem::path("/b/src");

  buildFailure own;
  own.Log = "/b/windows/full.log";
  buildFailure none;
  // An error made from a record, unlike plain below, which holds none. That difference decides
  // whether the progress log may be used.
  base::Error recorded = none.asError();
  base::Error plain("uv: cannot start");

  // The result is the folder that holds the log, not the log itself.
  EXPECT_EQ(report::failedLogDir(own, own.asError(), prog, game), "/b/windows");
  // A step's record without a full log never names a later platform's log.
  EXPECT_EQ(report::failedLogDir(none, recorded, prog, game), "/b/src/build-logs");
  // With no log of its own and no game folder to fall back on, the result is empty, not the other
  // platform's folder.
  EXPECT_EQ(report::failedLogDir(none, recorded, prog, std::nullopt), "");
  // A failure made from the build's error shares the progress record.
  EXPECT_EQ(report::failedLogDir(none, plain, prog, game), "/b/steamos");
  EXPECT_EQ(report::failedLogDir(std::nullopt, std::nullopt, prog, game), "/b/steamos");
}

TEST(GameTrouble, Cases) {
  // Puts a failure with this stage and label into buildErr. The step stays empty, as the cases
  // vary only those two fields.
  auto withFailure = [](const std::string& stage, const std::string& label) {
    buildFailure f;
    f.Stage = stage;
    f.Label = label;
    f.Err = base::Error("exit status 1");
    helpState s = base();
    s.buildErr = f.asError();
    return s;
  };
  helpState doneReady = base();
  doneReady.onDone = true;
  doneReady.results = {{"windows", "/out/q-setup.exe", std::nullopt}};
  helpState doneFromProgress = base();
  doneFromProgress.onDone = true;
  // The results stay empty here, so the bundle can be found only through the progress record.
  doneFromProgress.prog = runner::Progress{};
  doneFromProgress.prog->Bundle = "/out/q.tar";
  helpState notOnDone = doneReady;
  notOnDone.onDone = false;
  // Without err this state would count as the game's trouble, so the case shows that a given error
  // overrules the failed compile step.
  helpState errorGiven = withFailure("build", "build game");
  errorGiven.err = base::Error("x");
  helpState cancelled = base();
  cancelled.buildErr = base::errCanceled;

  // The stage alone does not decide: "link" also belongs to the build stage, yet only "build game"
  // gives true. A ready bundle counts on the Done page and nowhere else.
  const std::vector<std::pair<std::string, std::pair<helpState, bool>>> cases = {
      {"a compile step failed", {withFailure("build", "build game"), true}},
      {"another build-stage step", {withFailure("build", "link"), false}},
      {"another stage", {withFailure("package", "build installer"), false}},
      {"an error given", {errorGiven, false}},
      {"cancelled", {cancelled, false}},
      {"a ready bundle on the Done page", {doneReady, true}},
      {"a bundle named only by the progress", {doneFromProgress, true}},
      {"a ready bundle elsewhere", {notOnDone, false}},
      {"nothing yet", {base(), false}},
  };
  for (const auto& [name, c] : cases) EXPECT_EQ(report::gameTrouble(c.first), c.second) << name;
}

TEST(DoneResults, Table) {
  runner::Progress withBundle;
  withBundle.Bundle = "/out/q.tar";
  const std::vector<targetResult> two = {{"windows", "/out/a", std::nullopt}, {"steamos", "", base::Error("x")}};
  // Existing results are returned even though an error is passed too, since one of the platforms
  // may still be ready.
  EXPECT_EQ(report::doneResults(two, base::Error("x"), withBundle, "windows").size(), 2u);
  // With no results, an error keeps the progress bundle from being shown as ready.
  EXPECT_TRUE(report::doneResults({}, base::Error("x"), withBundle, "windows").empty());
  EXPECT_TRUE(report::doneResults({}, std::nullopt, runner::Progress{}, "windows").empty());
  // With no results and no error, one entry is made from the platform passed in and the progress
  // bundle.
  auto one = report::doneResults({}, std::nullopt, withBundle, "steamos");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Target, "steamos");
  EXPECT_EQ(one[0].Bundle, "/out/q.tar");
}

TEST(PlatformEnd, Table) {
  buildFailure f;
  f.Step = "build: link";
  // No error means ready. A record is found through the wrap and gives its step. A cancellation
  // and an error without a record each have their own sentence, so a platform that never ran is
  // not described as stopped at a step.
  const std::vector<std::pair<std::optional<base::Error>, std::string>> cases = {
      {std::nullopt, "Windows: ready"},
      {base::wrap("windows", f.asError()), "Windows: stopped at build: link"},
      {base::errCanceled, "Windows: not built. You stopped the build."},
      {base::Error("not built"), "Windows: not built. It shares the work that failed, so it would fail the same way."},
  };
  for (const auto& [err, want] : cases) EXPECT_EQ(report::platformEnd("Windows", err), want);
}

}  // namespace
