// The build folder's two small services as texts: what an earlier clone in
// it is, and how much room it takes and what freeing space did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "repo/mark.h"

namespace ready {

/// The sentence that names the clone the build folder already holds, or the
/// empty text when it holds none (no marker). `localCommit` is the commit of
/// the developer's local source the wizard builds from, when it does.
///   folderFound(repo::Mark{"repo", "v1.4.0", "0123456789ab"}, "Velocitune", std::nullopt)
///     == "Build folder found: Velocitune v1.4.0 (0123456). This release will reuse it."
[[nodiscard]] std::string folderFound(const std::optional<repo::Mark>& mark, std::string_view game,
                                      const std::optional<std::string>& localCommit);

/// The size line while the build folder is measured and while a clean runs.
inline constexpr std::string_view diskMeasuring = "Build folder: measuring\u2026";
inline constexpr std::string_view diskFreeing = "Build folder: freeing space\u2026";
inline constexpr std::string_view diskNotFreed =
    "Build folder: the space could not be freed; the wizard's log says why.";
/// The confirmation before a clean.
inline constexpr std::string_view freeTitle = "Free space?";
inline constexpr std::string_view freeText =
    "This deletes the compiled program and the bundles kept in the build folder. Your game files and the "
    "translated code stay, and the output folder is not touched. The next build compiles again.";

/// "Build folder: 41.2 GB".
[[nodiscard]] std::string diskSize(uint64_t bytes);
/// "Freed 3.1 GB. Build folder: 38.1 GB".
[[nodiscard]] std::string diskFreed(int64_t freed, uint64_t bytes);

}  // namespace ready
