// The build run: each target's end, cancelling, "--clean", the seed file,
// the summary in wizard.log; and a real cancel of a whole process tree.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "../fixtures/tempdir.h"
#include "../model/fixture.h"
#include "../runner/fixture.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "report/build.h"
#include "report/failure.h"

namespace {

using namespace std::chrono_literals;
using report::Build;
using Lines = std::vector<std::string>;

// One scripted step. Its lines are printed in order; "@cancel" presses
// Cancel and then keeps the command running until it is ended, "@block"
// only keeps it running until it is ended.
struct fakeStep {
  // Lines after an "@" entry never reach the build, because Wait returns at that entry. A scripted
  // "never" after "@cancel" would show up only if the command outlived its cancelling.
  Lines lines;
  // Looked at only after the last line has been played, so a step that fails has still printed its
  // whole script. A script stopped by "@cancel" or "@block" does not get this far.
  int exit = 0;                // non-zero: the step fails with that exit status
  // Checked before the start is recorded, so such a step does not appear among the started
  // commands.
  bool startFails = false;     // the command cannot be started
  // The press comes before the start hook has returned its stepProc, so the build has no handle to
  // end the command with yet. It must remember the cancel and end the command once it has the
  // handle.
  bool cancelInStart = false;  // Cancel is pressed while the command is being started
};

// A started fake command; Wait plays its script on the build task.
struct fakeRun {
  // Points into the row's step map, which outlives the build that plays it.
  const fakeStep* step = nullptr;
  runner::LineFunc onLine;
  // The address of the test's Build pointer, not the pointer itself: the start hook is written
  // before the Build exists, and the pointer is filled in later.
  Build** build = nullptr;
  // Guards killed and killedOn, which Cancel writes on one thread while Wait reads them on
  // another.
  std::mutex mu;
  std::condition_variable cv;
  bool killed = false;
  std::thread::id killedOn;

  // Until ended; the bound only keeps a broken build from hanging the test.
  bool blockUntilKilled() {
    // The predicate is checked before the first sleep, so a Cancel that came earlier is not
    // missed. The result is false only when 30 seconds pass without one.
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 30s, [&] { return killed; });
  }
  // The error of a command ended by a signal: exit code -1 and signal 9, where a normal failure
  // carries its exit code and signal 0.
  base::Status ended() {
    return std::unexpected(base::Error::typed(base::ExitStatus{-1, 9}, "signal: killed"));
  }
  // Plays the script in a fixed order: a Cancel that came first wins, then the lines run, then the
  // exit status counts. An "@" entry leaves the loop early, so the exit status is not used for it.
  base::Status Wait() {
    {
      std::lock_guard lock(mu);
      // With cancelInStart the Cancel can arrive before Wait begins. The command must then report
      // its end without printing anything.
      if (killed) return ended();
    }
    for (const auto& line : step->lines) {
      if (line == "@cancel") {
        // This thread presses Cancel and then has to stay in Wait until the command is ended. The
        // id is kept so that the thread which ended it can be compared with this one.
        auto caller = std::this_thread::get_id();
        (*build)->cancel();
        // A build that does not end the command gives "never ended" as a failure, which no row
        // expects, instead of a silent pass.
        if (!blockUntilKilled()) return base::fail("never ended");
        // Read without the lock: Cancel sets killed and killedOn in one locked section, and
        // blockUntilKilled has already seen killed under that lock.
        EXPECT_NE(killedOn, caller) << "Cancel ended the tree on the caller's thread";
        return ended();
      }
      // Unlike "@cancel", nothing is pressed here. The Cancel must come from elsewhere, such as
      // the start hook.
      if (line == "@block") {
        if (!blockUntilKilled()) return base::fail("never ended");
        return ended();
      }
      onLine(line);
    }
    if (step->exit) return std::unexpected(base::Error::typed(base::ExitStatus{step->exit, 0},
                                                              "exit status " + std::to_string(step->exit)));
    return {};
  }
  // Only raises the flag and wakes Wait. The command counts as over when Wait returns, so the
  // build must still wait after calling this.
  base::Status Cancel() {
    std::lock_guard lock(mu);
    killed = true;
    killedOn = std::this_thread::get_id();
    cv.notify_all();
    return {};
  }
};

