// The help report: what wizard and release run on what computer, along
// which path, and where and how things went wrong, redacted before anyone
// sees it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/state.h"
#include "report/failure.h"
#include "report/result.h"
#include "runner/answers.h"
#include "runner/progress.h"

namespace report {

class scrubber;

/// The window's state the report is made from, copied on the GUI thread.
struct helpState {
  std::string game;                   ///< the game config's name
  std::string pins;                   ///< the version summary
  std::vector<std::string> computer;  ///< computerFacts
  std::string path;                   ///< pathLine
  int checked = 0;                    ///< downloads checked by getting ready (0 before it ended well)
  std::optional<base::Error> err;     ///< the error help was asked for, or none
  std::string page;                   ///< the current page's title
  bool onDone = false;                ///< the current page is the Done page
  bool building = false;
  std::chrono::nanoseconds sinceStart{0};        ///< time since the running build started
  std::optional<std::chrono::nanoseconds> took;  ///< the last build's duration, when it has ended
  std::optional<base::Error> buildErr;           ///< the last build's error
  std::vector<targetResult> results;             ///< the last build's results
  std::optional<runner::Progress> prog;          ///< the current progress record
  std::string primaryTarget;                     ///< the state's primary target
  std::vector<std::string> buildTail;            ///< the build log's last lines
  std::optional<base::Error> readyErr;           ///< getting ready's error, when it failed
  std::vector<std::string> readyTail;            ///< the getting-ready log's last lines
};

/// The report's title and body, both redacted.
struct helpText {
  std::string title;  ///< at most 120 characters
  std::string body;   ///< lines joined by "\n", no final line break
};

/// The report for the state:
///
///   auto [title, body] = report::helpReport(state, scrub);
[[nodiscard]] helpText helpReport(const helpState& st, const scrubber& scrub);

/// The facts of the computer line: system and processor, memory, cores.
/// Without a host-check answer the system and processor come from the
/// build's platform key ("windows-amd64"); sizes go through `sizeText`.
[[nodiscard]] std::vector<std::string> computerFacts(const std::optional<runner::Doctor>& doctor,
                                                     std::string_view platformKey, bool deck, int logicalCores,
                                                     const std::function<std::string(int64_t)>& sizeText);

/// "Path: … · platforms: … · options: …" for the state's choices.
[[nodiscard]] std::string pathLine(const model::State& st);

/// The full log of the failed step: the record's own, or the progress
/// record's when the failure was not recorded by a step (then both come
/// from the same progress). Never the log of a later platform's step.
[[nodiscard]] std::string failureLog(const buildFailure& f, const std::optional<base::Error>& buildErr,
                                     const std::optional<runner::Progress>& prog);

/// Where the failed build's logs lie: the folder of its full log; else the
/// "build-logs" folder in the game's source (`game`, set once getting ready
/// has produced its result); else empty.
[[nodiscard]] std::filesystem::path failedLogDir(const std::optional<buildFailure>& f,
                                                 const std::optional<base::Error>& buildErr,
                                                 const std::optional<runner::Progress>& prog,
                                                 const std::optional<std::filesystem::path>& game);

/// Whether the player's trouble is about compiling or playing the game
/// rather than the wizard.
[[nodiscard]] bool gameTrouble(const helpState& st);

}  // namespace report
