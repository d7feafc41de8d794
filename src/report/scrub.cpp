// Redaction of the help report.
#include "report/scrub.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/credentials.h"
#include "base/pattern.h"
#include "base/text.h"
#include "report/host.h"
#include "report/normal.h"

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

// Each pattern is compiled at its first use, not when the program starts:
// together they took a good part of the window's start. A broken pattern
// still stops the program, at its first use.
using base::lazyPattern;

struct patterns {
  // An address's local part and domain may hold letters beyond ASCII, and its
  // "@" may stand percent-encoded, as in a query.
  lazyPattern email{R"([\p{L}\p{M}\p{N}._%+-]+(?:@|%40)[\p{L}\p{M}\p{N}.-]+\.[\p{L}\p{M}]{2,})"};
  lazyPattern hex{R"((^|[^0-9A-Fa-f])[0-9A-Fa-f]{32,}([^0-9A-Fa-f]|$))"};
  // An identifier in UUID form is as telling as a long hexadecimal string.
  lazyPattern uuid{R"((^|[^0-9A-Fa-f])[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}([^0-9A-Fa-f]|$))"};
  lazyPattern drive{R"(^([A-Za-z]):[\\/](.*)$)"};
  // Where a user's folder starts: the name follows (see userFolderEnd).
  lazyPattern usersRoot{R"((?i)(?:[A-Za-z]:[\\/]+|/)(?:Users|home)[\\/]+)"};
  // The user part of an address ("https://ann:secret@host", a token alone as
  // in "https://TOKEN@10.0.0.5"), up to the last "@" of the authority, and
  // "user:password@host" without a scheme, as proxy settings print it.
  lazyPattern credentials{R"((?i)\b([a-z][a-z0-9+.-]*://)[^/\s?#"'<>]*@)"};
  lazyPattern bareCredentials{R"((^|[^A-Za-z0-9._%+~-])[A-Za-z0-9._%+~-]+:[^/\s"'<>]*@)"};
  // The texture page's own address carries its key as "t=".
  lazyPattern queryKey{R"((?i)([?&]t=)[^&#\s"'<>]+)"};
};

const patterns& re() {
  static const patterns p;  // made at the first call, each pattern at its first use
  return p;
}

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
  if (RE2::FullMatch(h, re().drive(), &drive, &rest))
    out.push_back("/" + base::toLowerASCII(drive) + "/" + replaceAll(rest, '\\', "/"));
  return out;
}

void addName(std::vector<namedRE>& names, std::string_view given, const std::string& with) {
  std::string name(base::trim(base::validUTF8(given)));
  if (codePoints(name) < 3) return;
  std::string lower = base::toLowerASCII(name);
  for (std::string_view p : placeholders)
    if (lower == p) return;
  // The same name is found in its composed and its decomposed spelling: a
  // file name on macOS keeps "e" and a combining mark where others keep "ë".
  std::string composed = nfc(name), decomposed = nfd(name);
  for (const namedRE& n : names)
    if (base::equalFoldASCII(nfc(n.name), composed)) return;
  std::string either = RE2::QuoteMeta(composed);
  if (decomposed != composed) either = "(?:" + either + "|" + RE2::QuoteMeta(decomposed) + ")";
  auto re = compile("(?i)(^|[^A-Za-z0-9])" + either + "([^A-Za-z0-9]|$)");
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

bool separator(char c) { return c == '/' || c == '\\'; }

// A character of a folder name outside quotes. An apostrophe belongs to
// names ("O'Brien"); a folder in single quotes is told by its opening one.
bool nameChar(char c) {
  return !separator(c) && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != '"' &&
         c != '<' && c != '>';
}

// The quote that the text at `at` stands in on its line, or 0: the quote
// right before it, or a double quote when an odd number of them opens the
// line up to there.
char quotedBy(std::string_view s, std::size_t at) {
  if (at > 0 && (s[at - 1] == '"' || s[at - 1] == '\'')) return s[at - 1];
  std::size_t line = at;
  while (line > 0 && s[line - 1] != '\n') --line;
  std::size_t quotes = 0;
  for (std::size_t i = line; i < at; ++i) quotes += s[i] == '"';
  return quotes % 2 ? '"' : 0;
}

// The end of the user's folder name that starts at `from`, after a Users or
// home folder that starts at `root`. In quotes the name runs to the next
// separator or the closing quote, blanks and all. Outside quotes it takes
// further words after blanks when a separator follows the last of them, but
// never a word that starts another path, an option or a setting
// ("-I/home/carol", "C:\x", "dir=/x"): that is a path of its own.
std::size_t userFolderEnd(std::string_view s, std::size_t root, std::size_t from) {
  if (char quote = quotedBy(s, root)) {
    // In single quotes, a quote with a letter after it is an apostrophe.
    auto closes = [&](std::size_t i) {
      if (s[i] != quote) return false;
      if (quote == '"' || i + 1 == s.size()) return true;
      auto next = static_cast<unsigned char>(s[i + 1]);
      return !(std::isalnum(next) || next >= 0x80);
    };
    std::size_t i = from;
    while (i < s.size() && !separator(s[i]) && !closes(i) && s[i] != '\n' && s[i] != '\r') ++i;
    return i;
  }
  std::size_t end = from;
  while (end < s.size() && nameChar(s[end])) ++end;
  if (end == from) return from;
  for (std::size_t i = end;;) {
    std::size_t word = i;
    while (word < s.size() && s[word] == ' ') ++word;
    if (word == i) break;
    std::size_t next = word;
    while (next < s.size() && nameChar(s[next])) ++next;
    std::string_view w = s.substr(word, next - word);
    if (w.empty() || w.front() == '-' || w.find_first_of(":=") != std::string_view::npos) break;
    if (next < s.size() && separator(s[next])) end = next;
    i = next;
  }
  return end;
}

// Every other user's folder name becomes "<user>".
std::string hideUserFolders(const std::string& s) {
  std::string out;
  std::size_t at = 0;
  re2::StringPiece root;
  while (at < s.size() && re().usersRoot().Match(re2::StringPiece(s.data(), s.size()), at, s.size(),
                                                  RE2::UNANCHORED, &root, 1)) {
    std::size_t start = static_cast<std::size_t>(root.data() - s.data());
    std::size_t from = start + root.size();
    std::size_t end = userFolderEnd(s, start, from);
    out.append(s, at, from - at);
    if (end > from) out += "<user>";
    at = end;
  }
  out.append(s, at, std::string::npos);
  return out;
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

std::string scrubber::pass(std::string s) const {
  RE2::GlobalReplace(&s, re().credentials(), R"(\1<user>@)");
  RE2::GlobalReplace(&s, re().bareCredentials(), R"(\1<user>@)");
  RE2::GlobalReplace(&s, re().queryKey(), R"(\1<token>)");
  s = base::hideSecretValues(s, "<token>");
  for (const auto& re : homes) RE2::GlobalReplace(&s, *re, R"(~\2)");
  s = hideUserFolders(s);
  RE2::GlobalReplace(&s, re().email(), "<email>");
  for (const namedRE& n : names) {
    // A second occurrence that shares its boundary character with the first
    // is only caught by the second pass.
    std::string rewrite = "\\1" + n.with + "\\2";
    RE2::GlobalReplace(&s, *n.re, rewrite);
    RE2::GlobalReplace(&s, *n.re, rewrite);
  }
  for (const RE2* id : {&re().hex(), &re().uuid()}) {
    RE2::GlobalReplace(&s, *id, R"(\1<hash>\2)");
    RE2::GlobalReplace(&s, *id, R"(\1<hash>\2)");
  }
  return s;
}

std::string scrubber::scrub(std::string_view text) const {
  // One rule's result can complete what an earlier rule looks for: a home
  // folder that becomes "~" joins "https://ann:pw" and "@host" into one
  // address. So the rules run again until they change nothing; every rule
  // only ever puts placeholders in, so this ends after a pass or two.
  std::string s = base::validUTF8(text);
  for (int round = 0; round < 8; ++round) {
    std::string next = pass(s);
    if (next == s) break;
    s = std::move(next);
  }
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