// The state is used as the index, so the words must stand in the order of the values of
// runner::PartState, with one word for each state used.
std::string stateWord(runner::PartState s) {
  static const char* words[] = {"waiting", "running", "done", "failed", "skipped", "stopped"};
  return words[s];
}

// Turns a result into one comparable line, such as "windows=/out/w.exe" or "windows: failed at
// compile: exit status 1". A build failure is looked for before the two plain errors, and its mark
// for a missing bundle is added only there.
std::string describe(const report::targetResult& r) {
  if (!r.Err) return r.Target + "=" + r.Bundle;
  if (const auto* f = report::failureIn(*r.Err)) {
    std::string s = r.Target + ": failed at " + f->Step + ": " + (f->Err ? f->Err->message() : "");
    if (base::is(*r.Err, report::errNoBundle)) s += " [no bundle]";
    return s;
  }
  if (base::is(*r.Err, report::errCanceled)) return r.Target + ": canceled";
  if (base::is(*r.Err, report::errNotBuilt)) return r.Target + ": not built";
  return r.Target + ": " + r.Err->message();
}

// The run's own error, without the cause: "failed at zip" rather than "failed at zip: exit status
// 1". The cause is already compared per target through describe.
std::string describeErr(const std::optional<base::Error>& e) {
  if (!e) return "none";
  if (base::is(*e, report::errCanceled)) return "canceled";
  if (const auto* f = report::failureIn(*e)) return "failed at " + f->Step;
  return e->message();
}

