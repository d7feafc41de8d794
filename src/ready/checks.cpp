// The check rows and the plain-words texts.
#include "ready/checks.h"

#include <re2/re2.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "base/files.h"
#include "base/text.h"
#include "ready/sizes.h"

namespace ready {

namespace {

// Turns the host check's answer, or the error that stopped it, into rows with plain-words texts.
// checkRows returns a lone failure row, placeholder rows while there is no answer, or the full
// set. For the full set, parseLines groups the raw lines by key, and the sections before Notes
// mark the lines they show in a shared list. Their order matters, because Notes comes last and
// collects the warnings still unmarked. The key lists here decide which section claims a line.
constexpr std::array<std::string_view, 7> toolKeys{"uv", "cmake", "ninja", "tools py", "toolkit", "llvm-mingw",
                                                   "makensis"};
constexpr std::array<std::string_view, 2> sourceKeys{"cli", "lock"};
constexpr std::array<std::string_view, 4> computerKeys{"memory", "cores", "disk", "build jobs"};

template <size_t N>
bool among(const std::array<std::string_view, N>& keys, std::string_view k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::string toolName(std::string_view key) { return key == "tools py" ? "Python for the tools" : std::string(key); }

const RE2& brewPattern() {
  // Compiled once on first use and kept for the life of the process, so the returned reference
  // stays valid.
  static const RE2* re = [] {
    auto* r = new RE2("brew install (.+)$");
    if (!r->ok()) std::abort();  // a fixed pattern: broken built-in data
    return r;
  }();
  return *re;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Splits on spaces and tabs; a run of them counts as one separator.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    // Trailing blanks leave j equal to i, and this test keeps them from adding an empty word.
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string shortText(std::string_view s) { return std::string(s.substr(0, 12)); }

// A missing reading shows as "unknown", so it cannot be mistaken for a measured zero.
std::string size(const std::optional<int64_t>& v) { return v ? sizeText(*v) : "unknown"; }

std::vector<std::string> blockersOf(const runner::Doctor& d, const std::string& target) {
  return d.Target(target).second;
}

}  // namespace

stateLook lookOf(rowState s) {
  switch (s) {
    case rowState::checking: return {"placeholder", "", "", true};
    case rowState::ready: return {"success", "confirm", "success", false};
    case rowState::fetched: return {"placeholder", "info", "primary", false};
    case rowState::attention: return {"warning", "warning", "warning", false};
    // Covers failed and any value without a case of its own.
    default: return {"error", "error", "error", false};
  }
}

std::vector<doctorLine> parseLines(const std::vector<std::string>& lines) {
  std::vector<doctorLine> out;
  for (const auto& l : lines) {
    // An indented line belongs to the entry above it. The first line has none above, so it starts
    // an entry even when indented.
    if (!out.empty() && !l.empty() && (l[0] == ' ' || l[0] == '\t')) {
      out.back().Raw.push_back(l);
      continue;
    }
    doctorLine e;
    // Only the first colon splits, so later ones stay in the value: "warning: disk: low" gives the
    // key "warning" and the value "disk: low". A line without a colon becomes a key with an empty
    // value.
    if (size_t c = l.find(':'); c != std::string::npos) {
      e.Key = std::string(base::trim(std::string_view(l).substr(0, c)));
      e.Value = std::string(base::trim(std::string_view(l).substr(c + 1)));
    } else {
      e.Key = std::string(base::trim(l));
    }
    e.Raw.push_back(l);
    out.push_back(std::move(e));
  }
  return out;
}

bool isMissing(std::string_view value) {
  std::string v = base::toLowerASCII(value);
  // The space in "no " matters: without it a value such as "not the pin" would count as missing.
  return base::startsWith(v, "missing") || base::startsWith(v, "no ") || contains(v, " missing");
}

bool mentions(const std::vector<std::string>& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return contains(s, text); });
}

// The std::less<> comparator lets find take a string_view without building a string first.
const std::map<std::string, std::string, std::less<>>& buildTitles() {
  static const std::map<std::string, std::string, std::less<>> t{
      {"windows", "Build for Windows"},
      {"macos", "Build for macOS"},
      {"steamos", "Build for Steam Deck or Linux"},
  };
  return t;
}

std::string targetName(std::string_view target) {
  // A target without a title is shown under its own name, so a new one in the config still gets a
  // readable row.
  if (auto it = buildTitles().find(target); it != buildTitles().end()) return it->second;
  return std::string(target);
}

std::vector<std::string> dumpProblems(const std::vector<std::string>& problems) {
  std::vector<std::string> out;
  // checkRows compares the size of this list with the full list to learn whether other kinds of
  // problem exist.
  for (const auto& p : problems)
    if (base::endsWith(p, ".xbe")) out.push_back(p);
  return out;
}

// Divides by 2^30, so 1610612736 bytes gives 1.5.
double gib(uint64_t bytes) { return static_cast<double>(bytes) / static_cast<double>(uint64_t(1) << 30); }

checkRow computerRow(const runner::Resources& r, const std::vector<doctorLine>& entries) {
  checkRow row;
  row.Name = "This computer";
  row.Status = "Enough memory and disk space";
  row.State = rowState::ready;
  for (const auto& e : entries) append(row.Raw, e.Raw);

  const std::string mem = size(r.MemTotal), avail = size(r.MemAvailable), disk = size(r.DiskFree);
  const std::string cores = r.Cores ? std::to_string(*r.Cores) : "unknown";
  std::vector<std::string> paras;
  // Zero or negative job counts also land here, so the text never speaks of "0 files" or "1 files
  // at a time".
  if (r.Jobs < 2)
    paras.push_back(fmt::format(
        "Memory: {} ({} free now). Cores: {}. Disk: {} free. The build will compile one file at a time.", mem, avail,
        cores, disk));
  else
    paras.push_back(fmt::format(
        "Memory: {} ({} free now). Cores: {}. Disk: {} free. The build will compile {} files at a time.", mem, avail,
        cores, disk, r.Jobs));
  // Warnings are recognised by their wording, and one that fits no pattern is shown as it came. If
  // the wording changes at the source, the plain text is lost but the warning still appears.
  for (const auto& w : r.Warnings) {
    if (base::startsWith(w, "memory is low"))
      paras.push_back("Little memory is free, so the build compiles one file at a time and takes longer. Closing "
                      "other programs (a browser, a game) lets it go faster.");
    else if (base::startsWith(w, "disk:"))
      paras.push_back(fmt::format("The build folder's disk has {} free and the build needs about {}. Free some space "
                                  "before you start: the build stops if there is not enough.",
                                  size(r.DiskFree), size(r.DiskNeed)));
    else if (contains(w, " needs about "))
      paras.push_back("One step of the build needs a lot of memory on its own. Close other programs before you "
                      "start, or the computer may slow down a lot.");
    else
      paras.push_back(w);
  }
  // Any warning changes the row, including one that was not recognised above.
  if (!r.Warnings.empty()) {
    row.State = rowState::attention;
    row.Status = "Short of memory or disk space";
  }
  row.Detail = base::join(paras, "\n\n");
  return row;
}

// Rewrites one blocker for the player by matching its wording; brew tells whether Homebrew is
// installed, which decides what the button is said to do. Text that matches no case is returned
// unchanged, so a new kind of blocker is still shown.
std::string plainBlocker(std::string_view s, bool brew) {
  if (contains(s, "xcode-select --install"))
    return "Apple's Command Line Tools are not installed. They bring git and the compiler. The button opens Apple's "
           "installer; it takes a few minutes, and this page checks again when it is done.";
  if (base::startsWith(s, "Homebrew: brew install")) {
    if (!brew)
      return "The build needs a few libraries from Homebrew, which is not installed. The button opens Homebrew's "
             "installer in Terminal, where it asks for your password.";
    std::string libs;
    std::string_view t = base::trim(s);
    // The captured names are split and joined again: "Homebrew: brew install a b" lists "a, b".
    // With nothing after "install" the pattern fails, and the original text is returned below.
    if (RE2::PartialMatch(re2::StringPiece(t.data(), t.size()), brewPattern(), &libs))
      return fmt::format("Some libraries from Homebrew are missing: {}. The button installs them; no password is "
                         "needed.",
                         base::join(words(libs), ", "));
    return std::string(s);
  }
  if (base::startsWith(s, "makensis:")) {
    const std::string nsis = "Making a Windows setup program needs NSIS (makensis). ";
    std::string_view r = base::trim(s.substr(std::string_view("makensis:").size()));
    // Must come before the plain "brew install" test below, which would otherwise promise a direct
    // install on a computer without Homebrew.
    if (base::startsWith(r, "brew install") && !brew)
      return nsis +
             "It comes from Homebrew, which is not installed yet: the button opens Homebrew's installer in "
             "Terminal, where it asks for your password. Then this page offers NSIS.";
    if (base::startsWith(r, "brew install")) return nsis + "The button installs it.";
    if (base::startsWith(r, "sudo ")) return nsis + fmt::format("Run this in a terminal (it asks for your password there): {}", r);
    return nsis + fmt::format("On this system it runs in a container: {}", r);
  }
  if (contains(s, "needs a macOS host"))
    return "A Mac app can only be built on a Mac. Pick another platform, or run this wizard on a Mac.";
  return std::string(s);
}

std::string plainPrepare(const base::Error& err) {
  if (const auto* n = base::as<NeedError>(err)) return n->Msg;
  if (const auto* o = base::as<OverlapError>(err))
    return fmt::format("The build folder {} and the game's saves folder {} overlap. Pick another build folder on the "
                       "Welcome page, so your saves stay apart from the build.",
                       o->Root, o->Data);
  if (const auto* s = base::as<SpaceError>(err))
    return fmt::format("The build folder's disk has {:.1f} GB free and this needs about {:.1f} GB. Free some space, "
                       "or pick another build folder on the Welcome page.",
                       gib(s->Free), gib(s->Need));
  // The unrecognised error's own text is not shown here; checkRows keeps the error itself in the
  // row's Err field.
  return "Something went wrong while getting ready.";
}

std::vector<checkRow> checkRows(const gamecfg::Config& cfg, const std::optional<Env>& env,
                                const std::optional<runner::Doctor>& doctor, const std::optional<base::Error>& err,
                                bool brew) {
  std::vector<checkRow> rows;

  // A. Getting ready failed.
  if (err) {
    // An error outranks any doctor answer: this row, already open, is the whole result.
    checkRow r;
    r.Name = "Getting ready";
    r.Status = "Could not finish";
    r.State = rowState::failed;
    r.Open = true;
    r.Detail = plainPrepare(*err);
    r.Err = *err;
    // An action with an empty Kind is left out, so the row then offers nothing to press.
    if (const auto* n = base::as<NeedError>(*err); n && !n->Action.Kind.empty()) r.Actions.push_back(n->Action);
    rows.push_back(std::move(r));
    return rows;
  }

  // B. Nothing to show yet.
  if (!doctor) {
    auto checking = [](std::string name, std::string target) {
      checkRow r;
      r.Name = std::move(name);
      r.Target = std::move(target);
      r.Status = "Checking\u2026";
      r.State = rowState::checking;
      return r;
    };
    // These names and their order match the first rows of the full answer, so the rows keep their
    // places when it arrives.
    rows.push_back(checking("Build tools", ""));
    rows.push_back(checking("Game source", ""));
    for (const auto& t : cfg.targets) rows.push_back(checking(targetName(t), t));
    return rows;
  }

  // C. The answer.
  const runner::Doctor& d = *doctor;
  const std::vector<doctorLine> L = parseLines(d.Lines);
  // Runs parallel to L: entry i tells whether a row has already shown line i.
  std::vector<bool> taken(L.size(), false);
  std::vector<std::string> B;
  // Gathers the blockers of all targets, since the tools row below must know whether any of them
  // concerns makensis.
  for (const auto& t : cfg.targets) append(B, blockersOf(d, t));

  // 1. Build tools.
  {
    checkRow r;
    r.Name = "Build tools";
    r.Status = "Ready";
    r.State = rowState::ready;
    std::vector<std::string> fetched;
    for (size_t i = 0; i < L.size(); ++i) {
      if (!among(toolKeys, L[i].Key)) continue;
      taken[i] = true;
      append(r.Raw, L[i].Raw);
      // A missing makensis that a blocker mentions is not something the build fetches itself. The
      // target's own row reports it, so it stays out of this list.
      if (isMissing(L[i].Value) && !(L[i].Key == "makensis" && mentions(B, "makensis")))
        fetched.push_back(toolName(L[i].Key));
    }
    if (env && !env->Git.empty()) r.Raw.push_back("git:        " + base::pathText(env->Git));
    if (!fetched.empty()) {
      r.State = rowState::fetched;
      r.Status = "Fetched when the build starts";
      r.Detail = fmt::format("The build fetches these itself: {}.", base::join(fetched, ", "));
    } else {
      r.Detail = "Every build tool is in place.";
      // True when at least one problem does not end in ".xbe". With three problems of which one
      // does, 1 < 3 holds and the row becomes fetched.
      if (dumpProblems(d.Problems).size() < d.Problems.size()) {
        r.State = rowState::fetched;
        r.Status = "Fetched when the build starts";
      }
    }
    rows.push_back(std::move(r));
  }

  // 2. Game source.
  {
    checkRow r;
    r.Name = "Game source";
    r.Status = "Ready";
    r.State = rowState::ready;
    if (env) {
      const std::string game = base::pathText(env->Game);
      // Developer mode is tested first, so it decides the text even when a local source is set
      // too.
      if (env->Dev) {
        r.Detail = fmt::format("{}, as it is (developer mode)", game);
        r.State = rowState::attention;
        r.Status = "Not at the release's version (developer mode)";
      } else if (env->Local) {
        r.Detail = fmt::format("{} at {}, cloned into {} (local source)", env->Local->Path, shortText(env->Commit), game);
        r.State = rowState::attention;
        r.Status = "A local source, not a release";
      } else {
        r.Detail = fmt::format("{} {} in {}", cfg.release.repo, cfg.release.tag, game);
      }
    }
    bool stale = false;
    for (size_t i = 0; i < L.size(); ++i) {
      const doctorLine& e = L[i];
      if (e.Key == "cli" && contains(e.Value, "not the pin")) stale = true;
      if (e.Key == "lock" && contains(e.Value, "failed")) stale = true;
      // A warning directly after the cli or toolkit entry is taken as being about it. Marking it
      // here keeps it out of Notes. A second warning in a row is not matched, because the entry
      // before it is then itself a warning.
      if (e.Key == "warning" && i > 0 && (L[i - 1].Key == "cli" || L[i - 1].Key == "toolkit")) {
        stale = true;
        taken[i] = true;
        append(r.Raw, e.Raw);
      }
    }
    // A separate pass, so the warnings taken above come before the cli and lock lines in Raw.
    for (size_t i = 0; i < L.size(); ++i)
      if (among(sourceKeys, L[i].Key)) {
        taken[i] = true;
        append(r.Raw, L[i].Raw);
      }
    // Only a ready row is changed; developer mode and a local source have already set a more exact
    // status.
    if (stale && r.State == rowState::ready) {
      r.State = rowState::attention;
      r.Status = "Not at the release's version";
    }
    rows.push_back(std::move(r));
  }

  // 3. One row per target.
  for (const auto& t : cfg.targets) {
    checkRow r;
    r.Name = targetName(t);
    r.Target = t;
    r.Status = "Can be built on this computer";
    r.State = rowState::ready;
    std::vector<std::string> blockers = blockersOf(d, t);
    if (!blockers.empty()) {
      r.State = rowState::attention;
      r.Status = "Needs something first";
      std::vector<std::string> texts;
      for (const auto& b : blockers) texts.push_back(plainBlocker(b, brew));
      r.Detail = base::join(texts, "\n\n");
      // The actions come from the original blocker texts, not from the reworded ones shown in
      // Detail.
      r.Actions = runner::Actions(blockers);
    }
    rows.push_back(std::move(r));
  }

  // 4. This computer.
  if (d.Resources) {
    // Without resource figures there is no row for this computer, and its lines stay unmarked.
    std::vector<doctorLine> mine;
    for (size_t i = 0; i < L.size(); ++i)
      if (among(computerKeys, L[i].Key)) {
        taken[i] = true;
        mine.push_back(L[i]);
      }
    checkRow r = computerRow(*d.Resources, mine);
    const auto& ws = d.Resources->Warnings;
    // Takes the warning lines whose whole value equals one of the resource warnings. computerRow
    // has already worded those, so leaving them unmarked would show them again under Notes.
    for (size_t i = 0; i < L.size(); ++i)
      if (!taken[i] && L[i].Key == "warning" && std::find(ws.begin(), ws.end(), L[i].Value) != ws.end()) {
        taken[i] = true;
        append(r.Raw, L[i].Raw);
      }
    rows.push_back(std::move(r));
  }

  // 5. Notes: the warnings no row took.
  {
    checkRow r;
    r.Name = "Notes";
    r.Status = "Worth knowing";
    r.State = rowState::attention;
    for (size_t i = 0; i < L.size(); ++i)
      if (!taken[i] && L[i].Key == "warning") append(r.Raw, L[i].Raw);
    // parseLines gives each entry at least its own line, so an empty Raw means no warning was left
    // and the row is dropped.
    if (!r.Raw.empty()) rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace ready
