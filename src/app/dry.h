// The dry printout: what a build with the default choices would use and
// run, written line by line without touching the network or the disk.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/flags.h"
#include "app/startup.h"
#include "fetch/pins.h"
#include "gamecfg/gamecfg.h"
#include "hostinfo/host.h"
#include "hostinfo/hostinfo.h"

namespace app {

/// What the printout asks of this computer; `dryHost` gives the real
/// answers, tests give fixed ones.
struct DryHost {
  hostinfo::Host host = hostinfo::thisHost;
  /// The saved settings of the game's settings folder (empty when none).
  std::function<hostinfo::Settings(std::string_view slug)> settings;
  /// The default build folder of the slug.
  std::function<std::string(std::string_view slug)> defaultRoot;
  /// The output folder for the saved one and the build folder, with its note.
  std::function<hostinfo::OutDir(const std::string& saved, const std::string& root)> resolveOut;
  /// A usable uv on the search path, or nullopt.
  std::function<std::optional<std::string>()> uvOnPath;
  /// A command of the build command line as logs show it.
  std::function<std::string(std::string_view slug, const std::vector<std::string>& args)> display;
  /// The extra downloads that apply to a host.
  std::function<std::vector<gamecfg::Fetch>(const std::vector<gamecfg::Fetch>&, std::string_view host)> forHost;
};

/// This computer's answers.
[[nodiscard]] DryHost dryHost();

/// Writes the printout to `out`; errors of the writer are ignored.
void dry(std::ostream& out, const gamecfg::Config& cfg, const fetch::Pins& pins, const local* src, const flags& f,
         const DryHost& h);

}  // namespace app
