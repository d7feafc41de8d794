// Redaction of the help report.
#include "report/scrub.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/credentials.h"
#include "base/pattern.h"
#include "base/text.h"
#include "report/decode.h"
#include "report/host.h"
#include "report/normal.h"
#include "report/shapes.h"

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
  // A long hexadecimal string, and an identifier in UUID form, which is as
  // telling; a MAC address, six bytes with one separator, where a longer
  // run of bytes (an archive's first bytes, a fingerprint) names no one.
  lazyPattern ids{
      R"((^|[^0-9A-Fa-f])([0-9A-Fa-f]{32,}|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}))"
      R"((?:[^0-9A-Fa-f]|$))"
      R"(|(^|[^0-9A-Fa-f:-])((?:[0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}|(?:[0-9A-Fa-f]{2}-){5}[0-9A-Fa-f]{2}))"
      R"((?:[^0-9A-Fa-f:-]|[:-](?:[^0-9A-Fa-f]|$)|$))"};
  lazyPattern drive{R"(^([A-Za-z]):[\\/](.*)$)"};
  // Where a user's folder starts: a users root behind any separator, so
  // behind a drive, "/", a UNC host or share, "\\?\", a WSL share, file://,
  // /var or /mnt/c alike; a server's hidden share of homes ("home$",
  // "users$") and a numbered home root ("/home2") are users roots too. The
  // name follows (see userFolderEnd).
  lazyPattern usersRoot{R"((?i)[\\/](?:home[0-9]*|Users|home\$|users\$|Documents and Settings)[\\/]+)"};
  // A Steam account's folder of its own: its id, a number, after "userdata".
  lazyPattern steamUser{R"((?i)(?:^|[\\/\s"'=])userdata[\\/]+([0-9]{1,10})(?:[^0-9A-Za-z_.-]|$))"};
  // The user part of an address ("https://ann:secret@host", a token alone as
  // in "https://TOKEN@10.0.0.5"), up to the last "@" of the authority, and
  // "user:password@host" without a scheme, as proxy settings print it.
  lazyPattern credentials{R"((?i)\b[a-z][a-z0-9+.-]*://([^/\s?#"'<>]*)@)"};
  lazyPattern bareCredentials{R"((^|[^A-Za-z0-9._%+~-])([A-Za-z0-9._%+~-]+:[^/\s"'<>]*)@)"};
  // "scheme://user:password" with no "@" after it, its "port" not a number:
  // what follows was taken for the host ("https://bob:pw/x@host").
  lazyPattern portless{R"((?i)\b[a-z][a-z0-9+.-]*://([^/\s?#"'<>@\[\]:]+:([^/\s?#"'<>@]*)))"};
  // The texture page's own address carries its key as "t=".
  lazyPattern queryKey{R"((?i)[?&]t=([^&#\s"'<>]+))"};
  // A private key's body, up to its END line or, cut off, the end of the text.
  lazyPattern privateKey{
      R"(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----((?s:.*?))(?:-----END (?:[A-Z0-9]+ )*PRIVATE KEY-----|\z))"};
};

// The shapes that are all value in one pattern, one group each, behind a
// boundary ("bot" stands before a chat bot's token in its address); those
// whose value lies inside what they find each in a pattern of its own.
struct shapePatterns {
  std::vector<const secretShape*> plain, partial;
  const RE2* any = nullptr;
  std::vector<const RE2*> each;
};

const shapePatterns& shapes() {
  static const shapePatterns p = [] {
    shapePatterns p;
    std::string any = "(^|[^A-Za-z0-9]|bot)(?:";
    for (const secretShape& s : secretShapes()) {
      if (s.valueIn) {
        p.partial.push_back(&s);
        p.each.push_back(&base::fixedPattern("(" + std::string(s.pattern) + ")"));
        continue;
      }
      if (!p.plain.empty()) any += "|";
      any += "(" + std::string(s.pattern) + ")";
      p.plain.push_back(&s);
    }
    any += ")";
    p.any = &base::fixedPattern(any);
    return p;
  }();
  return p;
}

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

