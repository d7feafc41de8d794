// Getting ready: a bare build folder made into a working place for the
// build command line (tools found or installed, the game source cloned at
// the pinned release, the extra downloads fetched), then the host check.
// Runs on one background task; reports only through its two callbacks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/scope.h"
#include "fetch/fetch.h"
#include "fetch/pins.h"
#include "gamecfg/gamecfg.h"
#include "hostinfo/host.h"
#include "ready/errors.h"
#include "ready/lines.h"
#include "repo/git.h"
#include "repo/local.h"
#include "runner/answers.h"
#include "runner/runner.h"

namespace ready {

namespace fs = std::filesystem;

/// Free space a clone needs: 15 GiB.
inline constexpr uint64_t needFree = uint64_t(15) << 30;

/// What getting ready produced; handed to the window whole and never
/// changed afterwards.
struct Env {
  fs::path Root;               ///< the build folder it was made for
  fs::path Game;               ///< the clone ("src" in Root), or the developer's checkout
  fs::path UV;                 ///< the uv program
  fs::path Git;                ///< the git program
  std::vector<fs::path> Dirs;  ///< folders put first on the search path (pinned tools only)
  bool Dev = false;            ///< the developer's checkout, used as it is
  std::optional<repo::Local> Local;  ///< the local source the clone was made from
  std::string Commit;          ///< the clone's commit now; empty on the developer road
  std::string Before;          ///< its commit before this run; empty for a new clone
  runner::Runner Runner;       ///< how every later request and the build start
  int Checked = 0;             ///< pinned downloads in place and checked in this run
};

/// The calls getting ready makes to the world outside, so tests can put
/// fakes in their place. `realCalls()` gives the real ones.
struct outside {
  /// A game config's data-folder form expanded on this computer ("" when it cannot be).
  std::function<fs::path(std::string_view form)> expandData;
  /// A uv of the lowest accepted version or newer on the search path, else "".
  std::function<fs::path(const base::Scope&)> uvOnPath;
  /// A program on the search path, else "".
  std::function<fs::path(std::string_view name)> lookPath;
  /// fetch::Install.
  std::function<base::Status(const base::Scope&, base::http::Client&, std::string_view url, std::string_view sha256,
                             int64_t size, const fetch::Progress&, const fs::path& target)>
      install;
  /// This process's environment, "NAME=value".
  std::function<std::vector<std::string>()> environ;
  /// hostinfo::Free.
  std::function<base::Result<uint64_t>(const fs::path&)> free;
  /// repo::Git::Ensure.
  std::function<base::Result<repo::Ensured>(const repo::Git&, const base::Scope&, std::string_view address,
                                            std::string_view tag, std::string_view commit,
                                            const std::optional<repo::Local>&, const fs::path& folder)>
      ensure;
  /// fetch::Entry.
  std::function<base::Status(const base::Scope&, base::http::Client&, const fs::path& clone, const fetch::Progress&,
                             const gamecfg::Fetch&)>
      entry;
  /// runner::Runner::Doctor.
  std::function<base::Result<runner::Doctor>(const runner::Runner&, const base::Scope&, const runner::ErrorSink&)>
      doctor;
};

/// The real outside calls.
[[nodiscard]] outside realCalls();

/// The number of steps getting ready reports: 3 with a developer checkout,
/// else 3 plus the extra downloads for this host.
[[nodiscard]] int64_t prepareTotal(const gamecfg::Config& cfg, const fs::path& devGame,
                                   const hostinfo::Host& host = hostinfo::thisHost);

/// The name of a program file on the host: "uv.exe" on Windows, "uv" elsewhere.
[[nodiscard]] std::string exe(std::string_view name, const hostinfo::Host& host = hostinfo::thisHost);

/// The seed file's path in the build folder.
[[nodiscard]] fs::path SeedPath(const fs::path& root);

/// Where an extra download's destination lands inside the clone, or
/// "fetch NAME: dest \"D\" is not a path inside the clone" for a rooted path,
/// a drive or drive-relative form, a ".." that climbs out, or a reserved
/// device name, whoever wrote the config.
[[nodiscard]] base::Result<fs::path> fetchPlace(const fs::path& clone, const gamecfg::Fetch& f,
                                                const hostinfo::Host& host);

/// Gets the build folder ready, in this order: refuses a build folder that
/// overlaps the game's data folder (before anything is written), makes the
/// folder, finds or installs uv and git, builds the environment, then
/// either takes the developer checkout as it is or tests the free space,
/// refuses a private game or a release without a tag (unless a local
/// source is given), makes the clone and fetches the extra downloads. The
/// first failure ends it; nothing done before is undone.
///
///   auto env = ready::Prepare(scope, cfg, pins, root, {}, std::nullopt, say, step);
///   if (!env) say("  " + env.error().message());
///
/// `say` gets the progress lines ("uv: ", "git: ", "game: ", "fetch: "), the
/// download percentages and git's error output; `step` (may be empty) the
/// steps done of `prepareTotal`. Both are called on the calling task.
[[nodiscard]] base::Result<Env> Prepare(const base::Scope& scope, const gamecfg::Config& cfg, const fetch::Pins& pins,
                                        const fs::path& root, const fs::path& devGame,
                                        const std::optional<repo::Local>& local, const Say& say, const Step& step,
                                        const outside& calls = realCalls(),
                                        const hostinfo::Host& host = hostinfo::thisHost);

/// Getting ready's whole answer: the Env (kept when only the host check
/// failed), the host check's answer, and the error that ended it.
struct readyResult {
  std::optional<Env> env;
  std::optional<runner::Doctor> doctor;
  std::optional<base::Error> err;
};

/// Prepare, then the host check through the Env's Runner ("doctor: " and
/// the command line said first; its error output said indented), both
/// under `scope` and with no time limit of their own: ending the scope ends
/// the downloads, git and the host check with their process trees.
[[nodiscard]] readyResult prepareAndDoctor(const base::Scope& scope, const gamecfg::Config& cfg,
                                           const fetch::Pins& pins, const fs::path& root, const fs::path& devGame,
                                           const std::optional<repo::Local>& local, const Say& say, const Step& step,
                                           const outside& calls = realCalls(),
                                           const hostinfo::Host& host = hostinfo::thisHost);

}  // namespace ready
