// Where a build stopped: the failure record, the excerpt of what the build
// printed last, and the clock format of elapsed times.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "base/error.h"
#include "runner/progress.h"

namespace report {

/// How many of the build log's last lines a failure keeps.
inline constexpr int tailLines = 120;

/// Where a build stopped, in words the player understands, and what the
/// build command line printed last. It travels as an error value:
///
///   auto f = report::failure(prog, "./qln package windows", err, tail);
///   base::Error e = f.asError();          // "./qln package windows: exit status 2"
///   base::is(e, cause);                   // true: the chain sees through it
///   if (auto* r = base::as<report::buildFailure>(e)) r->Step ...
struct buildFailure {
  std::string Step;   ///< the player-facing step name; "Getting ready" when nothing better is known
  std::string Cmd;    ///< the failed command's display form (no "$ "), or the seed file's path
  std::string Stage;  ///< the progress's stage, possibly empty
  std::string Label;  ///< the progress's label of the failed step
  std::optional<base::Error> Err;  ///< the cause
  std::vector<std::string> Tail;   ///< the build log's last lines when the failure was recorded
  std::string Log;    ///< the build command line's own full log, empty when none was printed

  /// "Cmd: cause" when Cmd is set, else the cause's text alone.
  [[nodiscard]] std::string Error() const;
  /// The record as an error: its text is `Error()`, its cause is `Err`, and
  /// `base::as<buildFailure>` finds the record along any chain holding it.
  [[nodiscard]] base::Error asError() const;
};

/// The failure record along the error's chain of causes, or nullptr.
[[nodiscard]] const buildFailure* failureIn(const base::Error& err);

/// A new record for the step that just ended, from its progress record, the
/// command's display form, its error and the build log's last lines.
[[nodiscard]] buildFailure failure(const runner::Progress& prog, std::string cmd, base::Error err,
                                   std::vector<std::string> tail);

/// The last build's failure: none while a build runs, after a build without
/// error or one the player cancelled; the record in the build error's chain
/// when there is one; otherwise a "Getting ready" record of that error with
/// the build log's last lines, named from the progress record when one exists.
[[nodiscard]] std::optional<buildFailure> lastFailure(bool building, const std::optional<base::Error>& buildErr,
                                                      const std::optional<runner::Progress>& prog,
                                                      const std::vector<std::string>& tail);

/// The step where the progress stopped, as the player reads it:
///   Failed, else "Stage: Label" (unless Label already starts so), else
///   Label, else Stage, else "Getting ready".
[[nodiscard]] std::string failedStep(const runner::Progress& p);
/// The label of the failed step: Failed, else Label (possibly empty).
[[nodiscard]] std::string failedLabel(const runner::Progress& p);

/// Compiler and tool error lines ("error:", "fatal error:", "FAILED: ").
[[nodiscard]] const RE2& errorLineRE();

/// The few lines that tell what went wrong: the last Python traceback (at
/// most 40 lines), else the error lines (at most 20, each text once) and the
/// last 12 non-blank lines. Each line loses its trailing blanks, goes
/// through `redact` when one is given, and is cut to 200 characters: a line
/// for a report is redacted whole, since a cut can leave half of a secret
/// or an address that no rule knows any more.
///
///   failureExcerpt(tail, [&](std::string_view l) { return scrub.scrub(l); });
[[nodiscard]] std::vector<std::string> failureExcerpt(
    const std::vector<std::string>& lines, const std::function<std::string(std::string_view)>& redact = {});

/// The text when it has at most `limit` code points, else its first
/// limit-1 code points and "…" (exactly `limit` code points).
[[nodiscard]] std::string cut(std::string_view s, std::size_t limit);

/// Elapsed time as "m:ss" under an hour, else "h:mm:ss"; negative is 0:00,
/// fractions of a second are dropped.
[[nodiscard]] std::string fmtClock(std::chrono::nanoseconds d);

}  // namespace report
