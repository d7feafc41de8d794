// The dry printout's questions answered by this computer.
#include <algorithm>

#include "app/dry.h"
#include "base/files.h"
#include "base/text.h"

namespace app {

DryHost dryHost() {
  DryHost h;
  h.host = thisHost();
  h.settings = [](std::string_view slug) { return hostinfo::LoadSettings(hostinfo::SettingsDir(slug)); };
  h.defaultRoot = [](std::string_view slug) { return base::pathText(hostinfo::DefaultRoot(slug)); };
  h.resolveOut = [](const std::string& saved, const std::string& root) {
    return hostinfo::ResolveOut(saved, base::pathFrom(root));
  };
  h.uvOnPath = []() -> std::optional<std::string> { return std::nullopt; };
  h.display = [](std::string_view slug, const std::vector<std::string>& args) {
    return "./" + std::string(slug) + (args.empty() ? "" : " " + base::join(args, " "));
  };
  h.forHost = [](const std::vector<gamecfg::Fetch>& all, std::string_view host) {
    std::vector<gamecfg::Fetch> out;
    for (const auto& f : all)
      if (f.hosts.empty() || std::find(f.hosts.begin(), f.hosts.end(), host) != f.hosts.end()) out.push_back(f);
    return out;
  };
  return h;
}

}  // namespace app