// Whether every letter of `s` is of a script written without blanks between
// words and with a whole syllable or word to a character (Han, kana,
// Hangul): there two characters make a whole name.
bool denseScript(std::string_view s) {
  bool any = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > s.size()) return false;
    uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    const bool dense = (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
                       (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
    if (!dense) return false;
    any = true;
    i += static_cast<std::size_t>(len);
  }
  return any;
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

// The apostrophes a name is written with: the typewriter's, the
// typographic ones that a keyboard's autocorrection puts in its place, and
// the modifier letter some alphabets spell names with.
constexpr std::string_view apostrophes[] = {"'", "\u2019", "\u2018", "\u02BC", "\u2032"};
constexpr std::string_view anyApostrophe = "(?:'|\u2019|\u2018|\u02BC|\u2032)";

// The length of the apostrophe at s[at], or 0.
std::size_t apostropheAt(std::string_view s, std::size_t at) {
  for (std::string_view a : apostrophes)
    if (s.substr(at).starts_with(a)) return a.size();
  return 0;
}

// The text as a pattern that matches it as written, and with any of its
// apostrophes written as any other: "O'Brien" stands for "O\u2019Brien".
std::string literal(std::string_view s) {
  std::string out;
  std::size_t plain = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (std::size_t n = apostropheAt(s, i)) {
      out += RE2::QuoteMeta(s.substr(plain, i - plain));
      out += anyApostrophe;
      plain = i += n;
    } else {
      ++i;
    }
  }
  out += RE2::QuoteMeta(s.substr(plain));
  return out;
}

// The parts of a word between its apostrophes, when it has one.
std::vector<std::string> apostropheParts(std::string_view w) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < w.size();) {
    if (std::size_t n = apostropheAt(w, i)) {
      out.emplace_back(w.substr(start, i - start));
      start = i += n;
    } else {
      ++i;
    }
  }
  if (!out.empty()) out.emplace_back(w.substr(start));
  return out;
}

// The name in its composed and its decomposed spelling, as a pattern: a
// file name on macOS keeps "e" and a combining mark where others keep "ë".
std::string nameAlternatives(const std::string& name) {
  std::string composed = nfc(name), decomposed = nfd(name);
  std::string either = literal(composed);
  if (decomposed != composed) either = "(?:" + either + "|" + literal(decomposed) + ")";
  return either;
}

