// A developer's sources of the game config: a local checkout or bundle
// snapshotted at a commit (--source), or a game checkout used as it is
// (--game), whose own command line reports the config.
#include <fmt/format.h>

#include "app/startup.h"
#include "base/files.h"
#include "base/process.h"
#include "base/scope.h"
#include "repo/git.h"

namespace app {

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

base::Result<gamecfg::Config> gameDirConfig(const std::string& folder) {
  return base::fail(fmt::format("--game {}: asking a checkout for its config is not built yet", folder));
}

base::Result<gamecfg::Config> sourceConfig(const local& l) {
  return base::fail(fmt::format("--source {}: asking a snapshot for its config is not built yet", l.src.Path));
}

}  // namespace app
