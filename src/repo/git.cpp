// Git runs and the game source clone.
#include "repo/git.h"

#include <algorithm>
#include <random>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"
#include "base/credentials.h"
#include "base/lines.h"
#include "base/text.h"

namespace repo {

namespace {

std::string shortCommit(std::string_view c) { return c.empty() ? "no commit" : std::string(c.substr(0, 12)); }

base::Error pathError(const fs::path& p, const std::error_code& ec) {
  return base::Error(fmt::format("{}: {}", base::pathText(p), ec.message()));
}

bool hasEntry(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Lines of git's text output, each without its ending.
std::vector<std::string_view> outputLines(std::string_view out) {
  std::vector<std::string_view> lines;
  while (!out.empty()) {
    auto nl = out.find('\n');
    std::string_view line = out.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    out.remove_prefix(nl + 1);
  }
  return lines;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

std::vector<std::string> CloneArgs(std::string_view tag, std::string_view address, std::string_view dest) {
  return {"clone", "--branch", std::string(tag), "--depth", "1", "--", std::string(address), std::string(dest)};
}

base::Error movedTag(std::string_view address, std::string_view tag, std::string_view pinned,
                     std::string_view found) {
  return base::Error(fmt::format(
      "the tag {} of {} is {}, but this wizard was built for {}: the tag moved; download the wizard "
      "again from the release page",
      tag, base::redactCredentials(address), shortCommit(found), shortCommit(pinned)));
}

std::vector<std::string> lineEndingOnly(std::string_view statusZ, std::string_view diffZ) {
  std::set<std::string, std::less<>> changed;
  for (const auto& name : base::split(diffZ, std::string_view("\0", 1)))
    if (!name.empty()) changed.insert(name);
  std::vector<std::string> out;
  for (const auto& rec : base::split(statusZ, std::string_view("\0", 1))) {
    // "1 XY sub mH mI mW hH hI path": eight blank-ended fields, then the path,
    // which may itself hold (or begin with) blanks.
    std::string_view rest = rec;
    std::vector<std::string_view> f;
    while (f.size() < 8) {
      auto sp = rest.find(' ');
      if (sp == std::string_view::npos) break;
      f.push_back(rest.substr(0, sp));
      rest.remove_prefix(sp + 1);
    }
    if (f.size() != 8 || f[0] != "1" || f[1] != ".M") continue;
    if (!changed.contains(rest)) out.emplace_back(rest);
  }
  return out;
}

base::Result<std::string> Git::runRaw(const base::Scope& scope, const fs::path& folder,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::string>& extraVars) const {
  base::Command c;
  c.program = base::pathFrom(Bin);
  if (!Bin.empty() && !c.program.has_parent_path()) {
    // A bare name comes only from the search path: started as it stands, it
    // would be a program of that name in the current folder.
    auto found = base::lookPath(Bin);
    if (!found)
      return base::fail(base::Error(
          fmt::format("git {}: {}", base::redactCredentials(base::join(args, " ")), found.error().message()),
          found.error()));
    c.program = *found;
  }
  c.args = args;
  c.dir = folder;
  if (!Vars.empty() || !extraVars.empty()) {
    std::vector<std::string> env = Vars.empty() ? base::processEnvironment() : Vars;
    env.insert(env.end(), extraVars.begin(), extraVars.end());
    c.env = std::move(env);
  }
  c.creationFlags = base::createNoWindow;

  // Standard error reaches the log line by line, so that an address with
  // credentials is redacted whole, whatever the chunks it arrives in.
  std::optional<base::LineSplitter> split;
  base::ByteSink errSink;
  if (ErrLog) {
    split.emplace([this](std::string_view line) { ErrLog(base::redactCredentials(line) + "\n"); });
    errSink = [&split](std::string_view chunk) { split->write(chunk); };
  }
  base::Captured r = base::runCapture(c, scope, errSink);
  if (split) split->finish();
  if (!r.status) {
    const base::Error& cause = r.status.error();
    return base::fail(base::Error(
        fmt::format("git {}: {}", base::redactCredentials(base::join(args, " ")), cause.message()), cause));
  }
  return std::move(r.out);
}

base::Result<std::string> Git::run(const base::Scope& scope, const fs::path& folder,
                                   const std::vector<std::string>& args) const {
  auto r = runRaw(scope, folder, args);
  if (!r) return r;
  return std::string(base::trim(*r));
}

std::string Git::Head(const base::Scope& scope, const fs::path& folder) const {
  auto r = run(scope, folder, {"rev-parse", "HEAD"});
  return r ? *r : "";
}

base::Result<fs::path> Git::markPath(const base::Scope& scope, const fs::path& folder) const {
  auto dir = run(scope, folder, {"rev-parse", "--absolute-git-dir"});
  if (!dir) return std::unexpected(dir.error());
  return base::pathFrom(*dir) / "qln" / "wizard.json";
}

std::optional<Mark> Git::ReadMark(const base::Scope& scope, const fs::path& folder) const {
  auto p = markPath(scope, folder);
  if (!p) return std::nullopt;
  auto text = base::readFile(*p);
  if (!text) return std::nullopt;
  return parseMark(*text);
}

base::Status Git::writeMark(const base::Scope& scope, const fs::path& folder, const Mark& m) const {
  auto p = markPath(scope, folder);
  if (!p) return std::unexpected(p.error());
  fs::path dir = p->parent_path();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (!fs::create_directory(dir, ec) && ec) return base::fail(pathError(dir, ec));
    fs::permissions(dir, fs::perms(0755), ec);
  }
  return base::writeFileAtomic(*p, markText(m), fs::perms(0644));
}

std::string Git::legacyTag(const base::Scope& scope, std::string_view address, const fs::path& folder) const {
  if (address.empty()) return "";
  auto url = run(scope, folder, {"config", "--get", "remote.origin.url"});
  if (!url || *url != address) return "";
  auto shallow = run(scope, folder, {"rev-parse", "--is-shallow-repository"});
  if (!shallow || *shallow != "true") return "";
  auto tags = run(scope, folder, {"tag", "--points-at", "HEAD"});
  if (!tags || tags->empty()) return "";
  return std::string(outputLines(*tags).front());
}

base::Status Git::restoreLineEndings(const base::Scope& scope, const fs::path& folder) const {
  auto status = runRaw(scope, folder, {"status", "--porcelain=v2", "-z", "--untracked-files=no"});
  if (!status || status->empty()) return {};
  auto diff = runRaw(scope, folder, {"diff", "--name-only", "-z", "HEAD"});
  if (!diff) return {};
  auto files = lineEndingOnly(*status, *diff);
  if (files.empty()) return {};
  std::vector<std::string> args = {"checkout", "--"};
  args.insert(args.end(), files.begin(), files.end());
  // File names are names, not patterns: a tracked file called "*" must not
  // restore every file of the clone.
  (void)runRaw(scope, folder, args, {"GIT_LITERAL_PATHSPECS=1"});
  return {};
}

base::Result<Ensured> Git::Ensure(const base::Scope& scope, std::string_view address, std::string_view tag,
                                  std::string_view commit, const std::optional<Local>& local,
                                  const fs::path& folder) const {
  if (!local && tag.empty()) return base::fail("no release tag to clone");
  if (!local)
    if (auto s = checkRef("the tag", tag); !s) return std::unexpected(s.error());
  if (auto s = checkRef("the repository address", address); !s) return std::unexpected(s.error());

  std::error_code ec;
  fs::path dir = fs::absolute(folder, ec);
  if (ec) return base::fail(pathError(folder, ec));
  const std::string shown = base::pathText(folder);

  if (!hasEntry(dir / ".git")) {
    auto st = fs::symlink_status(dir, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st) || !fs::is_empty(dir, ec) || ec)
        return base::fail(fmt::format(
            "{} exists and is not a clone: move it away or pick another build folder", shown));
      fs::remove(dir, ec);
      if (ec) return base::fail(pathError(dir, ec));
    }
    auto c = fresh(scope, address, tag, commit, local, dir);
    if (!c) return std::unexpected(c.error());
    return Ensured{*c, ""};
  }

