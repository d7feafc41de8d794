// The calling contract of the game's build command line: how uv starts it
// and the exact words of every sub-command the wizard sends. Every other
// package that builds a command line takes its words from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace model::qln {

using Args = std::vector<std::string>;

/// The entry script of the command line in the source folder: the game's
/// slug plus ".py" (`Script("glidex")` is "glidex.py").
[[nodiscard]] std::string Script(std::string_view slug);

/// The words uv is started with before the entry script:
/// "run" "--no-project" "--quiet" "--python" "3.12" "python".
[[nodiscard]] const Args& UVPrefix();

/// The whole argument list given to uv for one sub-command: `UVPrefix`,
/// the script path (as the caller gives it, usually the source folder's
/// `Script`), then the sub-command's own words.
[[nodiscard]] Args UVArgs(std::string_view scriptPath, const Args& sub);

/// The Python version uv is asked to run the command line with.
inline constexpr std::string_view kPython = "3.12";

/// "doctor" "--json": the host check.
[[nodiscard]] Args Doctor();
/// "wizard" "font" "--json": the font check.
[[nodiscard]] Args Font();
/// "wizard" "config" "--json" "--dev": a developer checkout's game config.
[[nodiscard]] Args DevConfig();
/// "clean" "--bundles" "--build" "--yes" "--json": free the build folder.
[[nodiscard]] Args Clean();
/// "enhance" "preview" "--no-browser" "--exit-on-stdin-eof": the texture page.
[[nodiscard]] Args Preview();
/// "import" followed by the game path: the pre-step that reads the game files.
[[nodiscard]] Args Import(std::string_view dump);
/// "enhance" "hud": the pre-step that builds the HUD pack.
[[nodiscard]] Args EnhanceHud();

/// Words of the "package" sub-command and its options.
inline constexpr std::string_view kPackage = "package";
inline constexpr std::string_view kDump = "--dump";
inline constexpr std::string_view kSeedConfig = "--seed-config";
inline constexpr std::string_view kOut = "--out";
inline constexpr std::string_view kClean = "--clean";
inline constexpr std::string_view kPatchFrom = "--patch-from";
inline constexpr std::string_view kFull = "--full";
inline constexpr std::string_view kJobs = "--jobs";
inline constexpr std::string_view kPlain = "--plain";
inline constexpr std::string_view kPlan = "--plan";
inline constexpr std::string_view kJSON = "--json";

/// The line prefixes and the refusal marker of a build step's output.
inline constexpr std::string_view kBundleLine = "bundle: ";
inline constexpr std::string_view kFullLogLine = "full log: ";
inline constexpr std::string_view kPreviewLine = "preview: ";
inline constexpr std::string_view kRefused = ": refused: ";

/// The environment entry added for build steps.
inline constexpr std::string_view kBuildEnv = "CI=1";

/// The file of a game checkout that names its slug in its "[game]" section.
inline constexpr std::string_view kGameToml = "game.toml";

}  // namespace model::qln
