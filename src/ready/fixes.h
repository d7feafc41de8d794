// The fixes the host check names (Apple's developer tools, Homebrew and its
// installs, a package manager run with sudo): which button each gets, the
// words it runs, where brew lies, the pinned Homebrew installer and its
// wrapper, and the wait for an installer that runs on its own.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/scope.h"
#include "fetch/pins.h"
#include "runner/answers.h"

namespace ready {

namespace fs = std::filesystem;

/// Where Homebrew's brew program is looked for, in this order.
inline constexpr std::array<std::string_view, 2> brewPlaces = {"/opt/homebrew/bin/brew", "/usr/local/bin/brew"};
/// The wait between two looks for an installer's result, and how many waits at most (an hour).
inline constexpr std::chrono::seconds pollEvery{5};
inline constexpr int pollTries = 720;
/// The pinned installer and its wrapper, in the build folder's "tools" folder.
inline constexpr std::string_view homebrewInstaller = "homebrew-install.sh";
inline constexpr std::string_view homebrewRunner = "homebrew-install-run.sh";
/// The wrapper: runs the installer that lies beside it, without analytics.
inline constexpr std::string_view homebrewWrapper =
    "#!/bin/bash\n"
    "export HOMEBREW_NO_ANALYTICS=1\n"
    "exec /bin/bash \"$(dirname \"$0\")/homebrew-install.sh\"\n";

/// The first of `brewPlaces` whose status can be read, else "".
///   bool brew = !ready::BrewPath().empty();
[[nodiscard]] std::string BrewPath(const std::function<bool(const fs::path&)>& present = {});

/// This process's environment with "HOMEBREW_NO_ANALYTICS=1" appended.
[[nodiscard]] std::vector<std::string> brewEnv();

/// Downloads the pinned Homebrew installer into ROOT/tools (checked against
/// its pin), writes the wrapper beside it, both with permissions 0755, and
/// gives the wrapper's path. Any failure is returned as it stands.
[[nodiscard]] base::Result<fs::path> HomebrewScript(const base::Scope& scope, const fetch::Pins& pins,
                                                    const fs::path& root);

/// The words of a brew fix that may run: "brew", "install" and at least
/// one more word; none for anything else (an empty or malformed command).
///   brewWords("brew install sdl2 nsis") == {"brew", "install", "sdl2", "nsis"}
[[nodiscard]] std::optional<std::vector<std::string>> brewWords(std::string_view command);

/// The words after "sudo" of a package command that may run as root: an
/// install by apt, apt-get or dnf ("install") or pacman ("-S"), naming at
/// least one package, with no option but a yes-to-all; none for any other
/// command, which the player gets to copy instead.
///   sudoWords("sudo apt install -y nsis") == {"apt", "install", "-y", "nsis"}
[[nodiscard]] std::optional<std::vector<std::string>> sudoWords(std::string_view command);

/// What one fix action offers the player.
enum class fixKind {
  text,      ///< no button: the command shown as text to copy
  tools,     ///< "clt": starts Apple's installer, then waits for the tools
  brew,      ///< runs brew with `args` into the checks log
  homebrew,  ///< opens Homebrew's installer in Terminal, then waits for brew
  sudo,      ///< opens a terminal that runs `sudo` with `args`
};

/// A fix action's button (or text) and what a tap runs.
struct fixPlan {
  fixKind kind = fixKind::text;
  std::string label;              ///< the button's text, or the command to copy
  std::vector<std::string> args;  ///< brew: after "brew"; sudo: after "sudo"
};

/// The button of a fix action, with brew installed or not.
///   planFix({"brew", "brew install sdl2 nsis"}, true).label == "Install: sdl2 nsis"
[[nodiscard]] fixPlan planFix(const runner::Action& action, bool brew);

/// How a wait for an installer ended.
enum class pollEnd { present, gaveUp, stopped };

/// Tests `have`; while it is false, `pause` (one wait of `pollEvery`) and
/// tests again, at most `tries` waits. `pause` gives false when the waiting
/// must end (the window has gone): the wait then ends at once.
[[nodiscard]] pollEnd pollFor(const std::function<bool()>& have, const std::function<bool()>& pause,
                              int tries = pollTries);

}  // namespace ready
