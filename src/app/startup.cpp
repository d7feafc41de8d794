// The program's start-up, top to bottom, on the main thread.
#include "app/startup.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "app/dry.h"
#include "base/files.h"
#include "base/pattern.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The absolute, cleaned form of a path, or nullopt when it cannot be had.
// Cleaned also means no trailing separator ("g/" and "g" name one folder),
// except for a root itself.
std::optional<std::string> absolute(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(base::pathFrom(p), ec);
  if (ec) return std::nullopt;
  a = a.lexically_normal();
  if (!a.has_filename() && a != a.root_path()) a = a.parent_path();
  return base::pathText(a);
}

void removeSnapshot(const local& l) {
  if (l.snap.empty()) return;
  std::error_code ec;
  fs::remove_all(base::pathFrom(l.snap).parent_path(), ec);
}

}  // namespace

base::Result<gamecfg::Config> loadConfig(const local* l, const flags& f, std::string_view builtin) {
  if (!f.config.empty()) {
    auto bytes = base::readFile(base::pathFrom(f.config));
    if (!bytes) return base::fail(bytes.error());
    return gamecfg::Parse(*bytes);
  }
  if (!f.game.empty()) return gameDirConfig(f.game);
  if (l) return sourceConfig(*l);
  auto e = gamecfg::EmbeddedFrom(builtin);
  if (!e) return base::fail(e.error());
  if (!e->has_value())
    return base::fail(
        "this is a developer build with no game config: pass --game DIR or --config FILE (players: download the "
        "wizard from the game's release page)");
  return std::move(**e);
}

std::optional<gamecfg::Release> updateRelease(std::string_view builtin) {
  auto e = gamecfg::EmbeddedFrom(builtin);
  if (!e || !e->has_value()) return std::nullopt;
  const gamecfg::Config& c = **e;
  if (c.private_ || c.release.dev) return std::nullopt;
  return c.release;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Window& window,
        const Builtins& builtins) {
  // The built-in patterns are compiled on a thread of their own while the
  // program starts, so that a broken one still stops it at once.
  std::jthread patterns(base::compileBuiltInPatterns);
  auto parsed = parse(args, err);
  if (!parsed) {
    if (base::is(parsed.error(), errHelp)) return 0;
    err << "wizard: " << parsed.error().message() << "\n";
    return 2;
  }
  flags f = *parsed;
  if (f.ver) {
    out << version << "\n";
    return 0;
  }
  auto fail = [&](const base::Error& e) {
    err << "wizard: " << e.message() << "\n";
    return 1;
  };

  auto pins = fetch::LoadPins(builtins.pins);
  if (!pins) return fail(pins.error());

  std::optional<local> src;
  if (!f.source.empty()) {
    auto l = readSource(f.source);
    if (!l) return fail(l.error());
    src = std::move(*l);
    if (src->dirty) err << "wizard: uncommitted changes in " << src->src.Path << " are not built\n";
  }

  if (!f.patchFrom.empty()) {
    std::error_code ec;
    if (fs::exists(base::pathFrom(f.patchFrom), ec))
      if (auto a = absolute(f.patchFrom)) f.patchFrom = *a;
  }

  auto cfg = loadConfig(src ? &*src : nullptr, f, builtins.config);
  if (src) removeSnapshot(*src);  // later steps never see the snapshot
  if (!cfg) return fail(cfg.error());

  if (!f.game.empty())
    if (auto a = absolute(f.game)) f.game = *a;

  if (f.dry) {
    dry(out, *cfg, *pins, src ? &*src : nullptr, f, dryHost());
    return 0;
  }

  StartOptions o;
  o.Cfg = std::move(*cfg);
  o.Pins = std::move(*pins);
  o.Version = std::string(version);
  o.Root = f.root;
  o.DevGame = f.game;
  o.NoDialog = f.noDialog;
  o.NoUpdateCheck = f.noUpdate;
  if (src) {
    o.Source = Source{src->src, src->commit, src->dirty};
    o.Update = updateRelease(builtins.config);
  }
  o.PatchFrom = f.patchFrom;
  return window(o, err);
}

}  // namespace app
