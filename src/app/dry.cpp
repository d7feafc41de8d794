// The dry printout.
#include "app/dry.h"

#include <memory>

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"
#include "model/banner.h"
#include "model/qln.h"
#include "model/state.h"

namespace app {

namespace {

// "release TAG COMMIT" with what the config has of the two: a developer
// config may lack either or both.
std::string releaseText(const gamecfg::Release& r) {
  // Tag comes before commit and an empty one is skipped: tag "v1" with commit "abc" gives "release
  // v1 abc", the commit alone gives "release abc".
  std::vector<std::string> words;
  for (const std::string* w : {&r.tag, &r.commit})
    if (!w->empty()) words.push_back(*w);
  return words.empty() ? "no release" : "release " + base::join(words, " ");
}

}  // namespace

void dry(std::ostream& out, const gamecfg::Config& cfg, const fetch::Pins& pins, const local* src, const flags& f,
         const DryHost& h) {
  auto line = [&](const std::string& text) { out << text << "\n"; };
  // Paths are joined by the rules of the host in `h`, not of the machine running this, so a
  // Windows host prints Windows paths anywhere.
  auto join = [&](std::string_view a, std::string_view b) { return hostinfo::joinPath(a, b, h.host.rules); };

  line(fmt::format("{} build wizard {} ({}, {})", cfg.game.name, version, releaseText(cfg.release), h.host.platform));

  const hostinfo::Settings saved = h.settings(cfg.game.slug);
  // The --root option wins over the saved folder, and the default is asked for only when both are
  // empty. The root must be settled here, since the output folder, the tools folder and the clone
  // path below build on it.
  std::string root = f.root;
  if (root.empty()) root = saved.root;
  if (root.empty()) root = h.defaultRoot(cfg.game.slug);
  line(fmt::format("build folder: {}", root));

  const hostinfo::OutDir outDir = h.resolveOut(saved.out, root);
  const std::string outText = base::pathText(outDir.dir);
  if (!outDir.reason.empty())
    line(fmt::format("output folder: {} ({})", outText, outDir.reason));
  else
    line(fmt::format("output folder: {}", outText));

  const std::string tools = join(root, "tools");
  // A uv on the search path hides the pinned one. With neither that nor a pin for this host, no uv
  // line is printed.
  if (auto uv = h.uvOnPath()) {
    line(fmt::format("uv: {} (on PATH)", *uv));
  } else if (auto it = pins.uv.assets.find(std::string(h.host.pinsKey)); it != pins.uv.assets.end()) {
    line(fmt::format("uv: {} {} sha256 {} -> {}", pins.uv.version, it->second.url, it->second.sha256,
                     join(tools, "uv")));
  }

  // MinGit is the Windows build's own fallback; the line shows that asset on
  // every host, so a printout made elsewhere still names what Windows gets.
  fetch::Asset git;
  // If the pins lack this asset, the line is still printed, with an empty address and checksum.
  if (auto it = pins.mingit.assets.find(std::string(hostinfo::windowsHost.pinsKey)); it != pins.mingit.assets.end())
    git = it->second;
  line(fmt::format("git: on PATH, else MinGit {} {} sha256 {}", pins.mingit.version, git.url, git.sha256));

  const std::string clone = join(root, "src");
  // The order of the cases matters: a private game prints no clone even when its release has a
  // tag. `parse` refuses --source together with --game, so the first two cases do not compete.
  if (src) {
    line(model::SourceBanner(src->commit, src->dirty, src->src.Path));
    line(fmt::format("clone: git clone --no-checkout -- {} {}, then {} at {}", src->src.URL(), clone, src->src.Ref,
                     src->commit));
  } else if (!f.game.empty()) {
    line(fmt::format("game: {} (developer mode)", f.game));
  } else if (cfg.private_) {
    line("clone: none (a private game: run it with --game DIR)");
  } else if (!cfg.release.tag.empty()) {
    line("clone: git " + base::join({"clone", "--branch", cfg.release.tag, "--depth", "1", "--", cfg.release.repo, clone},
                                    " "));
  } else {
    line("clone: none (a developer build with no release tag: run it with --game DIR)");
  }

  for (const auto& d : h.forHost(cfg.fetch, h.host.fetchHost))
    line(fmt::format("fetch: {} {} sha256 {} -> {}", d.name, d.url, d.sha256, d.dest));

  // The state takes shared ownership of a config, so it gets a copy of its own and the caller's
  // `cfg` stays untouched.
  auto s = model::State::New(std::make_shared<const gamecfg::Config>(cfg), h.host.target);
  s.Dump = std::string(model::kDumpWord);
  line(fmt::format("targets: {} (default {})", base::join(cfg.targets, ", "), s.Target));

  // Path, PatchFrom and NeedDisc have to be set before Steps is called below, as the commands come
  // from this state. A --patch-from value turns the fresh build into an update that needs the
  // disc.
  s.Path = "fresh";
  if (!f.patchFrom.empty()) {
    s.Path = "update";
    s.PatchFrom = f.patchFrom;
    s.NeedDisc = true;
  }
  for (const auto& step : s.Steps("", outText)) line(fmt::format("run: {}", h.display(cfg.game.slug, step)));
  line("seed: none (every option at its default)");
}

}  // namespace app
