// The game config's queries, its validation and the built-in config.
#include "gamecfg/gamecfg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/credentials.h"
#include "base/text.h"

namespace gamecfg {

base::Result<Config> decodeConfig(std::string_view bytes);  // decode.cpp

namespace {

// Fixed patterns; a pattern that does not compile is broken built-in data.
const RE2& compiled(const char* pattern) {
  // Not deleted anywhere, so the reference stays good until the process ends. Each caller below
  // keeps it in a function-local static, which compiles a pattern once, on first use.
  auto* re = new RE2(pattern);
  if (!re->ok()) std::abort();
  return *re;
}
const RE2& slugRE() { static const RE2& re = compiled("^[a-z0-9][a-z0-9_-]*$"); return re; }
// Lower-case hex only: a fetch whose digest is written with upper-case letters fails validation.
const RE2& sha256RE() { static const RE2& re = compiled("^[0-9a-f]{64}$"); return re; }
const RE2& keyRE() { static const RE2& re = compiled("^[a-z][a-z0-9_]*$"); return re; }
const RE2& flagRE() { static const RE2& re = compiled("^--[a-z][a-z0-9-]*$"); return re; }

bool full(std::string_view s, const RE2& re) { return RE2::FullMatch(re2::StringPiece(s.data(), s.size()), re); }

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The span max - min without overflow; only called with max >= min.
uint64_t span(int64_t min, int64_t max) { return uint64_t(max) - uint64_t(min); }

// Windows device names that no file inside the clone may carry.
bool reservedWindowsName(std::string_view part) {
  // The name is judged by the part before the first dot, so an extension does not help:
  // "nul.tar.gz" gives "nul", and "con .txt" gives "con" once the space is cut.
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.remove_suffix(1);
  std::string up = base::toLowerASCII(stem);
  static const char* names[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* n : names)
    if (up == n) return true;
  // One digit from 1 to 9 has to follow: "com1" and "lpt9.txt" match, "com0" and "com10" do not.
  if (up.size() == 4 && (up.starts_with("com") || up.starts_with("lpt"))) {
    char d = up[3];
    if (d >= '1' && d <= '9') return true;
  }
  return false;
}

}  // namespace

const std::vector<std::string>& knownTargets() {
  static const std::vector<std::string> v{"windows", "steamos", "macos"};
  return v;
}

const std::vector<std::string>& knownHosts() {
  static const std::vector<std::string> v{"windows", "macos", "linux"};
  return v;
}

// Used when a config sets no credits. Config::Validate checks just the config's own list, so an
// edit to these rows gets no such check.
const std::vector<Credit>& defaultCredits() {
  static const std::vector<Credit> v{
      {"quillon-cli", "this build wizard and the CLI that runs the build", "MIT",
       "https://github.com/quillon-dev/quillon-cli"},
      {"C++ and its standard library (GCC libstdc++)", "the wizard's language and runtime",
       "GPL-3.0-or-later WITH GCC-exception-3.1", "https://github.com/gcc-mirror/gcc"},
      {"Qt", "the wizard's window toolkit", "LGPL-3.0-only", "https://github.com/qt/qtbase"},
      {"Qt file dialogs (QFileDialog)", "the wizard's file dialogs", "LGPL-3.0-only",
       "https://github.com/qt/qtbase"},
      {"Tabler Icons", "the wizard's icons", "MIT", "https://github.com/tabler/tabler-icons"},
  };
  return v;
}

// Gives the values in the spelling that DefaultValue and the keys of `toml` and `labels` are
// compared with. Config::Validate calls this before it has checked the bounds and step, so
// unusable ones must yield an empty list here.
std::vector<std::string> Option::Choices() const {
  if (kind == "bool") return {"false", "true"};
  if (kind == "range") {
    if (!min || !max || step < 0) return {};
    if (*min > *max) return {};
    // The limit is on max - min, whatever the step, and has to come before the loop, which could
    // otherwise fill memory for a wide range.
    if (span(*min, *max) > 10000) return {};
    std::vector<std::string> out;
    const int64_t st = RangeStep();
    for (int64_t v = *min;; v += st) {
      out.push_back(std::to_string(v));
      // The distance left is tested before `v` grows, so `v` cannot pass max or overflow near the
      // top of int64_t. From 0 to 10 by 5 the list is 0, 5, 10; by 4 it ends at 8, since only 2 is
      // left.
      if (span(v, *max) < uint64_t(st)) break;
    }
    return out;
  }
  return values;
}

std::string Option::DefaultValue() const {
  const auto& d = default_;
  if (d.is_boolean()) return d.get<bool>() ? "true" : "false";
  // Tested before the signed case because the library calls an unsigned number an integer too, and
  // a value above the int64_t maximum would be misread there.
  if (d.is_number_unsigned()) return std::to_string(d.get<uint64_t>());
  if (d.is_number_integer()) return std::to_string(d.get<int64_t>());
  if (d.is_number_float()) {
    double x = d.get<double>();
    // A whole float is accepted: 3.0 becomes "3", the spelling Choices uses. 2.5 gives an empty
    // text, which is not among a range's choices, so Config::Validate refuses it.
    if (!std::isfinite(x) || x != std::floor(x)) return "";
    return fmt::format("{:.0f}", x);
  }
  if (d.is_string()) return d.get<std::string>();
  return "";
}

std::vector<Credit> Config::CreditList() const { return credits ? *credits : defaultCredits(); }

base::Status Config::Validate() const {
  // Problems are gathered instead of returning at the first, so one run shows them all.
  std::vector<std::string> p;
  if (schema != 1) p.push_back(fmt::format("schema is {}, this wizard reads {}", schema, 1));
  if (!full(game.slug, slugRE())) p.push_back(fmt::format("game.slug {} is not a slug", base::quote(game.slug)));
  if (game.name.empty()) p.push_back("game.name is empty");
  // A private game may leave the repository out, but one that is given must still pass the https
  // test below.
  if (release.repo.empty() && !private_) p.push_back("release.repo is empty (only a private game may omit it)");
  if (!release.repo.empty() && !release.repo.starts_with("https://"))
    p.push_back(fmt::format("release.repo {} is not an https URL", base::quote(base::redactCredentials(release.repo))));
  if (!release.dev && (release.tag.empty() || release.commit.empty()))
    p.push_back("release has no tag and commit (only a developer config may omit them)");
  if (targets.empty()) p.push_back("targets is empty");
  const std::string targetList = base::join(knownTargets(), ", ");
  for (const auto& t : targets)
    if (!contains(knownTargets(), t)) p.push_back(fmt::format("target {} is not one of {}", base::quote(t), targetList));

  const std::string hostList = base::join(knownHosts(), ", ");
  for (size_t i = 0; i < fetch.size(); ++i) {
    const Fetch& f = fetch[i];
    const std::string P = fmt::format("fetch[{}] ({})", i, f.name);
    if (f.name.empty()) p.push_back(P + ": no name");
    if (!f.url.starts_with("https://"))
      p.push_back(fmt::format("{}: url {} is not https", P, base::quote(base::redactCredentials(f.url))));
    // Also reports a digest that is present but not 64 lower-case hex digits.
    if (!full(f.sha256, sha256RE())) p.push_back(P + ": no sha256");
    if (!LocalDest(f.dest))
      p.push_back(fmt::format("{}: dest {} is not a path inside the clone", P, base::quote(f.dest)));
    for (const auto& h : f.hosts)
      if (!contains(knownHosts(), h))
        p.push_back(fmt::format("{}: host {} is not one of {}", P, base::quote(h), hostList));
  }

  if (credits)
    for (size_t i = 0; i < credits->size(); ++i) {
      const Credit& c = (*credits)[i];
      if (base::trim(c.name).empty() || !httpsURL(c.url))
        p.push_back(fmt::format("credits[{}] ({}): a credit has a name and an https address", i, c.name));
    }

  std::vector<std::string> seen;
  for (size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    const std::string P = fmt::format("option[{}] ({})", i, o.key);
    if (!full(o.key, keyRE()) || contains(seen, o.key)) p.push_back(P + ": key is not a unique lower-case name");
    seen.push_back(o.key);
    // Equal means both empty or both filled, so one comparison catches either mistake.
    if (o.config.empty() == o.flag.empty()) p.push_back(P + ": needs exactly one of config and flag");
    if (!o.flag.empty() && (!full(o.flag, flagRE()) || (o.kind != "bool" && o.kind != "choice")))
      p.push_back(P + ": a flag option is a bool or a choice with a --name flag");
    if (o.kind != "range" && (o.min || o.max || o.step != 0 || !o.labels.empty()))
      p.push_back(P + ": min, max, step and labels are only for a range");
    if (o.hint_link && (base::trim(o.hint_link->text).empty() || !httpsURL(o.hint_link->url)))
      p.push_back(P + ": a hint link has words and an https address");

    const std::vector<std::string> choices = o.Choices();
    if (o.kind == "bool") {
      if (!o.default_.is_boolean()) p.push_back(P + ": a bool's default is true or false");
    } else if (o.kind == "choice") {
      // The type test must come first: get<std::string>() throws on a value that is not a string.
      if (!o.default_.is_string() || o.values.size() < 2 || !contains(o.values, o.default_.get<std::string>()))
        p.push_back(P + ": a choice has two or more values and its default among them");
    } else if (o.kind == "range") {
      // Each branch relies on the ones before it: span() needs bounds that exist and are in order,
      // and a negative step must be caught before the division. From 0 to 10 by 3, 10 % 3 leaves
      // 1, so max is not on a step.
      if (!(o.min && o.max && *o.min < *o.max)) {
        p.push_back(P + ": a range needs min below max");
      } else if (o.step < 0 || span(*o.min, *o.max) % uint64_t(o.RangeStep()) != 0) {
        p.push_back(P + ": a range's step divides max - min");
      } else if (span(*o.min, *o.max) > 10000) {
        // Choices gives an empty list for so wide a range, so this has to be reported before the
        // default is looked up, or the default would get the blame.
        p.push_back(P + ": a range of more than 10000 values");
      } else if (!o.default_.is_number() || !contains(choices, o.DefaultValue())) {
        p.push_back(P + ": a range's default is a whole number from min to max, on a step");
      }
      for (const auto& [k, label] : o.labels)
        if (!contains(choices, k)) p.push_back(fmt::format("{}: label {} is not a value of the range", P, base::quote(k)));
    } else {
      p.push_back(fmt::format("{}: kind {} is not bool, choice or range", P, base::quote(o.kind)));
    }
    // An option with a config key needs a literal for each choice, not just for the default; a
    // flag option needs none.
    if (!o.config.empty())
      for (const auto& c : choices)
        if (!o.toml.contains(c)) p.push_back(fmt::format("{}: no TOML literal for {}", P, base::quote(c)));
  }

  if (p.empty()) return {};
  // The text brings its own heading, so Parse passes it on without wrapping it again.
  std::string text = "wizard config:";
  for (const auto& line : p) text += "\n  " + line;
  return base::fail(text);
}

base::Result<Config> Parse(std::string_view bytes) {
  auto c = decodeConfig(bytes);
  if (!c) return base::failWrap("wizard config", c.error());
  if (auto s = c->Validate(); !s) return base::fail(s.error());
  return c;
}

// Compares text, not JSON: "{ }" with a space inside is not empty and goes on to Parse, which
// refuses it for its missing fields.
bool Empty(std::string_view bytes) {
  auto t = base::trim(bytes);
  return t.empty() || t == "{}";
}

// Success can still mean no config, when the bytes are empty, so callers must test the optional as
// well as the result.
base::Result<std::optional<Config>> EmbeddedFrom(std::string_view bytes) {
  if (Empty(bytes)) return std::optional<Config>();
  auto c = Parse(bytes);
  if (!c) return base::fail(c.error());
  return std::optional<Config>(std::move(*c));
}

base::Result<std::optional<Config>> Embedded() { return EmbeddedFrom(embeddedBytes()); }

bool localDestFor(std::string_view dest, bool windowsRules) {
  if (dest.empty() || dest.find('\\') != std::string_view::npos) return false;
  // An empty part comes from a leading, doubled or trailing slash, so absolute paths such as
  // "/etc" are refused here too.
  for (const auto& part : base::split(dest, "/"))
    if (part.empty() || part == "." || part == "..") return false;
  if (dest.find('\0') != std::string_view::npos) return false;
  if (windowsRules) {
    // A colon would name a volume ("c:x") or an alternate data stream.
    if (dest.find(':') != std::string_view::npos) return false;
    // Folders on the way count as well as the last name: "aux/data.bin" is refused.
    for (const auto& part : base::split(dest, "/"))
      if (reservedWindowsName(part)) return false;
  }
  return true;
}

bool LocalDest(std::string_view dest) {
#ifdef _WIN32
  return localDestFor(dest, true);
#else
  return localDestFor(dest, false);
#endif
}

bool httpsURL(std::string_view text) {
  if (text.find_first_of(" \t\r\n") != std::string_view::npos) return false;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return false;
  auto colon = text.find(':');
  if (colon == std::string_view::npos || !base::equalFoldASCII(text.substr(0, colon), "https")) return false;
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Cuts at the last @ so that user info holding another one stays out of the host: "u@x@host"
  // leaves "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  // A bracketed IPv6 address contains colons, so the port is looked for after the bracket:
  // "[::1]:8443" gives host "::1" and ":8443" after it. A colon with no digits passes.
  if (host.starts_with("[")) {
    auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view after = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!after.empty() && !after.starts_with(":")) return false;
    if (after.size() > 1 && after.substr(1).find_first_not_of("0123456789") != std::string_view::npos) return false;
  } else if (auto pc = host.rfind(':'); pc != std::string_view::npos) {
    std::string_view port = host.substr(pc + 1);
    if (port.find_first_not_of("0123456789") != std::string_view::npos) return false;
    host = host.substr(0, pc);
  }
  return !host.empty();
}

}  // namespace gamecfg
