// The help report.
#include "report/help.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/process.h"
#include "base/scope.h"
#include "base/text.h"
#include "report/scrub.h"

namespace report {

namespace {

constexpr std::size_t titleLimit = 120;

// The same failure, whether or not the build run made one error value of
// it for both the run and the target's result.
bool sameFailure(const buildFailure& a, const buildFailure& b) {
  if (&a == &b) return true;
  bool errs = a.Err.has_value() == b.Err.has_value() && (!a.Err || a.Err->same(*b.Err));
  return errs && a.Step == b.Step && a.Cmd == b.Cmd && a.Stage == b.Stage && a.Label == b.Label &&
         a.Log == b.Log && a.Tail == b.Tail;
}

// A fence longer than any run of backticks inside, so an excerpt cannot
// close the block early.
std::string fenceFor(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& l : lines) {
    std::size_t run = 0;
    for (char c : l) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

}  // namespace

std::vector<std::string> computerFacts(const std::optional<runner::Doctor>& doctor, std::string_view platformKey,
                                       bool deck, int logicalCores,
                                       const std::function<std::string(int64_t)>& sizeText) {
  std::string os, arch;
  if (doctor && !doctor->Host.OS.empty()) {
    os = doctor->Host.OS;
    arch = doctor->Host.Arch;
  } else {
    std::size_t dash = platformKey.find('-');
    os = std::string(platformKey.substr(0, dash));
    arch = dash == std::string_view::npos ? "" : std::string(platformKey.substr(dash + 1));
  }
  if (deck) os = "steamos";
  std::vector<std::string> out = {std::string(base::trim(os + " " + arch))};
  const runner::Resources* r = doctor && doctor->Resources ? &*doctor->Resources : nullptr;
  if (r && r->MemTotal) {
    if (r->MemAvailable)
      out.push_back(fmt::format("{} memory ({} free)", sizeText(*r->MemTotal), sizeText(*r->MemAvailable)));
    else
      out.push_back(fmt::format("{} memory", sizeText(*r->MemTotal)));
  }
  out.push_back(fmt::format("{} cores", r && r->Cores ? *r->Cores : logicalCores));
  return out;
}

std::string pathLine(const model::State& st) {
  std::string path = st.Path.empty() ? "not chosen yet" : st.Update() ? "Update build" : "Fresh build";
  std::vector<std::string> builds = st.Builds();
  std::string platforms = builds.empty() ? "none" : base::join(builds, ", ");
  std::vector<std::string> opts;
  if (st.Cfg) {
    for (const gamecfg::Option& o : st.Cfg->options) {
      auto it = st.values.find(o.key);
      if (it == st.values.end() || it->second.empty() || it->second == o.DefaultValue()) continue;
      opts.push_back(o.kind == "bool" && it->second == "true" ? o.key : o.key + "=" + it->second);
    }
  }
  if (st.Clean) opts.push_back("clean");
  if (st.Jobs > 0) opts.push_back(fmt::format("jobs={}", st.Jobs));
  return fmt::format("Path: {} · platforms: {} · options: {}", path, platforms,
                     opts.empty() ? "defaults" : base::join(opts, ", "));
}

std::string failureLog(const buildFailure& f, const std::optional<base::Error>& buildErr,
                       const std::optional<runner::Progress>& prog) {
  if (!f.Log.empty()) return f.Log;
  // A step's own record with no full log: the progress record may already
  // belong to a later platform's step, so it is not asked.
  bool recorded = buildErr && failureIn(*buildErr);
  if (!recorded && prog) return prog->Log;
  return "";
}

std::filesystem::path failedLogDir(const std::optional<buildFailure>& f, const std::optional<base::Error>& buildErr,
                                   const std::optional<runner::Progress>& prog,
                                   const std::optional<std::filesystem::path>& game) {
  std::string log = f ? failureLog(*f, buildErr, prog) : prog ? prog->Log : "";
  if (!log.empty()) return std::filesystem::path(log).parent_path();
  if (game) return *game / "build-logs";
  return {};
}

bool gameTrouble(const helpState& st) {
  if (st.err || st.building) return false;
  if (st.buildErr && base::is(*st.buildErr, base::errCanceled)) return false;
  if (auto f = lastFailure(st.building, st.buildErr, st.prog, st.buildTail))
    return f->Stage == "build" && base::startsWith(f->Label, "build ");
  if (st.onDone && !st.buildErr) {
    for (const targetResult& r : doneResults(st.results, st.buildErr, st.prog, st.primaryTarget))
      if (!r.Bundle.empty() && !r.Err) return true;
  }
  return false;
}

helpText helpReport(const helpState& st, const scrubber& scrub) {
  std::vector<std::string> lines = {
      fmt::format("### {} build wizard report", st.game),
      st.pins,
      fmt::format("Computer: {}", base::join(st.computer, " · ")),
      st.path,
  };
  if (st.checked > 0) lines.push_back(fmt::format("Downloads checked: {}", st.checked));

  std::string title;
  std::vector<std::string> excerptOf;
  std::optional<buildFailure> f;
  if (st.err) {
    lines.push_back(fmt::format("Error: {}", st.err->message()));
    lines.push_back(fmt::format("Page: {}", st.page));
    title = fmt::format("{}: wizard error", st.game);
  } else if (st.building) {
    lines.push_back(fmt::format("Building: {} in", fmtClock(st.sinceStart)));
    excerptOf = st.buildTail;
  } else if (st.buildErr && base::is(*st.buildErr, base::errCanceled)) {
    lines.push_back("Stopped at: the player stopped the build");
  } else if ((f = lastFailure(st.building, st.buildErr, st.prog, st.buildTail))) {
    title = fmt::format("{}: the build stopped at {}", st.game, f->Step);
    std::vector<std::string> pieces = {f->Step};
    if (st.results.size() >= 2) {
      for (const targetResult& r : st.results) {
        const buildFailure* rf = r.Err ? failureIn(*r.Err) : nullptr;
        if (rf && sameFailure(*rf, *f)) {
          pieces.push_back(r.Target);
          break;
        }
      }
    }
    if (f->Err) {
      if (const base::ExitStatus* x = base::as<base::ExitStatus>(*f->Err))
        pieces.push_back(fmt::format("exit status {}", x->code));
      else
        pieces.push_back(f->Err->message());
    }
    if (st.took) pieces.push_back(fmt::format("{} in", fmtClock(*st.took)));
    lines.push_back(fmt::format("Stopped at: {}", base::join(pieces, " · ")));
    if (!f->Cmd.empty()) lines.push_back(fmt::format("Command: {}", f->Cmd));
    if (std::string log = failureLog(*f, st.buildErr, st.prog); !log.empty())
      lines.push_back(fmt::format("Log: {}", log));
    excerptOf = f->Tail;
  } else if (st.readyErr) {
    title = fmt::format("{}: getting ready stopped", st.game);
    lines.push_back(fmt::format("Stopped at: getting ready · {}", st.readyErr->message()));
    excerptOf = st.readyTail;
  } else {
    lines.push_back(fmt::format("Page: {}", st.page));
  }

  // Each output line is redacted whole before the excerpt cuts it: a cut
  // through "https://ann:secret@host" or an e-mail address leaves a piece
  // that no rule recognises.
  std::vector<std::string> excerpt =
      failureExcerpt(excerptOf, [&scrub](std::string_view l) { return scrub.scrub(l); });
  if (!excerpt.empty()) {
    std::string fence = fenceFor(excerpt);
    lines.push_back("Last lines:");
    lines.push_back(fence + "text");
    lines.insert(lines.end(), excerpt.begin(), excerpt.end());
    lines.push_back(fence);
  }
  if (title.empty()) title = fmt::format("{}: build wizard help", st.game);
  return {cut(scrub.scrub(title), titleLimit), scrub.scrub(base::join(lines, "\n"))};
}

}  // namespace report