  std::string head = Head(scope, dir);
  if (head.empty())
    return base::fail(fmt::format(
        "{} holds a broken clone (no HEAD): move it away or pick another build folder", shown));

  (void)restoreLineEndings(scope, dir);

  auto status = run(scope, dir, {"status", "--porcelain", "--untracked-files=no"});
  if (!status || !status->empty())
    return base::fail(fmt::format(
        "{} has local changes: commit or move them away, or pick another build folder (the wizard "
        "never overwrites them)",
        shown));

  if (!ReadMark(scope, dir)) {
    std::string legacy = legacyTag(scope, address, dir);
    if (legacy.empty())
      return base::fail(fmt::format(
          "{} holds a clone the wizard did not make: move it away or pick another build folder", shown));
    if (auto s = writeMark(scope, dir, Mark{"repo", legacy, head}); !s) return std::unexpected(s.error());
  }

  auto m = local ? updateLocal(scope, *local, head, dir) : update(scope, address, tag, commit, head, dir);
  if (!m) return std::unexpected(m.error());
  if (auto s = writeMark(scope, dir, *m); !s) return std::unexpected(s.error());
  return Ensured{m->Commit, head};
}

base::Result<std::string> Git::fresh(const base::Scope& scope, std::string_view address, std::string_view tag,
                                     std::string_view commit, const std::optional<Local>& local,
                                     const fs::path& folder) const {
  fs::path staging = folder;
  staging += ".partial";
  std::error_code ec;
  // remove_all takes links inside the folder away as links; it never
  // follows them.
  fs::remove_all(staging, ec);
  if (ec) return base::fail(pathError(staging, ec));
  fs::path parent = folder.parent_path();
  if (!fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) return base::fail(pathError(parent, ec));
    fs::permissions(parent, fs::perms(0755), ec);
    ec.clear();
  }

