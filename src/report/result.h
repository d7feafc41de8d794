// Each platform's end of a build, as the Done page and the help report read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "runner/progress.h"

namespace report {

/// One target's end of a build.
struct targetResult {
  std::string Target;
  std::string Bundle;  ///< path of the finished bundle; empty when not built
  std::optional<base::Error> Err;  ///< none when built
};

/// The results a finished build shows: the build's own results when there
/// are any; none when there are none and the build ended with an error;
/// otherwise one result of the primary target when the progress record holds
/// a bundle path; else none.
[[nodiscard]] std::vector<targetResult> doneResults(const std::vector<targetResult>& results,
                                                    const std::optional<base::Error>& buildErr,
                                                    const std::optional<runner::Progress>& prog,
                                                    const std::string& primaryTarget);

/// One line on how a platform's build ended, with its short name:
///   "Windows: ready", "Windows: stopped at build: link", ...
[[nodiscard]] std::string platformEnd(std::string_view name, const std::optional<base::Error>& err);

}  // namespace report
