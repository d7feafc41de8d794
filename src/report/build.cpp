// The build run: steps, each target's end, cancelling, the end's summary.
#include "report/build.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "runner/grammar.h"
#include "report/failure.h"
#include "runner/command.h"

namespace report {

// Runs a build's commands one after another on a thread of its own and reports an end for each
// target plus the run's first error. Build::run calls runSteps, then logs the summary and calls
// the end hook. Output lines feed the log ring, the step's progress record and the checklist, and
// the ring's tail goes into a failure record. Three locks divide the shared state: procMu guards
// the running process and the cancel flag, partsMu_ the checklist, endMu_ the start and end flags.
const base::Error errNoBundle("the build named no bundle");
const base::Error errNotBuilt("not built");

const std::vector<std::string>& sharedStages() {
  static const std::vector<std::string> stages{"", "import", "setup", "generate"};
  return stages;
}

std::string buildTree(std::string_view target) { return target == "macos" ? "macos" : "windows"; }

// Old "--clean" entries are dropped first, so it can't appear twice: {"a", "--clean", "b"} gives
// {"a", "b", "--clean"} when clean is set and {"a", "b"} when not.
runner::Args withClean(const runner::Args& args, bool clean) {
  runner::Args out;
  out.reserve(args.size() + 1);
  for (const auto& a : args)
    if (a != "--clean") out.push_back(a);
  if (clean) out.emplace_back("--clean");
  return out;
}

stepStarter runnerStarter(runner::Runner r) {
  return [r = std::move(r)](const std::vector<std::string>& extra, runner::LineFunc onLine,
                            const runner::Args& args) -> base::Result<stepProc> {
    auto p = r.Start(base::Scope(), extra, std::move(onLine), args);
    if (!p) return base::fail(p.error());
    runner::Proc proc = *p;
    return stepProc{
        [proc] { return proc.Wait(); },
        [proc] { return proc.Cancel(); },
        [proc] { return proc.OutputCut(); },
    };
  };
}

void clearCleaned(procRecord& rec) {
  std::lock_guard lock(rec.procMu);
  rec.cleaned = false;
}

buildInputs inputsFor(const model::State& s, runner::Runner r, const std::filesystem::path& buildFolder,
                      std::string_view out) {
  buildInputs in;
  in.Run = std::move(r);
  in.seed = s.Seed();
  // A seed that cannot be made still names its file, so the failure says
  // which file the build could not write.
  if (!in.seed || !in.seed->empty()) in.seedPath = base::pathText(buildFolder / model::kSeedFile);
  // For an empty seed text seedPath is still empty here, and runSteps then writes no file.
  auto st = s.StepTargets(in.seedPath, out);
  in.steps = std::move(st.steps);
  in.groups = std::move(st.targets);
  in.clean = s.Clean;
  return in;
}

namespace {

std::string withExcerpt(std::string entry, const buildFailure& f) {
  auto ex = failureExcerpt(f.Tail);
  if (!ex.empty()) entry += "\n  " + base::join(ex, "\n  ");
  return entry;
}

std::string causeText(const buildFailure& f) { return f.Err ? f.Err->message() : std::string(); }

}  // namespace

void logBuildEnd(const std::vector<targetResult>& results, const std::optional<base::Error>& err,
                 const logFunc& log) {
  if (!log) return;
  if (err && base::is(*err, errCanceled)) log("build canceled by the player");
  // Set once a target's entry has carried the run's own error, so that the same failure isn't
  // logged again after the loop.
  bool told = false;
  for (const auto& r : results) {
    if (!r.Err) {
      log(fmt::format("build done ({}): {}", r.Target, r.Bundle));
    } else if (const buildFailure* f = failureIn(*r.Err)) {
      log(withExcerpt(fmt::format("build stopped ({}) at {}: {}: {}", r.Target, f->Step, f->Cmd, causeText(*f)), *f));
      if (err && err->same(*r.Err)) told = true;
    } else if (base::is(*r.Err, errNotBuilt)) {
      log(fmt::format("build: {} not built", r.Target));
    }
  }
  if (!err || told || base::is(*err, errCanceled)) return;
  if (const buildFailure* f = failureIn(*err))
    log(withExcerpt(fmt::format("build stopped at {}: {}: {}", f->Step, f->Cmd, causeText(*f)), *f));
  else
    log("build: " + err->message());
}

// ---- Build -------------------------------------------------------------------------

Build::Build(buildInputs in, buildHooks hooks, std::shared_ptr<procRecord> rec)
    : in_(std::move(in)),
      hooks_(std::move(hooks)),
      rec_(std::move(rec)),
      prog_(std::make_shared<runner::Progress>()),
      ring_(tailLines) {
  if (!in_.start) in_.start = runnerStarter(in_.Run);
  // A short list is filled up with "", so groups[j] exists for each step; a step filled in this
  // way counts as shared.
  in_.groups.resize(in_.steps.size());
  std::set<std::string> targets;
  for (const auto& g : in_.groups)
    if (!g.empty()) targets.insert(g);
  // The set counts distinct targets: two steps for one target still give an ungrouped checklist.
  parts_ = runner::NewGroupedChecklist(in_.steps, targets.size() >= 2 ? in_.groups : std::vector<std::string>{});
  std::lock_guard lock(rec_->procMu);
  // The record outlives a build. Without this reset, an earlier build's cancel would stop this one
  // before its first step.
  rec_->canceled = false;
}

Build::~Build() {
  if (task_.joinable()) {
    if (task_.get_id() == std::this_thread::get_id())
      task_.detach();  // the last owner let go inside a hook: the task is ending anyway
    else
      task_.join();
  }
  std::thread stopper;
  {
    std::lock_guard lock(rec_->procMu);
    // Moved out under the lock but joined outside it, so nobody needing procMu waits for a process
    // tree to end. Destroying a thread that is still joinable would terminate the program.
    stopper = std::move(stopper_);
  }
  if (stopper.joinable()) stopper.join();
}

void Build::start() {
  {
    std::lock_guard lock(endMu_);
    if (started_) return;
    started_ = true;
  }
  task_ = std::thread([this] { run(); });
}

// Sets the flag and looks for a process under one lock. runSteps records its process and reads the
// flag under the same lock, so either this call finds the process or the run finds the flag.
void Build::cancel() {
  std::lock_guard lock(rec_->procMu);
  if (rec_->canceled) return;
  rec_->canceled = true;
  // Between commands (or while one is being started, which the build task
  // sees when it records the process) there is nothing to end here.
  if (!rec_->proc || stopper_.joinable()) return;
  // Ending a tree can take a while (taskkill waits for every process), so
  // it runs on a task of its own and the caller, the window, goes on.
  stopper_ = std::thread([this, p = *rec_->proc] { endTree(p); });
}

// Must not be called from a hook on the build task: ended_ is set only after the hooks have
// returned, so the wait would never finish.
void Build::wait() const {
  std::unique_lock lock(endMu_);
  endCv_.wait(lock, [this] { return !started_ || ended_; });
}

bool Build::ended() const {
  std::lock_guard lock(endMu_);
  return !started_ || ended_;
}

partsSnap Build::snapParts() {
  std::lock_guard lock(partsMu_);
  // Cleared under the same lock as the copy, so a change made after the copy calls the parts hook
  // again.
  armed_ = false;
  return {parts_.Snapshot(), parts_.Fraction()};
}

std::string Build::partLines(std::size_t i) const {
  std::lock_guard lock(partsMu_);
  if (i >= parts_.Parts.size()) return {};
  return base::join(parts_.Parts[i]->Lines, "\n");
}

// Applies a change under partsMu_ and calls the hook only for the first change since the last
// snapshot. The hook runs after the lock is released, so it can call snapParts without
// deadlocking.
template <typename F>
void Build::partsDo(F&& change) {
  bool arm = false;
  {
    std::lock_guard lock(partsMu_);
    change(parts_);
    arm = !armed_;
    armed_ = true;
  }
  if (arm && hooks_.parts) hooks_.parts();
}

void Build::endTree(const stepProc& p) {
  if (!p.Cancel) return;
  auto st = p.Cancel();
  // A command that ended by itself meanwhile has no tree left to end.
  if (!st && !base::is(st.error(), base::errProcessDone) && hooks_.log) hooks_.log("cancel: " + st.error().message());
}

void Build::logLine(std::string_view line) {
  if (hooks_.line) hooks_.line(line);
  // ringNext_ is the slot to write next; once the ring is full, it is also the oldest line, which
  // is overwritten here.
  ring_[ringNext_].assign(line);
  ringNext_ = (ringNext_ + 1) % ring_.size();
  if (ringSize_ < ring_.size()) ++ringSize_;
}

std::vector<std::string> Build::tail() const {
  std::vector<std::string> out;
  out.reserve(ringSize_);
  // Finds the oldest kept line. With 4 slots, 2 lines and ringNext_ 2, (2 + 4 - 2) % 4 = 0; when
  // full with ringNext_ 1, (1 + 4 - 4) % 4 = 1. Adding the size before subtracting keeps the
  // unsigned value from wrapping.
  std::size_t first = (ringNext_ + ring_.size() - ringSize_) % ring_.size();
  for (std::size_t i = 0; i < ringSize_; ++i) out.push_back(ring_[(first + i) % ring_.size()]);
  return out;
}

void Build::run() {
  stepsEnd end = runSteps();
  // A cancel's own task may still be ending the tree; its note belongs
  // before the summary.
  std::thread stopper;
  {
    std::lock_guard lock(rec_->procMu);
    stopper = std::move(stopper_);
  }
  if (stopper.joinable()) stopper.join();
  logBuildEnd(end.results, end.err, hooks_.log);
  // The results and the error are moved out here, so the summary has to be logged before this.
  if (hooks_.end) hooks_.end(buildOutcome{std::move(end.results), std::move(end.err), *prog_});
  {
    std::lock_guard lock(endMu_);
    ended_ = true;
  }
  endCv_.notify_all();
}

Build::stepsEnd Build::runSteps() {
  stepsEnd out;
  auto has = [&](const std::string& target) {
    return std::any_of(out.results.begin(), out.results.end(), [&](const targetResult& r) { return r.Target == target; });
  };
  auto add = [&](targetResult r) {
    // A target's first end stays, which lets markRest sweep over targets that already have one.
    if (!has(r.Target)) out.results.push_back(std::move(r));
  };
  // Every target from step k on that has no end yet gets `e`.
  auto markRest = [&](std::size_t k, const base::Error& e) {
    for (std::size_t i = k; i < in_.steps.size(); ++i)
      if (!in_.groups[i].empty()) add({in_.groups[i], "", e});
  };

  if (!in_.seedPath.empty()) {
    base::Status wrote = in_.seed ? base::writeFileAtomic(base::pathFrom(in_.seedPath), *in_.seed)
                                  : base::Status(std::unexpected(in_.seed.error()));
    if (!wrote) {
      // No command has run yet. The targets only get errNotBuilt; the cause travels in out.err,
      // and logBuildEnd tells it after their entries.
      markRest(0, errNotBuilt);
      buildFailure f;
      f.Step = "Getting ready";
      f.Cmd = in_.seedPath;
      f.Err = wrote.error();
      out.err = f.asError();
      return out;
    }
  }

  std::set<std::string> broken;  // build trees whose "build" stage failed in this run
  for (std::size_t j = 0; j < in_.steps.size(); ++j) {
    const std::string& group = in_.groups[j];
    bool clean = false;
    bool stop = false;
    {
      std::lock_guard lock(rec_->procMu);
      stop = rec_->canceled;
      // Decided anew for each step: once a target step has set cleaned, the later ones run without
      // "--clean".
      clean = in_.clean && !rec_->cleaned;
    }
    if (stop) {
      partsDo([](runner::Checklist& c) { c.Stop(runner::Clock::now()); });
      markRest(j, errCanceled);
      out.err = errCanceled;
      return out;
    }
    // Skips only targets of the broken tree. After a "windows" tree failure, a later "macos"
    // target still gets its turn.
    if (!group.empty() && broken.contains(buildTree(group))) {
      add({group, "", errNotBuilt});
      continue;
    }

    runner::Args args = in_.steps[j];
    if (!group.empty()) {
      args = withClean(args, clean);
      // A fresh record keeps the previous target's stage and bundle from counting for this one.
      // The first step uses the record made by the constructor.
      if (j > 0) prog_ = std::make_shared<runner::Progress>();
    }
    std::shared_ptr<runner::Progress> prog = prog_;
    std::string display = runner::Display(in_.Run.Slug, args);
    std::string head = "$ " + display;
    logLine(head);
    partsDo([&](runner::Checklist& c) {
      auto now = runner::Clock::now();
      c.StartCommand(int(j), now);
      c.Feed(head, now);
    });

    // Holds prog by value, so the reader task keeps feeding its own step's record whatever prog_
    // points to later.
    auto onLine = [this, prog](std::string_view line) {
      logLine(line);
      prog->Feed(line);
      partsDo([line](runner::Checklist& c) { c.Feed(line, runner::Clock::now()); });
    };
    auto started = in_.start({"CI=1"}, onLine, args);
    base::Status result;
    bool canceled = false;
    if (!started) {
      partsDo([&](runner::Checklist& c) { c.EndCommand(std::unexpected(started.error()), false, runner::Clock::now()); });
      result = std::unexpected(started.error());
    } else {
      bool late = false;
      {
        std::lock_guard lock(rec_->procMu);
        rec_->proc = *started;
        // A cancel that came while the command was being started found no
        // process to end; it is ended here instead of being lost.
        late = rec_->canceled;
      }
      if (late) endTree(*started);
      // Waits without procMu, or cancel could not get in to end the command.
      result = started->Wait();
      {
        std::lock_guard lock(rec_->procMu);
        // Clearing the process and reading the flag under one lock leaves no gap: a later cancel
        // finds no process, and the check at the top of the next round sees its flag.
        rec_->proc.reset();
        canceled = rec_->canceled;
      }
      if (started->OutputCut && started->OutputCut() && hooks_.log)
        hooks_.log(fmt::format("runner: {} exited but a process it started kept its output open; stopped reading",
                               display));
      partsDo([&](runner::Checklist& c) { c.EndCommand(result, canceled, runner::Clock::now()); });
    }

    // A command that ended before any step was seen may not have cleaned, so the next target step
    // gets "--clean" again. This comes before the cancel and failure branches, so a step that
    // failed later still counts as having cleaned.
    if (!group.empty() && clean && !prog->Steps.empty()) {
      std::lock_guard lock(rec_->procMu);
      rec_->cleaned = true;
    }
    // The cancel wins over the command's own result: even a step that succeeded is marked
    // cancelled.
    if (canceled) {
      markRest(j, errCanceled);
      out.err = errCanceled;
      return out;
    }
    if (result && !group.empty() && prog->Bundle.empty()) result = std::unexpected(errNoBundle);
    if (!result) {
      // The ring is not emptied between steps, so after a short command the tail can reach back
      // into the previous step's lines.
      buildFailure f = failure(*prog, display, result.error(), tail());
      base::Error fe = f.asError();
      if (!out.err) out.err = fe;
      if (group.empty()) {
        // Starts at j + 1 because a shared step has no target of its own to mark.
        markRest(j + 1, errNotBuilt);
        return out;
      }
      add({group, "", fe});
      const auto& shared = sharedStages();
      // A failure in a shared stage, or one refused with "disk", ends the run for all later
      // targets. A failure in "build" rules out the rest of its tree, and in another stage it
      // costs this target alone.
      if (std::find(shared.begin(), shared.end(), prog->Stage) != shared.end() || runner::grammar::refusedCode(f.Tail) == "disk") {
        markRest(j + 1, errNotBuilt);
        return out;
      }
      if (prog->Stage == "build") broken.insert(buildTree(group));
      continue;
    }
    if (!group.empty()) add({group, prog->Bundle, std::nullopt});
  }
  return out;
}

}  // namespace report
