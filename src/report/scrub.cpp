// Redaction of the help report.
#include "report/scrub.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "report/host.h"

namespace report {

namespace {

// The report's patterns run in UTF-8 mode, so that names and folders with
// letters beyond ASCII match without regard to case; scrub makes its text
// valid UTF-8 first.
std::shared_ptr<const RE2> compile(const std::string& pattern) {
  RE2::Options opts;
  opts.set_log_errors(false);
  auto re = std::make_shared<const RE2>(pattern, opts);
  if (!re->ok()) return nullptr;
  return re;
}

const RE2& fixed(const char* pattern) {
  RE2::Options opts;
  opts.set_log_errors(false);
  auto* re = new RE2(pattern, opts);  // lives for the whole program
  if (!re->ok()) {
    std::fprintf(stderr, "wizard: broken built-in pattern %s: %s\n", pattern, re->error().c_str());
    std::abort();
  }
  return *re;
}

// Compiled when the program starts, so a broken pattern stops it at once.
const RE2& reEmail = fixed(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
const RE2& reHex = fixed(R"((^|[^0-9A-Fa-f])[0-9A-Fa-f]{32,}([^0-9A-Fa-f]|$))");
const RE2& reDrive = fixed(R"(^([A-Za-z]):[\\/](.*)$)");
// Another user's folder. A name with blanks in it ("Ann Lee") is taken whole
// when a separator follows it; otherwise the name ends at the first blank.
const RE2& reAnyUser = fixed(
    R"((?i)([A-Za-z]:[\\/]+|/)(Users|home)([\\/]+)(?:[^\\/\s"'<>]+(?: [^\\/\s"'<>]+)+([\\/])|[^\\/\s"'<>]+))");
// The password part of an address ("https://ann:secret@host") and token-style
// query values; the texture page's own address carries its key as "t=".
const RE2& reCredentials = fixed(R"((?i)\b([a-z][a-z0-9+.-]*://)[^/\s@?#"'<>]*:[^/\s@?#"'<>]*@)");
const RE2& reQueryKey = fixed(R"((?i)([?&]t=)[^&#\s"'<>]+)");
const RE2& reToken = fixed(R"((?i)(^|[^A-Za-z0-9_])((?:access_)?token=)[^&#\s"'<>]+)");

constexpr std::string_view placeholders[] = {"user", "computer", "email", "hash", "token"};

std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string replaceAll(std::string s, char from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

std::vector<std::string> spellings(std::string_view home) {
  std::size_t end = home.size();
  while (end > 0 && (home[end - 1] == '/' || home[end - 1] == '\\')) --end;
  std::string h(home.substr(0, end));
  if (h.size() <= 2) return {};
  std::string back = replaceAll(h, '/', "\\");
  std::vector<std::string> out = {h, replaceAll(h, '\\', "/"), back, replaceAll(back, '\\', "\\\\")};
  std::string drive, rest;
  if (RE2::FullMatch(h, reDrive, &drive, &rest))
    out.push_back("/" + base::toLowerASCII(drive) + "/" + replaceAll(rest, '\\', "/"));
  return out;
}

void addName(std::vector<namedRE>& names, std::string_view given, const std::string& with) {
  std::string name(base::trim(given));
  if (codePoints(name) < 3) return;
  std::string lower = base::toLowerASCII(name);
  for (std::string_view p : placeholders)
    if (lower == p) return;
  for (const namedRE& n : names)
    if (base::equalFoldASCII(n.name, name)) return;
  auto re = compile("(?i)(^|[^A-Za-z0-9])" + RE2::QuoteMeta(name) + "([^A-Za-z0-9]|$)");
  if (re) names.push_back({name, std::move(re), with});
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string lastElement(std::string_view path, bool windows) {
  std::string_view seps = windows ? "/\\" : "/";
  std::size_t end = path.size();
  while (end > 0 && seps.find(path[end - 1]) != std::string_view::npos) --end;
  path = path.substr(0, end);
  std::size_t at = path.find_last_of(seps);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace

scrubber newScrubber(std::string_view home, const std::vector<std::string>& names, std::string_view computer,
                     bool foldCase, const std::vector<std::string>& moreHomes) {
  std::vector<std::string> all = spellings(home);
  for (const std::string& h : moreHomes)
    for (std::string& s : spellings(h)) all.push_back(std::move(s));
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

  scrubber s;
  for (const std::string& h : all)
    if (auto re = compile(std::string(foldCase ? "(?i)" : "") + "(" + RE2::QuoteMeta(h) + ")([^A-Za-z0-9_-]|$)"))
      s.homes.push_back(std::move(re));

  for (const std::string& n : names) {
    addName(s.names, n, "<user>");
    std::vector<std::string> parts = words(n);
    if (parts.size() > 1)
      for (const std::string& w : parts) addName(s.names, w, "<user>");
  }
  addName(s.names, computer, "<computer>");
  std::stable_sort(s.names.begin(), s.names.end(),
                   [](const namedRE& a, const namedRE& b) { return a.name.size() > b.name.size(); });
  return s;
}

std::string scrubber::scrub(std::string_view text) const {
  std::string s = base::validUTF8(text);
  RE2::GlobalReplace(&s, reCredentials, R"(\1<user>@)");
  RE2::GlobalReplace(&s, reQueryKey, R"(\1<token>)");
  RE2::GlobalReplace(&s, reToken, R"(\1\2<token>)");
  for (const auto& re : homes) RE2::GlobalReplace(&s, *re, R"(~\2)");
  RE2::GlobalReplace(&s, reAnyUser, R"(\1\2\3<user>\4)");
  RE2::GlobalReplace(&s, reEmail, "<email>");
  for (const namedRE& n : names) {
    // A second occurrence that shares its boundary character with the first
    // is only caught by the second pass.
    std::string rewrite = "\\1" + n.with + "\\2";
    RE2::GlobalReplace(&s, *n.re, rewrite);
    RE2::GlobalReplace(&s, *n.re, rewrite);
  }
  RE2::GlobalReplace(&s, reHex, R"(\1<hash>\2)");
  RE2::GlobalReplace(&s, reHex, R"(\1<hash>\2)");
  return s;
}

scrubber hostScrubber(const hostFacts& host, const shortPathFn& shortPath) {
  std::vector<std::string> names;
  if (host.user) {
    const std::string& login = host.user->login;
    std::size_t slash = login.rfind('\\');
    names.push_back(slash == std::string::npos ? login : login.substr(slash + 1));
    names.push_back(host.user->fullName);
  }
  if (!host.home.empty()) names.push_back(lastElement(host.home, host.windows));
  std::string computer = host.hostName.substr(0, host.hostName.find('.'));
  if (host.deck && !host.windows) {
    std::erase_if(names, [](const std::string& n) { return base::equalFoldASCII(base::trim(n), "deck"); });
    if (base::equalFoldASCII(computer, "steamdeck")) computer.clear();
  }
  std::vector<std::string> more;
  if (!host.home.empty() && shortPath) more.push_back(shortPath(host.home));
  return newScrubber(host.home, names, computer, true, more);
}

scrubber hostScrubber() { return hostScrubber(thisHost(), shortPath); }

}  // namespace report