  auto made = [&]() -> base::Result<Mark> {
    Mark m;
    if (local) {
      auto lm = cloneLocal(scope, *local, staging);
      if (!lm) return lm;
      m = *lm;
    } else {
      if (auto r = run(scope, parent, CloneArgs(tag, address, base::pathText(staging))); !r)
        return std::unexpected(r.error());
      std::string found = Head(scope, staging);
      if (found != commit) return base::fail(movedTag(address, tag, commit, found));
      m = Mark{"repo", std::string(tag), std::string(commit), ""};
    }
    if (auto s = writeMark(scope, staging, m); !s) return std::unexpected(s.error());
    fs::rename(staging, folder, ec);
    if (ec) return base::fail(base::Error(fmt::format("rename {} to {}: {}", base::pathText(staging),
                                                      base::pathText(folder), ec.message())));
    return m;
  }();
  if (!made) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return std::unexpected(made.error());
  }
  return made->Commit;
}

base::Result<Mark> Git::update(const base::Scope& scope, std::string_view address, std::string_view tag,
                               std::string_view commit, std::string_view head, const fs::path& folder) const {
  if (!address.empty())
    if (auto r = run(scope, folder, {"remote", "set-url", "origin", std::string(address)}); !r)
      return std::unexpected(r.error());
  Mark m{"repo", std::string(tag), std::string(commit), ""};
  if (head == commit) return m;
  if (auto r = run(scope, folder, {"fetch", "-q", "--depth", "1", "origin", "tag", std::string(tag)}); !r)
    return base::fail(base::Error(fmt::format("cannot fetch {} {} (the build folder is unchanged): {}",
                                              base::redactCredentials(address), tag, r.error().message()),
                                  r.error()));
  auto found = run(scope, folder, {"rev-parse", "--verify", "-q", "refs/tags/" + std::string(tag) + "^{commit}"});
  std::string got = found ? *found : "";
  if (got != commit) return base::fail(movedTag(address, tag, commit, got));
  if (auto r = run(scope, folder, {"checkout", "-q", "--detach", std::string(commit)}); !r)
    return std::unexpected(r.error());
  return m;
}