void addName(std::vector<namedRE>& names, std::string_view given, const std::string& with) {
  std::string name(base::trim(base::validUTF8(given)));
  // Shorter names are too often a piece of another word; not so in a
  // script where two characters are a whole name.
  if (codePoints(name) < (denseScript(name) ? 2 : 3)) return;
  std::string lower = base::toLowerASCII(name);
  for (std::string_view p : placeholders)
    if (lower == p) return;
  std::string composed = nfc(name);
  for (const namedRE& n : names)
    if (base::equalFoldASCII(nfc(n.name), composed)) return;
  auto re = compile("(?i)(^|[^A-Za-z0-9])" + nameAlternatives(name) + "([^A-Za-z0-9]|$)");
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

// Whether a query's next setting starts at `at` ("&v=2"), which ends the
// value before it.
bool nextSetting(std::string_view s, std::size_t at) {
  if (at >= s.size() || s[at] != '&') return false;
  std::size_t e = at + 1;
  while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_' || s[e] == '-' || s[e] == '.')) ++e;
  return e > at + 1 && e < s.size() && s[e] == '=';
}

// The length of HTML's escape of markup at `at` ("&gt;"), which no name
// holds, or 0.
std::size_t markupAt(std::string_view s, std::size_t at) {
  for (std::string_view m : {"&lt;", "&gt;", "&quot;", "&amp;"})
    if (s.substr(at).starts_with(m)) return m.size();
  return 0;
}

// Whether a path written outside quotes can end at `at`: at the end of its
// line or of a quoted text ("'", "\"/>", "\")"), at a prompt's ">" or a
// message's ":" with a blank or those ends after it ("PS C:\Users\Bob
// Smith> ", "/home/bob smith: denied"), before escaped markup that does, or
// where a query's next setting starts.
bool pathEndsAt(std::string_view s, std::size_t at) {
  auto lineEnd = [&](std::size_t i) { return i == s.size() || s[i] == '\n' || s[i] == '\r'; };
  auto blankOrEnd = [&](std::size_t i) { return lineEnd(i) || s[i] == ' ' || s[i] == '\t'; };
  // A closing quote, with a blank, the end or what closes more after it.
  auto closes = [&](std::size_t i) {
    return i < s.size() && (s[i] == '\'' || s[i] == '"') &&
           (blankOrEnd(i + 1) || std::string_view("/>,;)]}").find(s[i + 1]) != std::string_view::npos);
  };
  if (lineEnd(at) || nextSetting(s, at) || closes(at)) return true;
  if (std::size_t n = markupAt(s, at)) return blankOrEnd(at + n) || closes(at + n) || pathEndsAt(s, at + n);
  return (s[at] == ':' || s[at] == '>') && (blankOrEnd(at + 1) || closes(at + 1));
}

// A word as a person's name has them: it starts with a letter and holds
// letters (of any alphabet), apostrophes, hyphens and dots.
bool nameWord(std::string_view w) {
  auto letter = [](unsigned char c) { return std::isalpha(c) || c >= 0x80; };
  if (w.empty() || !letter(static_cast<unsigned char>(w.front()))) return false;
  for (char c : w)
    if (!letter(static_cast<unsigned char>(c)) && c != '\'' && c != '-' && c != '.') return false;
  return true;
}

// Whether the word [word, end) is the key of a secret setting ("X-Api-Key:
// v"), which a rule after this one hides by its key.
bool keyOfASecret(std::string_view s, std::size_t word, std::size_t end) {
  if (end >= s.size() || s[end] != ':') return false;
  std::size_t value = end + 1;
  while (value < s.size() && (s[value] == ' ' || s[value] == '\t')) ++value;
  const std::size_t line = std::min(s.find('\n', word), s.size());
  for (const base::valueRange& v : base::secretValues(s.substr(word, line - word)))
    if (v.begin == value - word) return true;
  return false;
}

// The end of the user's folder name that starts at `from`, after a Users or
// home folder that starts at `root`. In quotes the name runs to the next
// separator or the closing quote, blanks and all. Outside quotes it takes
// further words after blanks when a separator follows the last of them, or
// when they are a name's words (a few) and the path can end after them
// (pathEndsAt), but never a word that starts another path, an option or a
// setting ("-I/home/carol", "C:\x", "dir=/x"): that is a path of its own.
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
  // A word's end, short of a ":" or a closing quote that ends the path, of
  // a query's next setting and of markup; the path ends with such a word.
  auto wordEnd = [&](std::size_t at) {
    std::size_t e = at;
    while (e < s.size() && nameChar(s[e]) && !nextSetting(s, e) && markupAt(s, e) == 0) ++e;
    while (e > at + 1 && (s[e - 1] == ':' || s[e - 1] == '\'') && pathEndsAt(s, e - 1)) --e;
    return e;
  };
  std::size_t end = wordEnd(from);
  // Where wordEnd stopped short, the path ends ("&" is a query's next
  // setting or markup there).
  auto cutShort = [&](std::size_t e) { return e < s.size() && (s[e] == ':' || s[e] == '&' || s[e] == '\''); };
  if (end == from || cutShort(end)) return end;
  constexpr int mostWords = 4;  // after the first, as in "Maria del Carmen Rodríguez Pérez"
  bool names = true;
  for (std::size_t i = end, n = 1;; ++n) {
    std::size_t word = i;
    while (word < s.size() && s[word] == ' ') ++word;
    if (word == i) break;
    std::size_t next = wordEnd(word);
    std::string_view w = s.substr(word, next - word);
    if (w.empty() || w.front() == '-' || w.find_first_of(":=") != std::string_view::npos) break;
    if (next < s.size() && separator(s[next])) return next;
    names = names && nameWord(w) && n <= mostWords && !keyOfASecret(s, word, next);
    if (names && pathEndsAt(s, next)) end = next;
    if (cutShort(next)) break;
    i = next;
  }
  return end;
}

