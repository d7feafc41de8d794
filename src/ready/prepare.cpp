// Getting ready, step by step, and the host check after it.
#include "ready/prepare.h"

#include <fmt/format.h>

#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "base/process.h"
#include "hostinfo/hostinfo.h"
#include "runner/command.h"

namespace ready {

namespace {

// Readies a build folder in a fixed order: uv, git, the game's clone, then the extra downloads,
// with the doctor check afterwards. Prepare fills one Env as it goes and returns at the first
// failure. Tool look-ups, downloads and git go through the outside table, which realCalls fills
// with the real functions, so a caller can swap them. Folders of downloaded tools end up in the
// variables given to git and the Runner, so both tools must be settled before the clone. A
// developer checkout leaves early, without clone or extras. prepareAndDoctor keeps the Env even
// when the doctor call fails.
std::string shortCommit(std::string_view c) { return std::string(c.substr(0, 7)); }

}  // namespace

outside realCalls() {
  outside c;
  c.expandData = [](std::string_view form) { return hostinfo::ExpandData(form); };
  c.uvOnPath = [](const base::Scope& s) { return fetch::UVOnPath(s); };
  c.lookPath = [](std::string_view name) -> fs::path {
    auto p = base::lookPath(name);
    // An empty path stands for not found, which is what Prepare tests for.
    return p ? *p : fs::path();
  };
  c.install = [](const base::Scope& s, base::http::Client& client, std::string_view url, std::string_view sha256,
                 int64_t size, const fetch::Progress& p, const fs::path& target) {
    return fetch::Install(s, client, url, sha256, size, p, target);
  };
  c.environ = [] { return base::processEnvironment(); };
  c.free = [](const fs::path& p) { return hostinfo::Free(p); };
  c.ensure = [](const repo::Git& g, const base::Scope& s, std::string_view address, std::string_view tag,
                std::string_view commit, const std::optional<repo::Local>& local, const fs::path& folder) {
    return g.Ensure(s, address, tag, commit, local, folder);
  };
  c.entry = [](const base::Scope& s, base::http::Client& client, const fs::path& clone, const fetch::Progress& p,
               const gamecfg::Fetch& f) { return fetch::Entry(s, client, clone, p, f); };
  c.doctor = [](const runner::Runner& r, const base::Scope& s, const runner::ErrorSink& sink) {
    return r.Doctor(s, sink);
  };
  return c;
}

int64_t prepareTotal(const gamecfg::Config& cfg, const fs::path& devGame, const hostinfo::Host& host) {
  // The three steps are uv, git and the game; the developer road fetches no extras. Otherwise two
  // extras for this host make the total 5.
  if (!devGame.empty()) return 3;
  return 3 + static_cast<int64_t>(fetch::ForHost(cfg.fetch, host.fetchHost).size());
}

std::string exe(std::string_view name, const hostinfo::Host& host) {
  std::string s(name);
  if (host.windows()) s += ".exe";
  return s;
}

fs::path SeedPath(const fs::path& root) { return root / "wizard-seed.toml"; }

// A dest must pass three tests: the config's rule for local paths, no colon, and the host's path
// rules. Nothing is written here; Prepare uses the result only to refuse a bad dest before its
// download.
base::Result<fs::path> fetchPlace(const fs::path& clone, const gamecfg::Fetch& f, const hostinfo::Host& host) {
  // A colon names a drive ("C:x" is relative to that drive's own folder) or
  // a stream, so it is refused on every host, as archive entries are.
  const bool local = gamecfg::localDestFor(f.dest, host.windows()) && f.dest.find(':') == std::string::npos &&
                     hostinfo::isLocal(f.dest, host.rules);
  if (!local)
    return base::fail(fmt::format("fetch {}: dest {} is not a path inside the clone", f.name, base::quote(f.dest)));
  return clone / base::pathFrom(f.dest);
}

base::Result<Env> Prepare(const base::Scope& scope, const gamecfg::Config& cfg, const fetch::Pins& pins,
                          const fs::path& root, const fs::path& devGame, const std::optional<repo::Local>& local,
                          const Say& say, const Step& step, const outside& calls, const hostinfo::Host& host) {
  // step may be empty and is then skipped; say is called unguarded, so it must hold a function.
  auto report = [&step](int64_t done, int64_t total) {
    if (step) step(done, total);
  };

  // 1. The client, the Env and the step total.
  base::http::Client client = fetch::Client();
  Env env;
  env.Root = root;
  const std::vector<gamecfg::Fetch> extras = fetch::ForHost(cfg.fetch, host.fetchHost);
  // Counts with the same host filter as extras, so the last report reaches the total exactly.
  const int64_t total = prepareTotal(cfg, devGame, host);

  // 2. The game's saves must stay apart from the build: tested before
  // anything is written.
  if (auto it = cfg.data.find(std::string(host.target)); it != cfg.data.end()) {
    fs::path data = calls.expandData(it->second);
    // An empty expansion leaves nothing to compare, so the test is skipped.
    if (!data.empty() && hostinfo::Overlaps(base::pathText(root), base::pathText(data), host.rules))
      return base::fail(OverlapError::make(base::pathText(root), base::pathText(data)));
  }

  // 3. The build folder.
  {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec)
      return base::fail(base::wrap("cannot make the install folder",
                                   base::Error(fmt::format("mkdir {}: {}", base::pathText(root), ec.message()))));
  }
  const fs::path tools = root / "tools";