// The step a fake script belongs to: a package step's target, else its
// sub-command.
std::string keyOf(const runner::Args& args) { return args[0] == "package" ? args[1] : args[0]; }

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty string is found at every position and
// the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// Counts from 0: a prefix of "compiling unit " with 130 gives "compiling unit 0" to "compiling
// unit 129". An n of 0 gives an empty list.
Lines numbered(const std::string& prefix, int n) {
  Lines out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The plan line names the stages that take the place of the single part "plan" in a target's list.
// Each "==" line begins a stage, so a script that goes on from here is in "build", with "setup"
// done.
const Lines twoStages = {"plan: setup, build", "== [1/2] setup ==", "== [2/2] build =="};
// Takes `a` by value, so the shared twoStages is copied and stays as it is for the next script.
Lines then(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each row runs a real report::Build whose commands are replaced through the start hook. What the
// hooks collected is then turned into short strings and compared with the row, so a failing row
// shows as a readable difference.
TEST(Build, Scenarios) {
  struct Row {
    std::string name;
    Lines pre;      // shared steps: "import" (with the game) or "enhance" ("enhance hud")
    Lines targets;  // one package step each
    // Found by keyOf's key. A step the build starts without a script here fails with "no script
    // for ...", which then shows in the results; rows leave out targets that must not start.
    std::map<std::string, fakeStep> steps;
    bool clean = false;
    // Presets the process's record, as if a build before this one had already cleaned.
    bool cleanedBefore = false;
    bool clearFirst = false;     // "Rebuild everything" turned on again before this build
    std::string seed;            // seed text; written to the build folder when set
    // Makes the seed's folder a plain file, so that creating anything in it fails.
    bool seedUnwritable = false;
    std::string cancelBetween;   // Cancel once this step's command has ended
    // What must come of it:
    Lines results;
    // describeErr's text for the whole run: "none", "canceled" or the first failure's step.
    std::string err;
    Lines ran;    // commands started, "--clean" when it is the last argument, "(killed)" when ended
    Lines parts;  // group/name=state
    Lines log;    // first line of each entry; " …" when an excerpt follows
    // Empty when the last step named no bundle, even if an earlier target did: in the row
    // cancelled during steamos, windows has finished with /out/w.exe and this is still empty.
    std::string lastBundle;  // the end's progress record: the last step's
    bool cleanedAfter = false;
  };
  const fakeStep windowsOk{then(twoStages, {"  compile: 50% (1/2)", "bundle: /out/w.exe", "full log: /l/w.log"})};
  const fakeStep macosOk{then(twoStages, {"bundle: /out/m.app"})};
  // Fails while "compile" is under way in the stage "build". The result names the finer step,
  // "failed at compile", while the part that turns to failed is the stage, "windows/build".
  const fakeStep failsInBuild{then(twoStages, {"  compile ...", "error: no such file", "  FAILED compile  0:03"}), 1};
  // The same exit status as failsInBuild but one stage later, with "build" already done. The part
  // "windows/package" fails, and macos still runs after it.
  const fakeStep failsInPackage{{"plan: build, package", "== [1/2] build ==", "== [2/2] package ==", "  zip ...",
                                 "  FAILED zip  0:01"},
                                1};

  // The rows treat windows and steamos as sharing a build tree and macos as having its own. A
  // failure in windows' build stage therefore leaves steamos not built while macos still runs. A
  // failure before any stage, or a refusal for lack of disk space, ends the run for macos too; the
  // refusal line carries a trailing carriage return that must not hide it. When a shared step
  // fails, no target is built, and the failure has no target to be logged under, so it comes last
  // on its own.
  const std::vector<Row> rows = {
      {.name = "one target: the seed file first, one part list without groups",
       .targets = {"windows"},
       .steps = {{"windows", windowsOk}},
       .seed = "[render]\nscale = 2\n",
       .results = {"windows=/out/w.exe"},
       .err = "none",
       .ran = {"windows"},
       .parts = {"setup=done", "build=done"},
       .log = {"build done (windows): /out/w.exe"},
       .lastBundle = "/out/w.exe"},
      {.name = "a failure in the build stage spares only the other build tree",
       .targets = {"windows", "steamos", "macos"},
       .steps = {{"windows", failsInBuild}, {"macos", macosOk}},
       .results = {"windows: failed at compile: exit status 1", "steamos: not built", "macos=/out/m.app"},
       .err = "failed at compile",
       .ran = {"windows", "macos"},
       .parts = {"windows/setup=done", "windows/build=failed", "steamos/plan=waiting", "macos/setup=done",
                 "macos/build=done"},
       .log = {"build stopped (windows) at compile: ./glidex package windows --plain: exit status 1 …",
               "build: steamos not built", "build done (macos): /out/m.app"},
       .lastBundle = "/out/m.app"},
      {.name = "a failure before any stage stops every later target",
       .targets = {"windows", "macos"},
       .steps = {{"windows", {then(numbered("compiling unit ", 130), {"qln: cannot read the config"}), 2}},
                 {"macos", macosOk}},
       .results = {"windows: failed at Getting ready: exit status 2", "macos: not built"},
       .err = "failed at Getting ready",
       .ran = {"windows"},
       .parts = {"windows/plan=failed", "macos/plan=waiting"},
       .log = {"build stopped (windows) at Getting ready: ./glidex package windows --plain: exit status 2 …",
               "build: macos not built"}},
      {.name = "a command that cannot start fails like any other",
       .targets = {"windows", "macos"},
       .steps = {{"windows", {.startFails = true}}},
       .results = {"windows: failed at Getting ready: no such program", "macos: not built"},
       .err = "failed at Getting ready",
       .ran = {},
       .parts = {"windows/plan=failed", "macos/plan=waiting"},
       .log = {"build stopped (windows) at Getting ready: ./glidex package windows --plain: no such program …",
               "build: macos not built"}},
      {.name = "a shared step failing: every target not built, the run's failure logged last",
       .pre = {"import"},
       .targets = {"windows", "steamos"},
       .steps = {{"import", {{"reading the disc", "error: bad sector"}, 1}}},
       .results = {"windows: not built", "steamos: not built"},
       .err = "failed at Getting ready",
       .ran = {"import"},
       .parts = {"import=failed", "windows/plan=waiting", "steamos/plan=waiting"},
       .log = {"build: windows not built", "build: steamos not built",
               "build stopped at Getting ready: ./glidex import /game: exit status 1 …"}},
      {.name = "two failures: each keeps its record, the run reports the first",
       .targets = {"windows", "macos"},
       .steps = {{"windows", failsInPackage}, {"macos", {{"Traceback (most recent call last):", "KeyError: x"}, 3}}},
       .results = {"windows: failed at zip: exit status 1", "macos: failed at Getting ready: exit status 3"},
       .err = "failed at zip",
       .ran = {"windows", "macos"},
       .parts = {"windows/build=done", "windows/package=failed", "macos/plan=failed"},
       .log = {"build stopped (windows) at zip: ./glidex package windows --plain: exit status 1 …",
               "build stopped (macos) at Getting ready: ./glidex package macos --plain: exit status 3 …"}},
      {.name = "a refusal for lack of disk space stops every later target",
       .targets = {"windows", "macos"},
       .steps = {{"windows", {{"plan: build, package", "== [1/2] build ==", "== [2/2] package ==",
                               "package: refused: disk\r"},
                              1}},
                 {"macos", macosOk}},
       .results = {"windows: failed at package: exit status 1", "macos: not built"},
       .err = "failed at package",
       .ran = {"windows"},
       .parts = {"windows/build=done", "windows/package=failed", "macos/plan=waiting"},
       .log = {"build stopped (windows) at package: ./glidex package windows --plain: exit status 1 …",
               "build: macos not built"}},
      {.name = "cancel between commands: the next one never starts, no part stopped",
       .pre = {"import"},
       .targets = {"windows"},
       .steps = {{"import", {{"reading the disc"}}}, {"windows", windowsOk}},
       .cancelBetween = "import",
       .results = {"windows: canceled"},
       .err = "canceled",
       .ran = {"import"},
       .parts = {"import=done", "plan=waiting"},
       .log = {"build canceled by the player"}},
      {.name = "cancel during a command: its part stopped, finished targets kept",
       .targets = {"windows", "steamos", "macos"},
       .steps = {{"windows", windowsOk}, {"steamos", {then(twoStages, {"  compile ...", "@cancel", "never"})}}},
       .results = {"windows=/out/w.exe", "steamos: canceled", "macos: canceled"},
       .err = "canceled",
       .ran = {"windows", "steamos (killed)"},
       .parts = {"windows/setup=done", "windows/build=done", "steamos/setup=done", "steamos/build=stopped",
                 "macos/plan=waiting"},
       .log = {"build canceled by the player", "build done (windows): /out/w.exe"}},
      {.name = "cancel while the command is being started: it is ended at once",
       .targets = {"windows"},
       .steps = {{"windows", {.lines = {"@block"}, .cancelInStart = true}}},
       .results = {"windows: canceled"},
       .err = "canceled",
       .ran = {"windows (killed)"},
       .parts = {"plan=stopped"},
       .log = {"build canceled by the player"}},
      {.name = "clean: the first platform step cleans, once it printed its stages the next does not",
       .pre = {"enhance"},
       .targets = {"windows", "macos"},
       .steps = {{"enhance", {{"hud 1/1"}}}, {"windows", windowsOk}, {"macos", macosOk}},
       .clean = true,
       .results = {"windows=/out/w.exe", "macos=/out/m.app"},
       .err = "none",
       .ran = {"enhance", "windows --clean", "macos"},
       .parts = {"enhance hud=done", "windows/setup=done", "windows/build=done", "macos/setup=done",
                 "macos/build=done"},
       .log = {"build done (windows): /out/w.exe", "build done (macos): /out/m.app"},
       .lastBundle = "/out/m.app",
       .cleanedAfter = true},
      {.name = "clean: a step that printed no stages leaves the next one cleaning",
       .targets = {"windows", "macos"},
       .steps = {{"windows", {{"bundle: /out/w.exe"}}}, {"macos", macosOk}},
       .clean = true,
       .results = {"windows=/out/w.exe", "macos=/out/m.app"},
       .err = "none",
       .ran = {"windows --clean", "macos --clean"},
       .parts = {"windows/plan=done", "macos/setup=done", "macos/build=done"},
       .log = {"build done (windows): /out/w.exe", "build done (macos): /out/m.app"},
       .lastBundle = "/out/m.app",
       .cleanedAfter = true},
      {.name = "clean already done by an earlier build: no --clean at all",
       .targets = {"windows"},
       .steps = {{"windows", windowsOk}},
       .clean = true,
       .cleanedBefore = true,
       .results = {"windows=/out/w.exe"},
       .err = "none",
       .ran = {"windows"},
       .parts = {"setup=done", "build=done"},
       .log = {"build done (windows): /out/w.exe"},
       .lastBundle = "/out/w.exe",
       .cleanedAfter = true},
      {.name = "Rebuild everything turned on again: the next build cleans",
       .targets = {"windows"},
       .steps = {{"windows", windowsOk}},
       .clean = true,
       .cleanedBefore = true,
       .clearFirst = true,
       .results = {"windows=/out/w.exe"},
       .err = "none",
       .ran = {"windows --clean"},
       .parts = {"setup=done", "build=done"},
       .log = {"build done (windows): /out/w.exe"},
       .lastBundle = "/out/w.exe",
       .cleanedAfter = true},
      {.name = "no bundle: the part is done, the target fails, later targets still run",
       .targets = {"windows", "macos"},
       .steps = {{"windows", {{"plan: package", "== [1/1] package =="}}}, {"macos", macosOk}},
       .results = {"windows: failed at package: the build named no bundle [no bundle]", "macos=/out/m.app"},
       .err = "failed at package",
       .ran = {"windows", "macos"},
       .parts = {"windows/package=done", "macos/setup=done", "macos/build=done"},
       .log = {"build stopped (windows) at package: ./glidex package windows --plain: the build named no bundle …",
               "build done (macos): /out/m.app"},
       .lastBundle = "/out/m.app"},
      {.name = "the seed file cannot be written: nothing runs",
       .targets = {"windows", "macos"},
       .steps = {{"windows", windowsOk}, {"macos", macosOk}},
       .seed = "x = 1\n",
       .seedUnwritable = true,
       .results = {"windows: not built", "macos: not built"},
       .err = "failed at Getting ready",
       .ran = {},
       .parts = {"windows/plan=waiting", "macos/plan=waiting"},
       .log = {"build: windows not built", "build: macos not built",
               "build stopped at Getting ready: TMP/file/wizard-seed.toml: create TMP/file/wizard-seed.toml.*.tmp: "
               "Not a directory"}},
  };

  // The folder, the record and the Build are made anew for each row, so no row depends on the ones
  // before it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testfs::TempDir tmp("build-test");
    // Shared with the Build and not owned by it, because the fact that a clean was done has to
    // outlast one build. The test reads it again after the end.
    auto rec = std::make_shared<report::procRecord>();
    rec->cleaned = row.cleanedBefore;
    // Must follow the preset above: the row needs a record that said "cleaned" and was then reset,
    // so that the next build cleans again.
    if (row.clearFirst) report::clearCleaned(*rec);

    // steps and groups run side by side: entry i of one belongs to entry i of the other, so both
    // are pushed together below.
    report::buildInputs in;
    in.Run.Slug = "glidex";
    for (const auto& p : row.pre) {
      in.steps.push_back(p == "import" ? runner::Args{"import", "/game"} : runner::Args{"enhance", "hud"});
      // A shared step belongs to no target. Its empty group makes its part appear as
      // "import=done", without a prefix.
      in.groups.emplace_back();
    }
    for (const auto& t : row.targets) {
      // As the build state makes them: "--clean" inside the first one.
      runner::Args a{"package", t};
      // Comparing addresses picks the first element itself. The flag is put before "--plain" on
      // purpose, so that the build has to move it to the end or drop it; the start hook checks
      // that.
      if (row.clean && &t == &row.targets.front()) a.push_back("--clean");
      a.push_back("--plain");
      in.steps.push_back(a);
      in.groups.push_back(t);
    }
    std::filesystem::path seedFile;
    if (!row.seed.empty()) {
      auto folder = tmp.dir;
      if (row.seedUnwritable) {
        // The folder of the seed becomes a path below which nothing can be created, which gives
        // the "Not a directory" of the expected log entry.
        folder /= "file";
        runnertest::writeText(folder, "a file, not a folder");
      } else {
        // Longer than any seed in the rows: 37 characters against 19 for the "[render]" one. A
        // write that did not replace the whole file would leave a rest of the old text behind and
        // fail the comparison below.
        runnertest::writeText(folder / model::kSeedFile, "an older and much longer seed text\n\n\n");
      }
      seedFile = folder / model::kSeedFile;
      in.seedPath = seedFile.string();
      in.seed = row.seed;
    }
    in.clean = row.clean;

    // Null until the Build exists. The hooks hold it by reference and use it without a check, so
    // it must be set before b.start().
    Build* build = nullptr;
    std::vector<std::shared_ptr<fakeRun>> runs;
    Lines ran;
    // Written when a command's Wait returns and read by the parts hook, which is how a row can
    // press Cancel in the gap between two commands.
    std::string lastEnded;
    // Stands in for starting a process. The order of its steps matters: a start that fails returns
    // before anything is recorded, and the fake is complete before cancelInStart presses Cancel.
    in.start = [&](const std::vector<std::string>& extra, runner::LineFunc onLine,
                   const runner::Args& args) -> base::Result<report::stepProc> {
      EXPECT_EQ(extra, Lines{"CI=1"});
      std::string key = keyOf(args);
      // "--clean" may stand only as the last argument, so every position but the last is checked
      // here and the last one is turned into the " --clean" mark below.
      for (std::size_t i = 0; i + 1 < args.size(); ++i) EXPECT_NE(args[i], "--clean") << key;
      auto it = row.steps.find(key);
      if (it == row.steps.end()) return base::fail("no script for " + key);
      if (it->second.startFails) return base::fail("no such program");
      ran.push_back(key + (args.back() == "--clean" ? " --clean" : ""));
      auto run = std::make_shared<fakeRun>();
      run->step = &it->second;
      run->onLine = std::move(onLine);
      run->build = &build;
      runs.push_back(run);
      // An index and not a reference, because `ran` grows with later commands and may move its
      // elements.
      std::size_t at = ran.size() - 1;
      if (it->second.cancelInStart) build->cancel();
      // The two functions share one fakeRun: the build waits in the first while the second may be
      // called from another thread. They hold the run by value, so it lives as long as either of
      // them.
      return report::stepProc{[&, run, at, key] {
                                auto st = run->Wait();
                                if (run->killed) ran[at] += " (killed)";
                                // Set only after the command has ended, so a Cancel that depends
                                // on it cannot hit the command while it is running.
                                lastEnded = key;
                                return st;
                              },
                              [run] { return run->Cancel(); }, {}};
    };

    // The checks read log, pane and outcome only after b.wait() has returned, so they take no
    // lock.
    std::mutex logMu;
    Lines log, pane;
    std::optional<report::buildOutcome> outcome;
    report::buildHooks hooks;
    hooks.line = [&](std::string_view l) { pane.emplace_back(l); };
    hooks.log = [&](const std::string& e) {
      std::lock_guard lock(logMu);
      log.push_back(e);
    };
    hooks.parts = [&] {
      (void)build->snapParts();  // as the window's redraw does; it re-arms the hook
      // Stays true once the step has ended, so a later call of the hook presses Cancel again. That
      // must change nothing, and the log must still hold a single cancel entry.
      if (!row.cancelBetween.empty() && lastEnded == row.cancelBetween) build->cancel();
    };
    hooks.end = [&](report::buildOutcome o) { outcome = std::move(o); };

    Build b(in, hooks, rec);
    // Before b.start(), since the start and parts hooks may use the pointer as soon as the build
    // runs.
    build = &b;
    b.start();
    b.wait();
    ASSERT_TRUE(b.ended());
    // The end hook must have been called by the time wait returns. The checks below read the
    // outcome directly, so the test stops here without one.
    ASSERT_TRUE(outcome);

    Lines results;
    for (const auto& r : outcome->results) results.push_back(describe(r));
    EXPECT_EQ(results, row.results);
    EXPECT_EQ(describeErr(outcome->err), row.err);
    EXPECT_EQ(ran, row.ran);
    Lines parts;
    // Gives "windows/setup=done" for a grouped part and "setup=done" for one without a group, as
    // in a build for a single target.
    for (const auto& p : b.snapParts().parts)
      parts.push_back((p.Group.empty() ? "" : p.Group + "/") + p.Name + "=" + stateWord(p.State));
    EXPECT_EQ(parts, row.parts);
    Lines firstLines;
    for (const auto& e : log) {
      auto nl = e.find('\n');
      // An entry without a line break has nl at npos, and substr then takes all of it. The row's
      // folder becomes TMP, because its name differs from run to run.
      std::string first = replaceAll(e.substr(0, nl), tmp.dir.string(), "TMP");
      // Each atomic write has a temporary name of its own: keep only its shape.
      static const RE2 tmpName(R"(\.[0-9a-f]{16}\.tmp)");
      RE2::GlobalReplace(&first, tmpName, ".*.tmp");
      firstLines.push_back(first + (nl == std::string::npos ? "" : " …"));
    }
    EXPECT_EQ(firstLines, row.log);
    EXPECT_EQ(outcome->prog.Bundle, row.lastBundle);
    // Set once a step that cleaned has shown its stages. In the row where windows prints none, it
    // is the macos step that sets it.
    EXPECT_EQ(rec->cleaned, row.cleanedAfter);

    // The log pane gets the command lines and the output; wizard.log only
    // the summary above.
    if (!row.ran.empty()) {
      EXPECT_TRUE(base::startsWith(pane.front(), "$ ./glidex ")) << pane.front();
    }
    if (!row.seed.empty() && !row.seedUnwritable) {
      auto text = base::readFile(seedFile);
      // A seed that cannot be read compares as empty text and fails, since the seed is not empty
      // in this branch.
      EXPECT_EQ(text.value_or(""), row.seed);
    }
    // The first failure's tail is the log pane's last lines, "$ " lines included.
    if (const auto* f = outcome->err ? report::failureIn(*outcome->err) : nullptr; f && !row.seedUnwritable) {
      // The tail must be found as one unbroken run in the pane. An empty tail would match
      // anywhere, so it is ruled out, and a tail shorter than tailLines must begin at the pane's
      // first line: nothing may be dropped while there was still room. The row with the unwritable
      // seed is left out because no command ran there.
      auto at = std::search(pane.begin(), pane.end(), f->Tail.begin(), f->Tail.end());
      EXPECT_TRUE(!f->Tail.empty() && at != pane.end());
      EXPECT_TRUE(f->Tail.size() == report::tailLines || at == pane.begin()) << f->Tail.size();
    }
  }
}

// Both "--clean" arguments are taken out wherever they stand. With true, a single one goes behind
// "--plain", and the other arguments keep their order.
TEST(WithClean, OneAtTheEndOrNone) {
  runner::Args in{"package", "windows", "--clean", "--full", "--clean", "--plain"};
  EXPECT_EQ(report::withClean(in, true), (runner::Args{"package", "windows", "--full", "--plain", "--clean"}));
  EXPECT_EQ(report::withClean(in, false), (runner::Args{"package", "windows", "--full", "--plain"}));
  // The input still has its six arguments, so the same step can be used again for a build that
  // does not clean.
  EXPECT_EQ(in.size(), 6u);
}

// A real command line whose step left a grandchild sleeping: Cancel ends the
// whole tree and the build ends within seconds.
TEST(Build, CancelEndsTheWholeProcessTree) {
  testfs::TempDir tmp("build-cancel");
  auto pidfile = tmp.dir / "pids";
  // The pid file's path travels in the environment, and the started processes enter themselves
  // there. That is how the test learns of a grandchild it did not start itself.
  auto r = runnertest::fakeRunner("slow", {"QLN_PIDFILE=" + pidfile.string()});
  auto s = model::State::New(modeltest::config(), "windows");
  s.Dump = "/game";
  ASSERT_TRUE(s.Set("scale", "2"));
  // These inputs come from the model, and their start function is left alone, so real processes
  // are started here, unlike in the scenarios above.
  auto in = report::inputsFor(s, r, tmp.dir, (tmp.dir / "out").string());
  ASSERT_EQ(in.steps.size(), 1u);

  // Guards pane, which the line hook fills from the build while this thread searches it.
  std::mutex mu;
  std::condition_variable cv;
  Lines pane;
  std::optional<report::buildOutcome> outcome;
  report::buildHooks hooks;
  hooks.line = [&](std::string_view l) {
    std::lock_guard lock(mu);
    pane.emplace_back(l);
    cv.notify_all();
  };
  hooks.end = [&](report::buildOutcome o) { outcome = std::move(o); };
  Build b(in, hooks, std::make_shared<report::procRecord>());
  b.start();

  // Cancel is pressed only after the grandchild is known to exist. Pressed earlier, it might end
  // the command before there was a tree to end.
  auto grandchild = runnertest::waitForPids(pidfile, "grandchild");
  ASSERT_EQ(grandchild.size(), 1u);
  {
    std::unique_lock lock(mu);
    // Seeing this line shows that output reaches the pane while the command is still running. The
    // wait is bounded, so a broken pipe fails the test rather than hanging it.
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return std::find(pane.begin(), pane.end(), "  toolchain ...") != pane.end(); }));
  }
  // Read while the command is still running, so the seed must have been written before it and not
  // at the build's end.
  auto seed = base::readFile(tmp.dir / model::kSeedFile);
  // The two fallbacks differ on purpose: an unreadable file and a missing seed text give "" and
  // "?", which do not compare as equal.
  EXPECT_EQ(seed.value_or(""), s.Seed().value_or("?"));

  // A steady clock, so a change of the system time cannot distort the measured span. The span
  // covers both the press and the wait for the end.
  auto pressed = std::chrono::steady_clock::now();
  b.cancel();
  b.wait();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 5s);
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->results.size(), 1u);
  EXPECT_EQ(describe(outcome->results[0]), "windows: canceled");
  EXPECT_EQ(std::find(pane.begin(), pane.end(), "never printed"), pane.end());
  // Checked by pid after the build has ended: a tree that was only partly ended would let the
  // build finish and leave the sleeper behind. The few seconds allow for the system to clear the
  // process away.
  EXPECT_TRUE(runnertest::goneWithin(grandchild[0], 3s));
  for (long pid : runnertest::pidsOf(pidfile, "qln")) EXPECT_TRUE(runnertest::goneWithin(pid, 3s));
}

}  // namespace