// Where a path that holds a users root at `at` starts: back over what stands
// before it in the same word (a drive, a host, an option's letters), so that
// the quote it stands in is told from the path's own start.
std::size_t pathStart(std::string_view s, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && at - start < 260) {
    char c = s[start - 1];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '=') break;
    --start;
  }
  return start;
}

// What each placeholder stands for while a text is scrubbed: one
// noncharacter each (U+FDD0 and on), which no rule reads as part of a
// name, a word or an address, and no program prints.
enum kind : unsigned char { home, user, computer, email, hash, token, kinds };
constexpr std::string_view placeholderText[kinds] = {"~", "<user>", "<computer>", "<email>", "<hash>", "<token>"};
constexpr std::size_t markerSize = 3;

kind kindOf(std::string_view with) {
  for (unsigned k = 0; k < kinds; ++k)
    if (placeholderText[k] == with) return static_cast<kind>(k);
  return token;
}

// The text made valid UTF-8, with the noncharacters that mark placeholders
// read as U+FFFD like any other byte that is not text.
std::string cleanText(std::string_view text) {
  std::string s = base::validUTF8(text);
  for (std::size_t i = s.find('\xEF'); i != std::string::npos; i = s.find('\xEF', i + 1)) {
    if (i + 2 < s.size() && s[i + 1] == '\xB7' && static_cast<unsigned char>(s[i + 2]) >= 0x90 &&
        static_cast<unsigned char>(s[i + 2]) <= 0xAF) {
      s[i + 1] = '\xBF';
      s[i + 2] = '\xBD';
    }
  }
  return s;
}

// A value found by a rule: bytes [begin, end) of the text it read.
struct found {
  std::size_t begin, end;
  kind k;
};

using matchFn = std::function<std::size_t(const re2::StringPiece* m)>;

// Calls `f` with the groups of every match of `re` in `s`, left to right;
// `f` answers where to look on (at least one byte further than the last
// start). `n` is the number of groups asked for, the whole match first.
void eachMatch(const RE2& re, std::string_view s, int n, const matchFn& f) {
  std::vector<re2::StringPiece> m(static_cast<std::size_t>(n));
  const re2::StringPiece whole(s.data(), s.size());
  std::size_t pos = 0;
  while (pos <= s.size() && re.Match(whole, pos, s.size(), RE2::UNANCHORED, m.data(), n)) {
    const std::size_t start = static_cast<std::size_t>(m[0].data() - s.data());
    pos = std::max(f(m.data()), start + 1);
  }
}

std::size_t offsetIn(std::string_view s, const re2::StringPiece& p) { return static_cast<std::size_t>(p.data() - s.data()); }

// Every match's group `g` as a value of kind `k`; the search goes on where
// the group ends, so that the boundary after one value can stand before the
// next.
void groupValues(const RE2& re, std::string_view s, int g, kind k, std::vector<found>& out) {
  eachMatch(re, s, g + 1, [&](const re2::StringPiece* m) {
    if (m[g].data() == nullptr) return offsetIn(s, m[0]) + m[0].size();
    std::size_t b = offsetIn(s, m[g]), e = b + m[g].size();
    if (e > b) out.push_back({b, e, k});
    return e > b ? e : offsetIn(s, m[0]) + m[0].size();
  });
}

