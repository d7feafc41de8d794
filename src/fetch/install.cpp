// Tool installs with their stamps, the game config's extra downloads, finding
// a file in an unpacked tree, and the uv on the search path.
#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/credentials.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "fetch/fetch.h"

namespace fetch {
namespace {

fs::path stampOf(const fs::path& target) {
  fs::path s = target;
  s += ".sha256";
  return s;
}

bool findIn(const fs::path& dir, std::string_view name, fs::path& found) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return base::pathText(a.path().filename()) < base::pathText(b.path().filename());
  });
  for (const auto& e : entries) {
    std::error_code e2;
    fs::file_status st = e.symlink_status(e2);
    if (e2) continue;
    bool folder = fs::is_directory(st);
    if (!folder && base::pathText(e.path().filename()) == name) {
      found = e.path();
      return true;
    }
    if (folder && findIn(e.path(), name, found)) return true;
  }
  return false;
}

}  // namespace

base::Status Install(const base::Scope& scope, base::http::Client& client, std::string_view url,
                     std::string_view sha256, int64_t size, const Progress& progress, const fs::path& target,
                     std::chrono::milliseconds idle) {
  if (auto st = unpinned(url, sha256); !st) return st;
  // The stamp is compared exactly: a pin rewritten in other letter case is a
  // new pin, and the tool is installed again.
  if (auto stamp = base::readFile(stampOf(target)); stamp && base::trim(*stamp) == sha256) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) return {};
  }
  // The archive's name comes from the address (an address with no path
  // ends in its host, so the credentials are taken out first: the name
  // shows in errors); a backslash would be a folder separator on Windows,
  // so it ends the name there too.
  std::string last = base::redactCredentials(url);
  if (size_t slash = last.find_last_of("/\\"); slash != std::string::npos) last = last.substr(slash + 1);
  fs::path archive = target.parent_path() / base::pathFrom("download-" + last);
  if (auto st = Download(scope, client, url, sha256, size, progress, archive, idle); !st) return st;
  base::Status st = Unpack(archive, target);
  std::error_code ec;
  fs::remove(archive, ec);
  if (!st) return st;
  return base::writeFileAtomic(stampOf(target), std::string(sha256) + "\n", fs::perms(0644));
}

base::Status Entry(const base::Scope& scope, base::http::Client& client, const fs::path& clone,
                   const Progress& progress, const gamecfg::Fetch& f, std::chrono::milliseconds idle) {
  if (!gamecfg::LocalDest(f.dest))
    return base::fail(fmt::format("fetch {}: dest {} is not a path inside the clone", f.name, base::quote(f.dest)));
  auto place = inside(clone, f.dest);
  if (!place) return std::unexpected(place.error());
  if (f.Unpacks()) return Install(scope, client, f.url, f.sha256, f.size, progress, *place, idle);
  if (auto have = fileSHA256(*place); have && *have == base::toLowerASCII(f.sha256)) return {};
  return Download(scope, client, f.url, f.sha256, f.size, progress, *place, idle);
}

std::vector<gamecfg::Fetch> ForHost(const std::vector<gamecfg::Fetch>& list, std::string_view host) {
  std::vector<gamecfg::Fetch> out;
  for (const auto& f : list)
    if (f.hosts.empty() || std::find(f.hosts.begin(), f.hosts.end(), host) != f.hosts.end()) out.push_back(f);
  return out;
}

fs::path Find(const fs::path& folder, std::string_view name) {
  fs::path found;
  if (findIn(folder, name, found)) return found;
  return {};
}

std::optional<Version> ParseUVVersion(std::string_view text) {
  static const RE2 re(R"(uv (\d+)\.(\d+)\.(\d+))");
  // A fixed pattern that does not compile is a broken build.
  if (!re.ok()) std::abort();
  int64_t a = 0, b = 0, c = 0;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re, &a, &b, &c)) return std::nullopt;
  return Version{a, b, c};
}

fs::path UVOnPath(const base::Scope& scope) {
  auto uv = base::lookPath("uv");
  if (!uv) return {};
  base::Command cmd;
  cmd.program = *uv;
  cmd.args = {"--version"};
  base::Captured r = base::runCapture(cmd, scope);
  if (!r.status) return {};
  auto v = ParseUVVersion(r.out);
  if (!v || *v < minUV) return {};
  return *uv;
}

}  // namespace fetch
