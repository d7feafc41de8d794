// The dry printout's questions answered by this computer.
#include "app/dry.h"
#include "base/files.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "runner/command.h"

namespace app {

namespace fs = std::filesystem;

// Binds each question of the dry printout to the real lookup. Nothing is looked up here: the work
// happens when `dry` calls a function. The lambdas capture nothing, so the result can be copied
// and kept freely. `host` keeps its default.
DryHost dryHost() {
  DryHost h;
  h.settings = [](std::string_view slug) { return hostinfo::LoadSettings(hostinfo::SettingsDir(slug)); };
  h.defaultRoot = [](std::string_view slug) { return base::pathText(hostinfo::DefaultRoot(slug)); };
  h.resolveOut = [](const std::string& saved, const std::string& root) {
    return hostinfo::ResolveOut(saved, base::pathFrom(root));
  };
  h.uvOnPath = []() -> std::optional<std::string> {
    fs::path uv = fetch::UVOnPath();
    // An empty path means no usable uv; as nullopt it sends `dry` on to the pinned download.
    if (uv.empty()) return std::nullopt;
    return base::pathText(uv);
  };
  h.display = [](std::string_view slug, const std::vector<std::string>& args) { return runner::Display(slug, args); };
  h.forHost = [](const std::vector<gamecfg::Fetch>& all, std::string_view host) { return fetch::ForHost(all, host); };
  return h;
}

}  // namespace app