// A registry's or a proxy's "auth" value, base64 of "name:password", stands
// as a word of its own. The classes of bytes, in a table: the whole text
// passes through here.
enum : unsigned char { base64Byte = 1, wordByte = 2 };
constexpr std::array<unsigned char, 256> byteClasses = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool b64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/' || c == '=';
    const bool word = b64 || c == '_' || c == '-' || c == '.' || c == '%' || c == '\\';
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>((b64 ? base64Byte : 0) | (word ? wordByte : 0));
  }
  return t;
}();
bool is(char c, unsigned char cls) { return (byteClasses[static_cast<unsigned char>(c)] & cls) != 0; }

void basicAuthValues(std::string_view s, std::vector<found>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is(s[i], base64Byte) || (i > 0 && is(s[i - 1], wordByte))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < s.size() && is(s[e], base64Byte)) ++e;
    if (e - i >= 8 && (e - i) % 4 == 0 && (e == s.size() || !is(s[e], wordByte)) && basicAuthValue(s.substr(i, e - i)))
      out.push_back({i, e, token});
    i = e;
  }
}

// A line of a text: bytes [begin, end), without its "\n".
struct lineSpan {
  std::size_t begin, end;
};

lineSpan lineAround(std::string_view s, std::size_t at) {
  std::size_t b = s.rfind('\n', at), e = s.find('\n', at);
  return {b == std::string_view::npos ? 0 : b + 1, e == std::string_view::npos ? s.size() : e};
}

// The lines of `s` that hold one of `needles`, each once, in order. Most
// rules find values only on a line that holds some byte or word ("@" for
// an address), which few lines of a build's output hold: the rule then
// reads those lines alone.
std::vector<lineSpan> linesWith(std::string_view s, std::initializer_list<std::string_view> needles) {
  std::vector<lineSpan> out;
  for (std::string_view n : needles) {
    for (std::size_t at = s.find(n); at != std::string_view::npos;) {
      out.push_back(lineAround(s, at));
      at = out.back().end < s.size() ? s.find(n, out.back().end + 1) : std::string_view::npos;
    }
  }
  if (needles.size() > 1) {
    std::sort(out.begin(), out.end(), [](const lineSpan& a, const lineSpan& b) { return a.begin < b.begin; });
    out.erase(std::unique(out.begin(), out.end(), [](const lineSpan& a, const lineSpan& b) { return a.begin == b.begin; }),
              out.end());
  }
  return out;
}

// Whether `s` holds `lower` at `at`, ASCII letters in either case.
bool foldedAt(std::string_view s, std::size_t at, std::string_view lower) {
  if (at > s.size() || s.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if ((s[at + i] >= 'A' && s[at + i] <= 'Z' ? s[at + i] + ('a' - 'A') : s[at + i]) != lower[i]) return false;
  return true;
}

// The lines that may hold a user's folder: a separator with a users root
// after it, or with "userdata" before it.
std::vector<lineSpan> userFolderLines(std::string_view s) {
  std::vector<lineSpan> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '/' && s[i] != '\\') continue;
    if (foldedAt(s, i + 1, "home") || foldedAt(s, i + 1, "users") || foldedAt(s, i + 1, "documents and settings") ||
        (i >= 8 && foldedAt(s, i - 8, "userdata"))) {
      out.push_back(lineAround(s, i));
      i = out.back().end;
    }
  }
  return out;
}

// Calls `find` with each of the lines and moves the values it found to
// where the line stands in `s`.
template <class F>
void onLines(std::string_view s, const std::vector<lineSpan>& lines, std::vector<found>& out, F&& find) {
  for (const lineSpan& l : lines) {
    const std::size_t before = out.size();
    find(s.substr(l.begin, l.end - l.begin));
    for (std::size_t i = before; i < out.size(); ++i) {
      out[i].begin += l.begin;
      out[i].end += l.begin;
    }
  }
}

}  // namespace