  // 4. uv.
  if (fs::path uv = calls.uvOnPath(scope); !uv.empty()) {
    // A uv from the search path adds no folder to Dirs and no count to Checked; only downloads do.
    env.UV = uv;
    say("uv: " + base::pathText(uv));
  } else {
    auto it = pins.uv.assets.find(std::string(host.pinsKey));
    if (it == pins.uv.assets.end()) return base::fail(fmt::format("no uv download pinned for {}", host.pinsKey));
    const fetch::Asset& a = it->second;
    say("uv: " + pins.uv.version + " from " + a.url);
    const fs::path dir = tools / "uv";
    if (auto st = calls.install(scope, client, a.url, a.sha256, a.size, downloadNote("uv", say), dir); !st)
      return std::unexpected(st.error());
    // The program may lie deeper than dir, so its own parent folder, not dir, goes into Dirs.
    fs::path found = fetch::Find(dir, exe("uv", host));
    if (found.empty()) return base::fail("the uv download holds no uv program");
    env.UV = found;
    env.Dirs.push_back(found.parent_path());
    ++env.Checked;
    say("uv: " + base::pathText(env.UV));
  }

  // 5.
  report(1, total);

  // 6, 7. git.
  if (fs::path git = calls.lookPath("git"); !git.empty()) {
    env.Git = git;
  } else if (!host.windows()) {
    // MinGit is a Windows program; elsewhere git comes with the system.
    return base::fail(NeedError::make("This computer has no git on its search path. Install git, then press Retry."));
  } else {
    auto it = pins.mingit.assets.find(std::string(host.pinsKey));
    if (it == pins.mingit.assets.end())
      return base::fail(fmt::format("no MinGit download pinned for {}", host.pinsKey));
    const fetch::Asset& a = it->second;
    say("git: MinGit " + pins.mingit.version + " from " + a.url);
    const fs::path dir = tools / "git";
    if (auto st = calls.install(scope, client, a.url, a.sha256, a.size, downloadNote("MinGit", say), dir); !st)
      return std::unexpected(st.error());
    const fs::path cmd = dir / "cmd";
    // Unlike uv, git is expected at one fixed place below the tool folder, without a search.
    env.Git = cmd / exe("git", host);
    std::error_code ec;
    if (!fs::is_regular_file(env.Git, ec)) return base::fail("the MinGit download holds no cmd/git.exe");
    env.Dirs.push_back(cmd);
    ++env.Checked;
  }
  say("git: " + base::pathText(env.Git));

  // 8.
  report(2, total);

  // 9. The environment of every run.
  std::vector<std::string> dirs;
  for (const auto& d : env.Dirs) dirs.push_back(base::pathText(d));
  // Built once both tools are settled, since dirs must be complete. The list separator follows
  // host.rules, not the compiling platform, so a Windows host can be tried elsewhere.
  const std::vector<std::string> vars = runner::Environ(calls.environ(), base::pathText(tools), dirs,
                                                        host.rules == hostinfo::PathRules::windows ? ';' : ':');

