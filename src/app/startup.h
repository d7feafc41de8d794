// The program's start-up: the command line, the built-in pins, a developer's
// local source, the game config, then the dry printout or the window.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/flags.h"
#include "base/error.h"
#include "fetch/pins.h"
#include "gamecfg/gamecfg.h"
#include "repo/git.h"
#include "repo/local.h"

namespace app {

/// The wizard's version, shown by --version and --dry and given to the window.
inline constexpr std::string_view version = "v2026.11.3";

/// A resolved developer's local source.
struct local {
  repo::Local src;     ///< its Ref is the resolved ref
  std::string commit;  ///< the commit the snapshot was taken at
  bool dirty = false;  ///< the checkout has uncommitted changes to tracked files
  std::string snap;    ///< the snapshot clone: "src" inside a fresh temporary folder
};

/// What the window is given of a local source.
struct Source {
  repo::Local Local;
  std::string Commit;
  bool Dirty = false;
};

/// What start-up hands to the window.
struct StartOptions {
  gamecfg::Config Cfg;
  fetch::Pins Pins;
  std::string Version;
  std::string Root;
  std::string DevGame;
  bool NoDialog = false;
  bool NoUpdateCheck = false;
  std::optional<app::Source> Source;
  std::optional<gamecfg::Release> Update;
  std::string PatchFrom;
};

/// Shows the window and runs it until it closes; gives the exit code.
using Window = std::function<int(const StartOptions&, std::ostream& err)>;

/// The built-in data start-up reads; tests replace it.
struct Builtins {
  std::string_view pins = fetch::pinsJSON();
  std::string_view config = gamecfg::embeddedBytes();
};

/// The whole start-up; gives the exit code: 0 (help, version, dry printout,
/// window closed), 1 (pins, local source or game config failed), 2 (bad
/// command line).
[[nodiscard]] int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const Window& window, const Builtins& builtins = {});

/// Resolves `--source`: parses it, finds its ref and snapshots it.
[[nodiscard]] base::Result<local> readSource(std::string_view text);
/// The game config: --config, else --game's command line, else the local
/// source's, else the built-in one.
[[nodiscard]] base::Result<gamecfg::Config> loadConfig(const local* l, const flags& f,
                                                       std::string_view builtin = gamecfg::embeddedBytes());
/// The git runner for a local source: git from the search path ("--source
/// needs git on PATH" when there is none), the environment unchanged.
[[nodiscard]] base::Result<repo::Git> sourceGit();
/// The game config that a developer's game checkout reports.
[[nodiscard]] base::Result<gamecfg::Config> gameDirConfig(const std::string& folder);
/// The game config that a local source's snapshot reports.
[[nodiscard]] base::Result<gamecfg::Config> sourceConfig(const local& l);
/// A copy of the built-in config's release, unless there is none, it cannot
/// be read, the game is private or the release is a developer's.
[[nodiscard]] std::optional<gamecfg::Release> updateRelease(std::string_view builtin = gamecfg::embeddedBytes());

/// The window (the GUI part of the entry).
[[nodiscard]] int showWindow(const StartOptions& opts, std::ostream& err);

}  // namespace app