/// A text being scrubbed: what the rules have hidden so far stands in it as
/// one marker each, which remembers the bytes of the text it was made from
/// that it hides.
class markedText {
 public:
  explicit markedText(std::string s) : text(std::move(s)) {}

  struct mark {
    std::size_t at;        ///< where the marker stands in `text`
    std::size_t from, to;  ///< the bytes it hides in the text it was made from
    kind k;
  };
  std::string text;
  std::vector<mark> marks;  ///< in the order they stand

  /// Hides the values found in `text` (in any order, overlapping or not):
  /// overlapping values become one, of the kind of the first; a value that
  /// reaches into a marker takes it in whole.
  void hideFound(std::vector<found> values) {
    if (values.empty()) return;
    std::stable_sort(values.begin(), values.end(), [](const found& a, const found& b) { return a.begin < b.begin; });
    auto markAround = [&](std::size_t pos) -> const mark* {
      auto it = std::upper_bound(marks.begin(), marks.end(), pos, [](std::size_t p, const mark& m) { return p < m.at; });
      if (it == marks.begin()) return nullptr;
      --it;
      return pos > it->at && pos < it->at + markerSize ? &*it : nullptr;
    };
    std::vector<found> merged;
    for (found v : values) {
      if (const mark* m = markAround(v.begin)) v.begin = m->at;
      if (const mark* m = markAround(v.end)) v.end = m->at + markerSize;
      if (!merged.empty() && v.begin < merged.back().end)
        merged.back().end = std::max(merged.back().end, v.end);
      else
        merged.push_back(v);
    }

    std::string out;
    out.reserve(text.size());
    std::vector<mark> next;
    std::size_t pos = 0, old = 0, passed = 0;
    std::ptrdiff_t shift = 0;  // what the markers before `passed` take less than they hide
    auto baseOf = [&](std::size_t p) {
      while (passed < marks.size() && marks[passed].at < p) {
        shift += static_cast<std::ptrdiff_t>(marks[passed].to - marks[passed].from) - static_cast<std::ptrdiff_t>(markerSize);
        ++passed;
      }
      return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p) + shift);
    };
    for (const found& v : merged) {
      for (; old < marks.size() && marks[old].at < v.begin; ++old)
        next.push_back({out.size() + (marks[old].at - pos), marks[old].from, marks[old].to, marks[old].k});
      out.append(text, pos, v.begin - pos);
      while (old < marks.size() && marks[old].at < v.end) ++old;
      const std::size_t from = baseOf(v.begin), to = baseOf(v.end);
      next.push_back({out.size(), from, to, v.k});
      out += '\xEF';
      out += '\xB7';
      out += static_cast<char>(0x90 + v.k);
      pos = v.end;
    }
    for (; old < marks.size(); ++old)
      next.push_back({out.size() + (marks[old].at - pos), marks[old].from, marks[old].to, marks[old].k});
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    marks = std::move(next);
  }

  /// The text with every marker written as its placeholder.
  [[nodiscard]] std::string written() const {
    std::string out;
    out.reserve(text.size() + marks.size() * 4);
    std::size_t pos = 0;
    for (const mark& m : marks) {
      out.append(text, pos, m.at - pos);
      out += placeholderText[m.k];
      pos = m.at + markerSize;
    }
    out.append(text, pos, std::string::npos);
    return out;
  }
};

