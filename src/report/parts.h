// The words of a build's parts as the Building and Done pages show them:
// each part's status line, the overall line, and the keys that tell the
// parts apart from one redraw to the next.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "runner/checklist.h"

namespace report {

/// One part's status line:
///   running: "link · 45% · 1:02" or "link · [3/10] · 1:02"
///   done "done · 0:07", failed "failed · 0:07", stopped "stopped · 0:07",
///   skipped "not needed", waiting "waiting" ("not run" once the build ended).
[[nodiscard]] std::string partStatus(bool ended, runner::Time now, const runner::Part& p);

/// The overall line: "Part 2 of 4 · 37% · 1:05 in all". The part counted is
/// the first running one, else the last done, failed or stopped one; the
/// percentage shows only above 0.
[[nodiscard]] std::string overallText(const std::vector<runner::Part>& parts, std::chrono::nanoseconds elapsed,
                                      double fraction);

/// One key per part, the same for the same part across redraws and
/// different for any two parts of one build: its command's index, its
/// group and its name ("0:/import", "1:windows/plan"), so a shared step and
/// a stage of the same name never share one key.
[[nodiscard]] std::vector<std::string> partKeys(const std::vector<runner::Part>& parts);

/// Whether a key names a package step's placeholder part "plan".
[[nodiscard]] bool isPlanKey(const std::string& key);

/// The placeholder is about to be replaced by its stages: the stage that
/// takes its place (the new key at the placeholder's old position) inherits
/// its open log, and the placeholder's key leaves the map.
void carryPlan(std::map<std::string, bool>& open, const std::vector<std::string>& oldKeys,
               const std::vector<std::string>& newKeys);

}  // namespace report