base::Result<std::string> Git::LocalRef(const base::Scope& scope, const Local& local) const {
  if (!local.Ref.empty()) {
    if (auto s = checkRef("the ref", local.Ref); !s) return std::unexpected(s.error());
    return local.Ref;
  }
  if (!local.Bundle) return std::string("HEAD");
  fs::path bundle = base::pathFrom(local.Path);
  auto out = run(scope, bundle.parent_path(), {"bundle", "list-heads", local.Path});
  if (!out)
    return base::fail(base::Error(
        fmt::format("--source {}: not a git bundle ({})", local.Path, out.error().message()), out.error()));
  std::vector<std::string> heads;
  for (auto line : outputLines(*out)) {
    auto f = fields(line);
    if (f.size() != 2 || f[1] == "HEAD") continue;
    if (std::find(heads.begin(), heads.end(), f[1]) == heads.end()) heads.emplace_back(f[1]);
  }
  if (heads.size() != 1)
    return base::fail(fmt::format("--source {}: the bundle has {} heads ({}): name one as PATH#REF",
                                  local.Path, heads.size(), base::join(heads, ", ")));
  return heads.front();
}

bool Git::Dirty(const base::Scope& scope, const Local& local) const {
  if (local.Bundle) return false;
  auto out = run(scope, base::pathFrom(local.Path), {"status", "--porcelain", "--untracked-files=no"});
  return out && !out->empty();
}

base::Result<std::string> Git::fetchLocal(const base::Scope& scope, const fs::path& folder,
                                          std::string_view ref) const {
  if (auto s = checkRef("the ref", ref); !s) return std::unexpected(s.error());
  std::string r(ref);
  auto fetched = run(scope, folder, {"fetch", "-q", "--no-tags", "origin", r});
  if (!fetched) {
    auto known = run(scope, folder, {"rev-parse", "--verify", "-q", r + "^{commit}"});
    if (known && !known->empty()) return *known;
    return base::fail(base::Error(
        fmt::format("the local source has no {}: {}", r, fetched.error().message()), fetched.error()));
  }
  return run(scope, folder, {"rev-parse", "--verify", "-q", "FETCH_HEAD^{commit}"});
}

base::Result<Mark> Git::cloneLocal(const base::Scope& scope, const Local& local, const fs::path& dest) const {
  auto ref = LocalRef(scope, local);
  if (!ref) return std::unexpected(ref.error());
  if (auto r = run(scope, dest.parent_path(), {"clone", "-q", "--no-checkout", "--", local.URL(), base::pathText(dest)});
      !r)
    return std::unexpected(r.error());
  auto commit = fetchLocal(scope, dest, *ref);
  if (!commit) return std::unexpected(commit.error());
  if (auto r = run(scope, dest, {"checkout", "-q", "--detach", *commit}); !r) return std::unexpected(r.error());
  return Mark{"local", *ref, *commit, local.Via()};
}

base::Result<Mark> Git::updateLocal(const base::Scope& scope, const Local& local, std::string_view head,
                                    const fs::path& folder) const {
  auto ref = LocalRef(scope, local);
  if (!ref) return std::unexpected(ref.error());
  if (auto r = run(scope, folder, {"remote", "set-url", "origin", local.URL()}); !r)
    return std::unexpected(r.error());
  auto commit = fetchLocal(scope, folder, *ref);
  if (!commit) return std::unexpected(commit.error());
  if (*commit != head)
    if (auto r = run(scope, folder, {"checkout", "-q", "--detach", *commit}); !r) return std::unexpected(r.error());
  return Mark{"local", *ref, *commit, local.Via()};
}

base::Result<Snapshotted> Git::Snapshot(const base::Scope& scope, const Local& local,
                                        const fs::path& tempBase) const {
  std::error_code ec;
  fs::path base = tempBase.empty() ? fs::temp_directory_path(ec) : tempBase;
  if (ec) return base::fail(base::Error(fmt::format("temporary folder: {}", ec.message())));
  std::random_device rd;
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  fs::path tmp;
  for (int tries = 0;; ++tries) {
    tmp = base / fmt::format("qln-source-{:016x}", gen());
    if (fs::create_directory(tmp, ec)) break;
    if (ec || tries > 100) return base::fail(pathError(tmp, ec ? ec : std::make_error_code(std::errc::file_exists)));
  }
  fs::permissions(tmp, fs::perms::owner_all, ec);
  fs::path dest = tmp / "src";
  auto m = cloneLocal(scope, local, dest);
  if (!m) {
    fs::remove_all(tmp, ec);
    return std::unexpected(m.error());
  }
  return Snapshotted{dest, m->Commit};
}

}  // namespace repo
