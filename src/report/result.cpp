// Each platform's end of a build.
#include "report/result.h"

#include <fmt/format.h>

#include "base/scope.h"
#include "report/failure.h"

namespace report {

std::vector<targetResult> doneResults(const std::vector<targetResult>& results,
                                      const std::optional<base::Error>& buildErr,
                                      const std::optional<runner::Progress>& prog,
                                      const std::string& primaryTarget) {
  if (!results.empty()) return results;
  if (buildErr) return {};
  if (prog && !prog->Bundle.empty()) return {targetResult{primaryTarget, prog->Bundle, std::nullopt}};
  return {};
}

std::string platformEnd(std::string_view name, const std::optional<base::Error>& err) {
  if (!err) return fmt::format("{}: ready", name);
  if (const buildFailure* f = failureIn(*err)) return fmt::format("{}: stopped at {}", name, f->Step);
  if (base::is(*err, base::errCanceled)) return fmt::format("{}: not built. You stopped the build.", name);
  return fmt::format("{}: not built. It shares the work that failed, so it would fail the same way.", name);
}

}  // namespace report