namespace {

// Every other user's folder name, and a Steam account's folder, on a line.
// The folders beside the users' own that belong to no person: the
// system's for every user and for new ones, and Homebrew's on Linux.
bool nobodysFolder(std::string_view name) {
  for (std::string_view n : {"Public", "Default", "Default User", "All Users", "Shared", "linuxbrew"})
    if (base::equalFoldASCII(name, n)) return true;
  return false;
}

void userFoldersOn(std::string_view s, std::vector<found>& out) {
  eachMatch(re().usersRoot(), s, 1, [&](const re2::StringPiece* m) {
    std::size_t root = offsetIn(s, m[0]);
    std::size_t from = root + m[0].size();
    std::size_t end = userFolderEnd(s, pathStart(s, root), from);
    if (end > from && !nobodysFolder(s.substr(from, end - from))) out.push_back({from, end, user});
    return std::max(end, from);
  });
  groupValues(re().steamUser(), s, 1, user, out);
}

void userFolders(std::string_view s, std::vector<found>& out) {
  onLines(s, userFolderLines(s), out, [&](std::string_view line) { userFoldersOn(line, out); });
}

void secretSettings(std::string_view s, std::vector<found>& out) {
  for (const base::valueRange& v : base::secretValues(s)) out.push_back({v.begin, v.end, v.login ? user : token});
  if (s.find("t=") != std::string_view::npos) groupValues(re().queryKey(), s, 1, token, out);
}

}  // namespace

void scrubber::hide(markedText& t, bool whole) const {
  std::vector<found> f;
  // Each rule reads the text as the rules before it left it.
  auto rule = [&](auto&& find) {
    f.clear();
    find(std::string_view(t.text));
    t.hideFound(std::move(f));
  };
  // Secrets by their shape first: no name or id inside one may split it.
  rule([&](std::string_view s) {
    const shapePatterns& p = shapes();
    const int groups = static_cast<int>(p.plain.size()) + 2;
    eachMatch(*p.any, s, groups, [&](const re2::StringPiece* m) {
      for (int g = 2; g < groups; ++g) {
        if (m[g].data() == nullptr) continue;
        std::size_t b = offsetIn(s, m[g]);
        f.push_back({b, b + m[g].size(), kindOf(p.plain[static_cast<std::size_t>(g - 2)]->with)});
        return b + m[g].size();
      }
      return offsetIn(s, m[0]) + m[0].size();
    });
    for (std::size_t i = 0; i < p.partial.size(); ++i) {
      const secretShape& shape = *p.partial[i];
      eachMatch(*p.each[i], s, 2, [&](const re2::StringPiece* m) {
        std::size_t b = offsetIn(s, m[1]), e = b + m[1].size();
        std::string_view v = shape.valueIn(s.substr(b, e - b));
        if (!v.empty()) {
          std::size_t at = static_cast<std::size_t>(v.data() - s.data());
          f.push_back({at, at + v.size(), kindOf(shape.with)});
        }
        return e;
      });
    }
    if (whole && s.find("PRIVATE KEY-----") != std::string_view::npos) groupValues(re().privateKey(), s, 1, token, f);
    basicAuthValues(s, f);
  });
  if (anyHome) rule([&](std::string_view s) { groupValues(*anyHome, s, 1, home, f); });
  rule([&](std::string_view s) { userFolders(s, f); });
  // A rule with needles reads only the lines that hold one.
  auto ruleOn = [&](std::initializer_list<std::string_view> needles, auto&& find) {
    rule([&](std::string_view s) { onLines(s, linesWith(s, needles), f, find); });
  };
  // After the home folder, so that one inside an address's user part is
  // taken in with it.
  ruleOn({"@"}, [&](std::string_view s) { groupValues(re().credentials(), s, 1, user, f); });
  ruleOn({"@"}, [&](std::string_view s) { groupValues(re().bareCredentials(), s, 2, user, f); });
  ruleOn({"://"}, [&](std::string_view s) {
    eachMatch(re().portless(), s, 3, [&](const re2::StringPiece* m) {
      std::string_view port(m[2].data(), m[2].size());
      std::size_t b = offsetIn(s, m[1]), e = b + m[1].size();
      if (!port.empty() && port.find_first_not_of("0123456789") != std::string_view::npos) f.push_back({b, e, user});
      return e;
    });
  });
  rule([&](std::string_view s) { secretSettings(s, f); });
  ruleOn({"@", "%40"}, [&](std::string_view s) { groupValues(re().email(), s, 0, email, f); });
  if (anyName) {
    rule([&](std::string_view s) {
      const int groups = static_cast<int>(names.size()) + 2;
      eachMatch(*anyName, s, groups, [&](const re2::StringPiece* m) {
        for (int g = 2; g < groups; ++g) {
          if (m[g].data() == nullptr) continue;
          std::size_t b = offsetIn(s, m[g]);
          f.push_back({b, b + m[g].size(), kindOf(names[static_cast<std::size_t>(g - 2)].with)});
          return b + m[g].size();
        }
        return offsetIn(s, m[0]) + m[0].size();
      });
    });
  }
  rule([&](std::string_view s) {
    eachMatch(re().ids(), s, 5, [&](const re2::StringPiece* m) {
      const re2::StringPiece& id = m[2].data() ? m[2] : m[4];
      if (id.data() == nullptr) return offsetIn(s, m[0]) + m[0].size();
      const std::size_t b = offsetIn(s, id);
      f.push_back({b, b + id.size(), hash});
      return b + id.size();
    });
  });
}

