// The fix actions' home: how each one reaches the outside (replaceable, so
// tests put fakes in their place), the fixes under way, and the scope that
// ends their waits with the window.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"
#include "base/scope.h"
#include "fetch/pins.h"

namespace screens {

/// Held by the Checks page as `fixes`. The hooks are called on the GUI
/// thread or copied into a fix's task, so each must be safe on any thread;
/// none reads the page.
struct fixesView {
  fixesView();
  ~fixesView();
  fixesView(const fixesView&) = delete;
  fixesView& operator=(const fixesView&) = delete;

  /// Whether Apple's developer tools are installed; asks for their install.
  std::function<bool()> haveTools;
  std::function<base::Status()> installTools;
  /// `BrewPath`: Homebrew's brew, or "".
  std::function<std::string()> brewPath;
  /// `HomebrewScript` for the build folder: the wrapper's path.
  std::function<base::Result<std::filesystem::path>(const fetch::Pins&, const std::filesystem::path& root)>
      homebrewScript;
  /// Opens the wrapper in Terminal ("open -a Terminal PATH") and waits for "open".
  std::function<base::Status(const std::filesystem::path& wrapper)> openTerminal;
  /// Runs brew with the arguments in `brewEnv`, both outputs to `out`, to its end.
  std::function<base::Status(const std::filesystem::path& brew, const std::vector<std::string>& args,
                             base::ByteSink out)>
      brew;
  /// `Open` of the terminal launcher: a fixed shell text and its positional words.
  std::function<base::Status(std::string_view command, const std::vector<std::string>& args)> terminal;
  /// One wait between two looks for an installer's result; false once the
  /// window has gone.
  std::function<bool()> pause;
  /// Runs a function on the GUI thread after a delay (the wait for a build's end).
  std::function<void(int ms, std::function<void()>)> later;

  /// Ended with the window, so every wait ends with it.
  base::Scope stop;
  /// The kinds of fix under way ("clt", "homebrew", "brew"): a second tap waits.
  std::set<std::string> busy;
};

}  // namespace screens
