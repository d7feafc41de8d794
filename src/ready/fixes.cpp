// The fix actions' buttons, their words, brew's place and environment, the
// Homebrew installer and the installer wait.
#include "ready/fixes.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "base/files.h"
#include "base/process.h"
#include "fetch/fetch.h"

namespace ready {

namespace {

// Turns the host check's fix commands into buttons with the words they run, and prepares and
// awaits installers. planFix chooses by the action's kind and leaves the command to brewWords or
// sudoWords, which split it at blanks and accept only the shapes they know; a refused command
// stays text to copy. Splitting knows no shell quoting, so a quote mark is just part of a word.
// HomebrewScript puts the installer and its wrapper in place, and pollFor waits for an installer's
// result.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r') ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// A package name as the package managers spell them; never an option.
bool packageName(std::string_view w) {
  auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  // The first character must be a letter or digit, which refuses options such as "--root=x" and
  // paths such as "./x.deb".
  if (w.empty() || !plain(w[0])) return false;
  return std::all_of(w.begin(), w.end(), [&](char c) { return plain(c) || c == '.' || c == '+' || c == '_' || c == '-'; });
}

base::Status setMode(const fs::path& p) {
  std::error_code ec;
  fs::permissions(p, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) return base::fail(fmt::format("chmod {}: {}", base::pathText(p), ec.message()));
  return {};
}

}  // namespace

std::string BrewPath(const std::function<bool(const fs::path&)>& present) {
  for (std::string_view place : brewPlaces) {
    fs::path p{std::string(place)};
    bool there;
    if (present) {
      there = present(p);
    } else {
      std::error_code ec;
      (void)fs::status(p, ec);
      // A missing path sets `ec`, so a status that can be read means the path is there; its type
      // and permissions are not looked at.
      there = !ec;
    }
    if (there) return std::string(place);
  }
  return "";
}

std::vector<std::string> brewEnv() {
  std::vector<std::string> env = base::processEnvironment();
  env.push_back("HOMEBREW_NO_ANALYTICS=1");
  return env;
}

base::Result<fs::path> HomebrewScript(const base::Scope& scope, const fetch::Pins& pins, const fs::path& root) {
  const fs::path tools = root / "tools";
  const fs::path script = tools / std::string(homebrewInstaller);
  const fs::path wrapper = tools / std::string(homebrewRunner);
  const fetch::Asset& a = pins.homebrew_install;
  base::http::Client client = fetch::Client();
  // The installer comes first: if its download fails, no wrapper is written that would point to a
  // script that is not there.
  if (auto st = fetch::Download(scope, client, a.url, a.sha256, a.size, {}, script); !st)
    return std::unexpected(st.error());
  if (auto st = setMode(script); !st) return std::unexpected(st.error());
  if (auto st = base::writeFileAtomic(wrapper, homebrewWrapper, fs::perms(0755)); !st)
    return std::unexpected(st.error());
  if (auto st = setMode(wrapper); !st) return std::unexpected(st.error());
  return wrapper;
}

std::optional<std::vector<std::string>> brewWords(std::string_view command) {
  std::vector<std::string> w = words(command);
  // "brew install" alone has two words and names nothing to install, so it is refused.
  if (w.size() < 3 || w[0] != "brew" || w[1] != "install") return std::nullopt;
  return w;
}

std::optional<std::vector<std::string>> sudoWords(std::string_view command) {
  // Run as root, so only a plain install gets through: its manager, its
  // install verb, yes-to-all and package names.
  static const std::set<std::string> aptYes = {"-y", "--yes", "--assume-yes"};
  static const std::set<std::string> pacmanYes = {"--noconfirm", "--needed"};
  std::vector<std::string> w = words(command);
  if (w.size() < 4 || w[0] != "sudo") return std::nullopt;
  const std::string& tool = w[1];
  const std::set<std::string>* yes = nullptr;
  // The verb must match exactly, so "pacman -Syu" is refused. The manager also fixes which yes
  // options count: "--noconfirm" after apt is not skipped below and then fails as a package name.
  if ((tool == "apt" || tool == "apt-get" || tool == "dnf") && w[2] == "install")
    yes = &aptYes;
  else if (tool == "pacman" && w[2] == "-S")
    yes = &pacmanYes;
  else
    return std::nullopt;
  int packages = 0;
  for (size_t i = 3; i < w.size(); ++i) {
    if (yes->count(w[i])) continue;
    if (!packageName(w[i])) return std::nullopt;
    ++packages;
  }
  // "sudo apt install -y" has the four words asked for above but names no package, so it ends
  // here.
  if (packages == 0) return std::nullopt;
  return std::vector<std::string>(w.begin() + 1, w.end());
}

fixPlan planFix(const runner::Action& action, bool brew) {
  fixPlan p;
  // Until a case below accepts the action, the plan is plain text with the whole command as its
  // label; the early returns and an unknown kind rely on this.
  p.label = action.Command;
  if (action.Kind == "clt") {
    p.kind = fixKind::tools;
    p.label = "Install Apple's Command Line Tools";
  } else if (action.Kind == "brew") {
    auto w = brewWords(action.Command);
    if (!w) return p;
    // The command is well formed but there is no brew to run it, so the button offers Homebrew
    // itself and carries no args.
    if (!brew) {
      p.kind = fixKind::homebrew;
      p.label = "Install Homebrew";
      return p;
    }
    p.kind = fixKind::brew;
    std::string_view rest = action.Command;
    rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
    // Drops the 13 characters of "brew install " from the label, so "brew install sdl2 nsis" shows
    // "sdl2 nsis". With other spacing the label keeps the full command; the args come from the
    // split words and do not change.
    if (rest.starts_with("brew install ")) rest.remove_prefix(13);
    p.label = "Install: " + std::string(rest);
    p.args.assign(w->begin() + 1, w->end());
  } else if (action.Kind == "sudo") {
    auto w = sudoWords(action.Command);
    if (!w) return p;
    p.kind = fixKind::sudo;
    p.label = "Run in a terminal: " + action.Command;
    p.args = std::move(*w);
  }
  return p;
}

// Tests before the first pause, so a result already there costs no wait, and once more after the
// last one: with tries = 2 there are at most two pauses and three tests.
pollEnd pollFor(const std::function<bool()>& have, const std::function<bool()>& pause, int tries) {
  for (int waits = 0; !have(); ++waits) {
    if (waits >= tries) return pollEnd::gaveUp;
    if (!pause()) return pollEnd::stopped;
  }
  return pollEnd::present;
}

}  // namespace ready