scrubber newScrubber(std::string_view home, const std::vector<std::string>& names, std::string_view computer,
                     bool foldCase, const std::vector<std::string>& moreHomes) {
  std::vector<std::string> all = spellings(home);
  for (const std::string& h : moreHomes)
    for (std::string& s : spellings(h)) all.push_back(std::move(s));
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

  scrubber s;
  const std::string fold = foldCase ? "(?i)" : "";
  std::string anyHome;
  for (const std::string& h : all) {
    if (auto re = compile(fold + "(" + literal(h) + ")([^A-Za-z0-9_-]|$)")) {
      s.homes.push_back(std::move(re));
      anyHome += (anyHome.empty() ? "" : "|") + literal(h);
    }
  }
  // At one place the longest spelling is tried first, as the rules one by
  // one would take it.
  if (!anyHome.empty()) s.anyHome = compile(fold + "(" + anyHome + ")(?:[^A-Za-z0-9_-]|$)");

  for (const std::string& n : names) {
    addName(s.names, n, "<user>");
    std::vector<std::string> parts = words(n);
    if (parts.size() > 1)
      for (const std::string& w : parts) addName(s.names, w, "<user>");
    // And the parts of a word on either side of an apostrophe ("Brien" of
    // "O'Brien"), which a quoted value may have cut it at; short ones are
    // too often a piece of another word.
    for (const std::string& w : parts)
      for (const std::string& part : apostropheParts(w))
        if (codePoints(part) >= 4) addName(s.names, part, "<user>");
  }
  addName(s.names, computer, "<computer>");
  std::stable_sort(s.names.begin(), s.names.end(),
                   [](const namedRE& a, const namedRE& b) { return a.name.size() > b.name.size(); });
  std::string anyName;
  for (const namedRE& n : s.names) anyName += (anyName.empty() ? "(" : "|(") + nameAlternatives(n.name) + ")";
  if (!anyName.empty()) s.anyName = compile("(?i)(^|[^A-Za-z0-9])(?:" + anyName + ")(?:[^A-Za-z0-9]|$)");
  return s;
}

std::string scrubber::scrub(std::string_view text) const {
  markedText t(cleanText(text));
  // What the decoded view holds is hidden where it stands as written first;
  // the rules over the text then see it as placeholders.
  if (decodedView d = decodeEscapes(t.text); !d.empty()) {
    markedText view(d.text);
    hide(view, false);
    std::vector<found> back;
    for (const markedText::mark& m : view.marks)
      if (m.to > m.from) back.push_back({d.from[m.from], d.to[m.to - 1], m.k});
    t.hideFound(std::move(back));
  }
  hide(t, true);
  return t.written();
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
