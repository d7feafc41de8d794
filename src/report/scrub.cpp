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
  // /var or /mnt/c alike. The name follows (see userFolderEnd).
  lazyPattern usersRoot{R"((?i)[\\/](?:home|Users|Documents and Settings)[\\/]+)"};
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

// The name in its composed and its decomposed spelling, as a pattern: a
// file name on macOS keeps "e" and a combining mark where others keep "ë".
std::string nameAlternatives(const std::string& name) {
  std::string composed = nfc(name), decomposed = nfd(name);
  std::string either = RE2::QuoteMeta(composed);
  if (decomposed != composed) either = "(?:" + either + "|" + RE2::QuoteMeta(decomposed) + ")";
  return either;
}

void addName(std::vector<namedRE>& names, std::string_view given, const std::string& with) {
  std::string name(base::trim(base::validUTF8(given)));
  if (codePoints(name) < 3) return;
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
// as a word of its own.
bool base64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}
bool wordChar(char c) { return base64Char(c) || c == '_' || c == '-' || c == '.' || c == '%' || c == '\\'; }

void basicAuthValues(std::string_view s, std::vector<found>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!base64Char(s[i]) || (i > 0 && wordChar(s[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < s.size() && base64Char(s[e])) ++e;
    if (e - i >= 8 && (e - i) % 4 == 0 && (e == s.size() || !wordChar(s[e])) && basicAuthValue(s.substr(i, e - i)))
      out.push_back({i, e, token});
    i = e;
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

// Every other user's folder name.
void userFolders(std::string_view s, std::vector<found>& out) {
  eachMatch(re().usersRoot(), s, 1, [&](const re2::StringPiece* m) {
    std::size_t root = offsetIn(s, m[0]);
    std::size_t from = root + m[0].size();
    std::size_t end = userFolderEnd(s, pathStart(s, root), from);
    if (end > from) out.push_back({from, end, user});
    return std::max(end, from);
  });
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
  // After the home folder, so that one inside an address's user part is
  // taken in with it.
  if (t.text.find('@') != std::string::npos) {
    rule([&](std::string_view s) { groupValues(re().credentials(), s, 1, user, f); });
    rule([&](std::string_view s) { groupValues(re().bareCredentials(), s, 2, user, f); });
  }
  if (t.text.find("://") != std::string::npos) {
    rule([&](std::string_view s) {
      eachMatch(re().portless(), s, 3, [&](const re2::StringPiece* m) {
        std::string_view port(m[2].data(), m[2].size());
        std::size_t b = offsetIn(s, m[1]), e = b + m[1].size();
        if (!port.empty() && port.find_first_not_of("0123456789") != std::string_view::npos) f.push_back({b, e, user});
        return e;
      });
    });
  }
  rule([&](std::string_view s) { secretSettings(s, f); });
  if (t.text.find('@') != std::string::npos || t.text.find("%40") != std::string::npos)
    rule([&](std::string_view s) { groupValues(re().email(), s, 0, email, f); });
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
    if (auto re = compile(fold + "(" + RE2::QuoteMeta(h) + ")([^A-Za-z0-9_-]|$)")) {
      s.homes.push_back(std::move(re));
      anyHome += (anyHome.empty() ? "" : "|") + RE2::QuoteMeta(h);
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
