// Host folders and settings: the parts that are the same on every system.
#include "hostinfo/hostinfo.h"

#include "base/process.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "hostinfo/host.h"

namespace hostinfo {
namespace {

// The generator is thread_local, so threads never share its state and need no lock. The
// zero-padded format keeps the result at 16 digits, even for a small number.
std::string randomHex() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return fmt::format("{:016x}", gen());
}

// One element that is not a string empties the whole list instead of being dropped: ["windows", 3]
// gives no targets, not just "windows". A null pointer, which stands for an absent key, also gives
// an empty list.
Targets readTargets(const base::json::Value* v) {
  if (!v) return {};
  if (v->is_string()) {
    auto s = v->get<std::string>();
    if (s.empty()) return {};
    return {s};
  }
  if (!v->is_array()) return {};
  Targets out;
  for (const auto& e : *v) {
    if (!e.is_string()) return {};
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace

std::string envValue(std::string_view name) { return base::envValue(name); }

// --- settings ---------------------------------------------------------------

fs::path SettingsDir(std::string_view slug) {
  std::string name = std::string(slug) + "-wizard";
  std::string cfg = userConfigDir();
  if (!cfg.empty()) return base::pathFrom(cfg) / base::pathFrom(name);
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  return tmp / base::pathFrom(name);
}

// Has no failure result: text that does not parse, or whose top level is not an object, leaves
// every field at its default.
Settings parseSettings(std::string_view text) {
  Settings s;
  auto doc = base::json::parse(text);
  if (!doc || !doc->is_object()) return s;
  // Each field stands on its own: one of the wrong type is skipped and the
  // others are still read.
  (void)base::json::get(*doc, "root", s.root);
  (void)base::json::get(*doc, "out", s.out);
  (void)base::json::get(*doc, "no_update_check", s.no_update_check);
  (void)base::json::get(*doc, "path", s.path);
  (void)base::json::get(*doc, "jobs", s.jobs);
  // Read through find rather than a typed get because the value may be either a string or a list.
  s.targets = readTargets(base::json::find(*doc, "targets"));
  return s;
}

Settings LoadSettings(const fs::path& folder, const Note& note) {
  const fs::path file = folder / "settings.json";
  std::error_code ec;
  // Only a file known to be missing returns silently. When the check itself fails, ec is set and
  // control goes on to the read, so that its error reaches `note`.
  if (!fs::exists(file, ec) && !ec) return {};  // the first run
  // Anything but a regular file (a FIFO would hold the start for good) is
  // no settings of ours.
  auto text = base::readRegularFile(file, settingsLimit);
  if (!text) {
    if (note) note(fmt::format("settings: {}; starting with empty settings", text.error().message()));
    return {};
  }
  return parseSettings(*text);
}

// Fields at their default are left out, and parseSettings puts the same defaults back on reading.
// The ordered JSON type keeps the keys in the order they are set here, so equal settings give
// equal text.
std::string settingsText(const Settings& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  if (!s.root.empty()) j["root"] = s.root;
  if (!s.out.empty()) j["out"] = s.out;
  if (s.no_update_check) j["no_update_check"] = true;
  if (!s.path.empty()) j["path"] = s.path;
  if (s.jobs != 0) j["jobs"] = s.jobs;
  if (!s.targets.empty()) j["targets"] = s.targets;
  // The replace handler matters for paths that are not valid UTF-8: the bad bytes become
  // replacement characters, where the default handler would throw.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

base::Status SaveSettings(const fs::path& folder, const Settings& s) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(folder), ec.message()));
  return base::writeFileAtomic(folder / "settings.json", settingsText(s), fs::perms(0644));
}

// --- default folders ----------------------------------------------------------

std::string defaultRoot(std::string_view slug, std::string_view system, const Getenv& env,
                        std::string_view home, std::string_view temp) {
  // The rules come from the `system` argument, not from the build's host, so a Windows path can be
  // worked out on any machine.
  PathRules r = rulesOf(system);
  std::string name = std::string(slug) + "-ferrin";
  // A folder under a missing (or relative) home would be relative to
  // wherever the wizard was started; like the settings folder, it goes into
  // the temporary folder instead.
  bool hasHome = !home.empty() && isAbs(home, r);
  std::string parent;
  if (system == "windows") {
    parent = env("LOCALAPPDATA");
    if (parent.empty() && hasHome) parent = joinPath(joinPath(home, "AppData", r), "Local", r);
  } else if (system == "darwin") {
    if (hasHome) parent = joinPath(home, "Library/Application Support", r);
  } else {
    parent = env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset. With "data" there, home "/home/u" and slug "x",
    // the result is "/home/u/.local/share/x-ferrin".
    if (parent.empty() || !isAbs(parent, r)) parent = hasHome ? joinPath(home, ".local/share", r) : "";
  }
  if (parent.empty()) parent = std::string(temp);
  return joinPath(parent, name, r);
}

fs::path DefaultRoot(std::string_view slug) {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  return base::pathFrom(defaultRoot(slug, thisHost.system, envValue, homeDir(), base::pathText(tmp)));
}

bool within(std::string_view path, std::string_view root, bool foldCase, PathRules r) {
  std::string p = cleanPath(path, r), q = cleanPath(root, r);
  if (foldCase) {
    p = base::toLowerASCII(p);
    q = base::toLowerASCII(q);
  }
  if (p == q) return true;
  // A root such as "/" still ends in its separator after cleaning. For "/usr" under "/", the
  // character after the prefix is 'u', so the separator test below would wrongly say no; the
  // prefix alone decides here.
  if (!q.empty() && (q.back() == '/' || (r == PathRules::windows && q.back() == '\\')))
    return p.starts_with(q);
  // The separator must follow the prefix, or a sibling with a longer name would match:
  // "/optical/x" starts with "/opt", but its next character is 'i'.
  return p.size() > q.size() && p.starts_with(q) && p[q.size()] == separator(r);
}

Candidate outCandidate(std::string_view system, std::string_view program, std::string_view temp,
                       const SystemVars& vars) {
  PathRules r = rulesOf(system);
  std::string cand = dirPath(program, r);
  if (system == "darwin") {
    // Climbs to the nearest enclosing ".app" folder and takes the folder that holds it, so output
    // lands beside the bundle and not inside it: "/Users/u/Games/W.app/Contents/MacOS/w" gives
    // "/Users/u/Games". Without a bundle the climb ends where dirPath returns its own input, and
    // the program's folder stays the candidate.
    for (std::string d = cand;;) {
      std::string name = basePath(d, r);
      if (base::endsWith(base::toLowerASCII(name), ".app")) {
        cand = dirPath(d, r);
        break;
      }
      std::string up = dirPath(d, r);
      if (up == d) break;
      d = up;
    }
  }
  bool fold = system != "linux";
  bool temporary = !temp.empty() && within(cand, temp, fold, r);
  // macOS may run a downloaded app from a randomised, read-only copy whose path has an
  // "AppTranslocation" part. That part is looked for by name, in case the temporary folder test
  // above did not match.
  if (!temporary && system == "darwin") {
    for (const auto& part : base::split(program, "/"))
      if (part == "AppTranslocation") temporary = true;
  }
  if (temporary) return {cand, fmt::format("{} is a temporary folder", cand)};
  std::vector<std::string> sys;
  if (system == "windows") {
    for (const char* k : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"})
      if (auto it = vars.find(k); it != vars.end() && !it->second.empty()) sys.push_back(it->second);
  } else if (system == "darwin") {
    sys = {"/Applications", "/System"};
  } else {
    sys = {"/usr", "/opt"};
  }
  for (const auto& s : sys)
    if (within(cand, s, fold, r)) return {cand, fmt::format("{} is a system folder", cand)};
  // An empty reason means only that the location is acceptable; defaultOut still has to find out
  // whether it can be written.
  return {cand, ""};
}

OutDir defaultOut(const fs::path& root, std::string_view system, std::string_view program,
                  std::string_view temp, const SystemVars& vars) {
  Candidate c = outCandidate(system, program, temp, vars);
  fs::path fallback = root / "dist";
  if (!c.reason.empty()) return {fallback, c.reason};
  fs::path dir = base::pathFrom(c.dir);
  // The random part keeps two wizards that probe the same folder at once from using one file, and
  // keeps the open below from truncating a file already there.
  fs::path probe = dir / base::pathFrom(".wizard-" + randomHex());
  {
    // Opening the file for writing is the whole test. The inner block closes the stream before the
    // remove below, since Windows normally refuses to delete an open file.
    std::ofstream f(probe, std::ios::binary | std::ios::out);
    if (!f) return {fallback, fmt::format("cannot write in {}", c.dir)};
  }
  std::error_code ec;
  fs::remove(probe, ec);
  return {dir / "dist", ""};
}

OutDir DefaultOut(const fs::path& root) {
  auto prog = programPath();
  if (!prog)
    return {root / "dist", fmt::format("cannot find the wizard's own folder: {}", prog.error().message())};
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (!ec) {
    // programPath has its links resolved, so the temporary folder must be resolved too or the
    // prefix test in `within` misses. On macOS "/var" is a link to "/private/var", and the two
    // spellings share no prefix. If resolving fails, the unresolved path is kept.
    fs::path resolved = fs::canonical(tmp, ec);
    if (!ec) tmp = resolved;
  }
  SystemVars vars;
  for (const char* k : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
    std::string v = envValue(k);
    if (!v.empty()) vars[k] = v;
  }
  return defaultOut(root, thisHost.system, base::pathText(*prog), tmp.empty() ? "" : base::pathText(tmp), vars);
}

OutDir ResolveOut(const std::string& saved, const fs::path& root) {
  if (saved.empty()) return DefaultOut(root);
  // A saved folder is used exactly as it stands: no "dist" is appended and no write probe is made.
  if (IsDir(base::pathFrom(saved))) return {base::pathFrom(saved), ""};
  OutDir d = DefaultOut(root);
  if (d.reason.empty())
    d.reason = fmt::format("the saved output folder {} is not there (its drive may be unplugged)", saved);
  else
    d.reason = fmt::format("the saved output folder {} is not there (its drive may be unplugged) and {}",
                           saved, d.reason);
  return d;
}

// --- the game's and the output's folders ---------------------------------------

std::string expandData(std::string_view form, PathRules r, const Getenv& env, std::string_view home) {
  // Backslashes are converted only for the "%VAR%" form. After "~/" they stay, because on POSIX a
  // backslash is an ordinary character in a file name.
  auto toHost = [&](std::string_view rest, bool bothSlashes) {
    std::string s(rest);
    for (char& c : s) {
      if (c == '/' || (bothSlashes && c == '\\')) c = separator(r);
    }
    return s;
  };
  if (form.starts_with("~/")) {
    if (home.empty()) return "";
    return joinPath(home, toHost(form.substr(2), false), r);
  }
  if (form.starts_with("%")) {
    size_t close = form.find('%', 1);
    // A "%" that is never closed gives an empty result, the same as an unset variable.
    if (close == std::string_view::npos) return "";
    std::string value = env(form.substr(1, close - 1));
    if (value.empty()) return "";
    return joinPath(value, toHost(form.substr(close + 1), true), r);
  }
  return cleanPath(form, r);
}

fs::path ExpandData(std::string_view form) {
  return base::pathFrom(expandData(form, hostRules, envValue, homeDir()));
}

// Tests both directions, since either folder may hold the other. Case is folded under POSIX rules
// as well, so "/Games" and "/games" count as overlapping even where they are two folders.
bool Overlaps(std::string_view a, std::string_view b, PathRules r) {
  std::string x = base::toLowerASCII(cleanPath(a, r)), y = base::toLowerASCII(cleanPath(b, r));
  if (auto rel = relPath(x, y, r); rel && staysInside(*rel, r)) return true;
  if (auto rel = relPath(y, x, r); rel && staysInside(*rel, r)) return true;
  return false;
}

bool Overlaps(const fs::path& a, const fs::path& b) {
  return Overlaps(base::pathText(a), base::pathText(b), hostRules);
}

// The first clash found wins, so an output folder inside both the data folder and "src" reports
// "data". An empty `data` or `game` path is skipped, and the game folder counts only while it
// exists.
std::string OutClash(const fs::path& out, const fs::path& root, const fs::path& data, const fs::path& game) {
  if (!data.empty() && Overlaps(data, out)) return "data";
  if (Overlaps(root / "src", out)) return "src";
  if (!game.empty() && IsDir(game) && Overlaps(game, out)) return "dump";
  return "";
}

// --- space and volumes --------------------------------------------------------

base::Result<fs::path> existing(const fs::path& start) {
  fs::path p = start;
  for (;;) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);
    if (!ec && fs::exists(st)) return p;
    // Only a missing part makes the search climb; another failure, such as denied access, is
    // returned. "Not a directory" arises when a parent is a file: "/a/f/x" with a regular file
    // "/a/f" climbs once and returns "/a/f", so the result need not be a folder.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      return base::fail(fmt::format("stat {}: {}", base::pathText(p), ec.message()));
    fs::path up = p.parent_path();
    // A relative path runs out of parents before it reaches a root, so the current folder stands
    // in: "a/b", then "a", then ".".
    if (up.empty()) up = fs::path(".");
    // A root is its own parent, so no further step is possible. The error names the path first
    // asked for, not the last one tried.
    if (up == p)
      return base::fail(fmt::format("stat {}: {}", base::pathText(start),
                                    std::make_error_code(std::errc::no_such_file_or_directory).message()));
    p = up;
  }
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool sameVolumeName(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  return base::equalFoldASCII(a, b);
}

namespace {
void addTree(const fs::path& dir, uint64_t& total) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return;  // a folder that cannot be read counts nothing
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    std::error_code e2;
    // symlink_status describes the link itself, so a link is neither a folder nor a regular file
    // below and adds nothing. Following links could count a tree twice or recurse in a circle.
    fs::file_status st = it->symlink_status(e2);
    if (e2) continue;
    if (fs::is_directory(st)) {
      addTree(it->path(), total);
    } else if (fs::is_regular_file(st)) {
      uintmax_t n = it->file_size(e2);
      // On failure file_size returns the largest unsigned value, which must not be added to the
      // total.
      if (!e2) total += n;
    }
  }
}
}  // namespace

// The sum is a best effort: unreadable entries add nothing, and a missing folder gives 0 rather
// than an error.
uint64_t TreeSize(const fs::path& folder) {
  uint64_t total = 0;
  addTree(folder, total);
  return total;
}

}  // namespace hostinfo
