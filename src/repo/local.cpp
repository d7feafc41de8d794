// Parsing the local source option and the addresses git clones it from.
#include "repo/local.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/credentials.h"
#include "base/files.h"
#include "base/text.h"

namespace repo {

namespace fs = std::filesystem;

// Turns a PATH or PATH#REF option into a Local whose path exists, and renders that path as an
// address for git. ParseSource splits the value, has checkRef turn away a ref that begins with
// "-", then makes the path absolute, normalises it and tests it on disk; each refusal comes back
// as an error naming the option. URL and Via work from the stored fields alone.
std::string Local::URL() const {
  if (Bundle) return Path;
  std::string p = Path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return base::startsWith(p, "/") ? "file://" + p : "file:///" + p;
}

std::string Local::Via() const { return Bundle ? "bundle" : "checkout"; }

base::Status checkRef(std::string_view what, std::string_view ref) {
  if (base::startsWith(ref, "-"))
    return base::fail(fmt::format("{} {} begins with \"-\": git would take it for an option", what,
                                  base::quote(base::redactCredentials(ref))));
  return {};
}

base::Result<Local> ParseSource(std::string_view value) {
  std::string_view path = value;
  std::string ref;
  // "/a#b#main" gives the path "/a#b" and the ref "main".
  if (auto hash = value.rfind('#'); hash != std::string_view::npos) {
    if (hash + 1 == value.size()) return base::fail(fmt::format("--source {}: no ref after #", value));
    ref = std::string(value.substr(hash + 1));
    path = value.substr(0, hash);
  }
  // Without a "#" the ref is empty and passes.
  if (auto s = checkRef("the ref", ref); !s) return base::failWrap(fmt::format("--source {}", value), s.error());

  std::error_code ec;
  fs::path abs = fs::absolute(base::pathFrom(path), ec);
  if (ec)
    return base::failWrap(fmt::format("--source {}", value),
                          base::Error(fmt::format("{}: {}", path, ec.message())));
  abs = abs.lexically_normal();
  auto st = fs::status(abs, ec);
  // A missing path may leave ec clear, so the standard text for it stands in.
  if (ec || !fs::exists(st)) {
    std::string why = ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
    return base::failWrap(fmt::format("--source {}", value),
                          base::Error(fmt::format("{}: {}", base::pathText(abs), why)));
  }
  bool folder = fs::is_directory(st);
  // The entry only has to exist: the .git file of a linked worktree passes too.
  if (folder && !fs::exists(fs::symlink_status(abs / ".git", ec)))
    return base::fail(fmt::format("--source {}: not a git checkout (no .git)", value));
  std::string p = base::pathText(abs);
  // A folder's trailing separator (from "dir/") would otherwise stay in the path.
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\') && !(p.size() == 3 && p[1] == ':')) p.pop_back();
  return Local{p, ref, !folder};
}

}  // namespace repo
