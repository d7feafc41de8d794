// A developer's sources of the game config: a local checkout or bundle
// snapshotted at a commit (--source), or a game checkout used as it is
// (--game), whose own command line reports the config.
#include <filesystem>
#include <iostream>
#include <system_error>

#include <fmt/format.h>

#include "app/startup.h"
#include "base/files.h"
#include "base/process.h"
#include "base/scope.h"
#include "fetch/fetch.h"
#include "repo/git.h"
#include "runner/command.h"
#include "runner/runner.h"

namespace app {

namespace fs = std::filesystem;

// The git runner for a local source: git from the search path, the
// process's environment unchanged, its standard error dropped.
base::Result<repo::Git> sourceGit() {
  auto bin = base::lookPath("git");
  if (!bin) return base::fail("--source needs git on PATH");
  return repo::Git{base::pathText(*bin), base::processEnvironment(), {}};
}

base::Result<local> readSource(std::string_view text) {
  auto src = repo::ParseSource(text);
  if (!src) return base::fail(src.error());
  auto git = sourceGit();
  if (!git) return base::fail(git.error());
  base::Scope scope;  // no deadline: a big checkout may take long to copy
  auto ref = git->LocalRef(scope, *src);
  if (!ref) return base::fail(ref.error());
  src->Ref = *ref;
  auto snap = git->Snapshot(scope, *src, {});
  if (!snap) return base::fail(base::Error(fmt::format("--source {}: {}", text, snap.error().message()), snap.error()));
  local l;
  l.src = *src;
  l.commit = snap->Commit;
  l.dirty = git->Dirty(scope, *src);
  l.snap = base::pathText(snap->Path);
  return l;
}

namespace {

// Asks the checkout's own command line for its game config, through the uv
// found on the search path, with no tools folder and no deadline; the
// command's progress output goes to standard error.
base::Result<gamecfg::Config> askCheckout(const std::string& uv, const std::string& folder, const std::string& slug) {
  runner::Runner r{uv, folder, slug, runner::Environ(base::processEnvironment(), "", {})};
  base::Scope scope;
  return r.DevConfig(scope, [](std::string_view bytes) { std::cerr.write(bytes.data(), std::streamsize(bytes.size())); });
}

std::string uvOnPath() { return base::pathText(fetch::UVOnPath()); }

}  // namespace

base::Result<gamecfg::Config> gameDirConfig(const std::string& folder) {
  auto slug = runner::SlugOf(base::pathFrom(folder));
  if (!slug) return base::fail(slug.error());
  std::string uv = uvOnPath();
  if (uv.empty()) return base::fail("developer mode needs uv 0.5.31 or newer on PATH");
  // The folder is taken relative to the working folder; the command line
  // runs inside it, so it is handed on absolute.
  std::error_code ec;
  fs::path abs = fs::absolute(base::pathFrom(folder), ec);
  return askCheckout(uv, ec ? folder : base::pathText(abs), *slug);
}

base::Result<gamecfg::Config> sourceConfig(const local& l) {
  std::string uv = uvOnPath();
  if (uv.empty()) return base::fail("--source needs uv 0.5.31 or newer on PATH");
  auto slug = runner::SlugOf(base::pathFrom(l.snap));
  if (!slug) return base::fail(slug.error());
  return askCheckout(uv, l.snap, *slug);
}

}  // namespace app
