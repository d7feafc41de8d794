// Pure pieces of running the build command line.
#include "runner/command.h"

#include <fmt/format.h>

#include <array>

#include "base/files.h"
#include "base/text.h"
#include "model/qln.h"
#include "runner/grammar.h"

namespace runner {
namespace {

// Builds the environment and the texts that go with running the build command line. Environ
// filters inherited variables and appends its own settings, Display and CommandName turn an
// argument list into readable text, and SlugOf scans a checkout's game file line by line. The
// functions share no changing state and can be called in any order.
const linePattern reWord{R"(^[a-z][a-z0-9-]*$)"};
// The value must be in double quotes and start with a lower-case letter or digit. Nothing is
// demanded after the closing quote, so a trailing comment does no harm.
const linePattern reSlug{R"x(^slug\s*=\s*"([a-z0-9][a-z0-9_-]*)")x"};

// Inherited variables that would point Python or uv somewhere the wizard
// does not control, or that the wizard sets itself below.
constexpr std::array<std::string_view, 10> kDropped = {
    "PYTHONUTF8",        "VIRTUAL_ENV",           "UV_CACHE_DIR",          "GIT_CONFIG_COUNT",
    "PYTHONIOENCODING",  "PYTHONUNBUFFERED",      "UV_NO_MODIFY_PATH",     "UV_PYTHON_INSTALL_BIN",
    "UV_PYTHON_INSTALL_DIR", "UV_PROJECT_ENVIRONMENT"};

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

}  // namespace

std::vector<std::string> Environ(const std::vector<std::string>& base, const std::string& tools,
                                 const std::vector<std::string>& dirs, char listSep) {
  std::vector<std::string> out;
  std::string inherited;
  for (const auto& entry : base) {
    // An entry without "=" counts as a name in full, since substr accepts npos as its length.
    // Upper case makes "Path" match PATH.
    std::string name = upper(std::string_view(entry).substr(0, entry.find('=')));
    if (name == "PATH") {
      auto eq = entry.find('=');
      inherited = eq == std::string::npos ? "" : entry.substr(eq + 1);
      continue;
    }
    bool drop = false;
    for (auto d : kDropped) drop = drop || name == d;
    if (!drop) out.push_back(entry);
  }
  std::vector<std::string> path(dirs.begin(), dirs.end());
  // On POSIX systems an empty search path element means the current folder, so an empty inherited
  // value is not joined in.
  if (!inherited.empty()) path.push_back(inherited);
  out.push_back("PATH=" + base::join(path, std::string(1, listSep)));
  out.insert(out.end(), {"PYTHONUNBUFFERED=1", "PYTHONIOENCODING=utf-8", "PYTHONUTF8=1"});
  // With no `tools`, inherited uv folder variables are still dropped above and are not set again.
  if (!tools.empty()) {
    auto dir = base::pathFrom(tools);
    out.push_back("UV_CACHE_DIR=" + base::pathText(dir / "uv-cache"));
    out.push_back("UV_PYTHON_INSTALL_DIR=" + base::pathText(dir / "python"));
    out.push_back("UV_PYTHON_INSTALL_BIN=0");
    out.push_back("UV_NO_MODIFY_PATH=1");
  }
  // Inherited GIT_CONFIG_KEY_0/VALUE_0 stay; the process layer passes only
  // the last entry of a name, so these win.
  out.insert(out.end(), {"GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=core.longpaths", "GIT_CONFIG_VALUE_0=true"});
  return out;
}

std::string Display(std::string_view slug, const std::vector<std::string>& args) {
  std::string out = "./" + std::string(slug);
  for (const auto& a : args) {
    out += ' ';
    // Without quotes an empty argument would be lost between the blanks.
    bool quote = a.empty() || a.find_first_of(" \t\"'") != std::string::npos;
    out += quote ? base::quote(a) : a;
  }
  return out;
}

std::string CommandName(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  for (const auto& a : args) {
    // Stops rather than skips, because a later word may be an option's value: {"enhance",
    // "--mode", "fast"} gives "enhance".
    if (!RE2::PartialMatch(a, reWord)) break;
    words.push_back(a);
  }
  return base::join(words, " ");
}

base::Result<std::string> SlugOf(const std::filesystem::path& folder) {
  auto text = base::readFile(folder / std::string(model::qln::kGameToml));
  if (!text) return base::fail(text.error());
  std::string section;
  for (const auto& raw : base::split(*text, "\n")) {
    std::string_view line = base::trim(raw);
    if (base::startsWith(line, "[")) {
      size_t b = line.find_first_not_of("[] ");
      size_t e = line.find_last_not_of("[] ");
      // Strips brackets and blanks at both ends: for "[game]", b is 1 and e is 4, which leaves
      // "game". A header of brackets alone gives an empty section.
      section = b == std::string_view::npos ? "" : std::string(line.substr(b, e - b + 1));
      continue;
    }
    // A slug key before the first header or in another section is passed over.
    if (section != "game") continue;
    re2::StringPiece slug;
    if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), reSlug, &slug))
      return std::string(slug.data(), slug.size());
  }
  return base::fail(fmt::format("{}/{} has no [game] slug", base::pathText(folder), model::qln::kGameToml));
}

}  // namespace runner
