// A developer's sources of the game config: a local checkout or bundle
// snapshotted at a commit (--source), or a game checkout used as it is
// (--game), whose own command line reports the config.
#include <fmt/format.h>

#include "app/startup.h"

namespace app {

base::Result<local> readSource(std::string_view text) {
  auto src = repo::ParseSource(text);
  if (!src) return base::fail(src.error());
  return base::fail(fmt::format("--source {}: snapshots of a local source are not built yet", text));
}

base::Result<gamecfg::Config> gameDirConfig(const std::string& folder) {
  return base::fail(fmt::format("--game {}: asking a checkout for its config is not built yet", folder));
}

base::Result<gamecfg::Config> sourceConfig(const local& l) {
  return base::fail(fmt::format("--source {}: asking a snapshot for its config is not built yet", l.src.Path));
}

}  // namespace app
