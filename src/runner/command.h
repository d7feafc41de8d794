// Pure pieces of running the build command line: its environment, the
// display form of a command line, a command's short name, a checkout's slug.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"

namespace runner {

/// The complete environment for uv, the build command line and git, made
/// from `base` (normally the wizard's own environment):
///
///   auto env = runner::Environ(base::processEnvironment(), tools, {uvDir, gitDir});
///
/// Drops PATH (any case; the last one's value is kept) and the variables
/// that would steer Python or uv elsewhere; keeps everything else in place;
/// then appends PATH (`dirs` first, then the inherited search path, joined
/// with `listSep`), the Python text settings, the uv folders inside `tools`
/// (only when `tools` is not empty) and git's long-path setting.
[[nodiscard]] std::vector<std::string> Environ(const std::vector<std::string>& base, const std::string& tools,
                                               const std::vector<std::string>& dirs,
                                               char listSep = base::pathListSeparator);

/// A command line as logs and error texts show it: "./slug" and the
/// arguments, each empty one or one holding a blank, tab or quote quoted.
///   Display("glidex", {"package", "windows"}) == "./glidex package windows"
[[nodiscard]] std::string Display(std::string_view slug, const std::vector<std::string>& args);

/// The leading sub-command words of an argument list:
///   CommandName({"enhance", "hud", "--jobs", "4"}) == "enhance hud"
[[nodiscard]] std::string CommandName(const std::vector<std::string>& args);

/// The slug of a developer's game checkout, from the "[game]" section of
/// its "game.toml"; "FOLDER/game.toml has no [game] slug" when none is there.
[[nodiscard]] base::Result<std::string> SlugOf(const std::filesystem::path& folder);

}  // namespace runner