  // Captures vars and cfg by reference, so it may only be called inside Prepare; UV and Game must
  // be set first because the Runner is built from their text.
  auto done = [&](Env e) {
    // 18.
    e.Runner = runner::Runner{base::pathText(e.UV), base::pathText(e.Game), cfg.game.slug, vars};
    return e;
  };

  // 11. The developer road: the checkout as it is.
  if (!devGame.empty()) {
    env.Game = devGame;
    env.Dev = true;
    say("game: " + base::pathText(devGame) + " (developer mode: the checkout as it is)");
    report(3, total);
    return done(std::move(env));
  }

  // 12. Free space; a failing look-up only skips the test.
  if (auto free = calls.free(root); free && *free < needFree) return base::fail(SpaceError::make(*free, needFree));

  // 13.
  if (!local) {
    // With a local source neither test applies, so a private game or one without a tag can still
    // go on.
    if (cfg.private_)
      return base::fail("this game has no public repo to clone: run the wizard with --game DIR on your checkout");
    if (cfg.release.tag.empty())
      return base::fail("this developer build names no release tag to clone: run it with --game DIR");
  }

  // 14.
  env.Game = root / "src";
  const std::string game = base::pathText(env.Game);
  if (local)
    say(fmt::format("game: {} {} into {} (local source)", local->Path, local->Ref, game));
  else
    say(fmt::format("game: {} {} into {}", cfg.release.repo, cfg.release.tag, game));

  // 10, 15. The clone; git's error output is said indented.
  auto errLog = LogWriter([&say](const std::string& l) { say("  " + l); });
  repo::Git g{base::pathText(env.Git), vars, errLog->sink()};
  auto ensured = calls.ensure(g, scope, cfg.release.repo, cfg.release.tag, cfg.release.commit, local, env.Game);
  // Flushed before the result is tested, so git's last words without a line break are said even
  // when Ensure failed.
  errLog->Flush();
  if (!ensured) return std::unexpected(ensured.error());
  env.Local = local;
  env.Commit = ensured->Commit;
  env.Before = ensured->Before;
  // Shortened for the log only; the comparison below uses the full commits, so two that share
  // seven characters still count as a move.
  const std::string now = shortCommit(env.Commit), before = shortCommit(env.Before);
  if (env.Before.empty())
    say("game: cloned at " + now);
  else if (env.Before == env.Commit)
    say("game: already at " + now);
  else
    say("game: moved from " + before + " to " + now + "; the build folder is kept");

  // 16.
  report(3, total);

  // 17. The extra downloads for this host, into the clone.
  for (size_t i = 0; i < extras.size(); ++i) {
    const gamecfg::Fetch& f = extras[i];
    // Each dest is tested just before its own download, so a bad third one stops the run after two
    // are in place.
    if (auto place = fetchPlace(env.Game, f, host); !place) return std::unexpected(place.error());
    say("fetch: " + f.name + " into " + f.dest);
    if (auto st = calls.entry(scope, client, env.Game, downloadNote(f.name, say), f); !st)
      return std::unexpected(st.error());
    ++env.Checked;
    // With two extras the reports are 4 of 5 and 5 of 5.
    report(3 + static_cast<int64_t>(i) + 1, total);
  }

  return done(std::move(env));
}

readyResult prepareAndDoctor(const base::Scope& scope, const gamecfg::Config& cfg, const fetch::Pins& pins,
                             const fs::path& root, const fs::path& devGame, const std::optional<repo::Local>& local,
                             const Say& say, const Step& step, const outside& calls, const hostinfo::Host& host) {
  readyResult r;
  auto env = Prepare(scope, cfg, pins, root, devGame, local, say, step, calls, host);
  if (!env) {
    // env stays empty here; after a doctor failure below, err and env are both set.
    r.err = env.error();
    return r;
  }
  r.env = std::move(*env);
  say("doctor: " + runner::Display(cfg.game.slug, {"doctor", "--json"}));
  auto errLog = LogWriter([&say](const std::string& l) { say("  " + l); });
  // The Runner comes from r.env, so the move above has to be done first.
  auto doc = calls.doctor(r.env->Runner, scope, errLog->sink());
  errLog->Flush();
  if (doc)
    r.doctor = std::move(*doc);
  else
    r.err = doc.error();
  return r;
}

}  // namespace ready
