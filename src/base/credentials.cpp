// Credentials out of every text that names an address.
#include "base/credentials.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "base/process.h"

namespace base {
namespace {

// The user-information part of an address's authority, or "".
std::string userInfoOf(std::string_view addr) {
  size_t s = addr.find("://");
  s = (s == std::string_view::npos) ? 0 : s + 3;
  size_t e = addr.find_first_of("/?#", s);
  std::string_view auth = addr.substr(s, e == std::string_view::npos ? std::string_view::npos : e - s);
  size_t at = auth.rfind('@');
  if (at == std::string_view::npos) return "";
  return std::string(auth.substr(0, at));
}

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
    s.replace(p, what.size(), with);
}

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }
bool lineEnd(char c) { return c == '\n' || c == '\r'; }

std::string lowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (upper(c)) c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The key's parts in small letters: split at "_", "-", ".", digits, and
// where a capital starts a word ("apiKey", "PublicKeyToken", "APIKey").
std::vector<std::string> keyParts(std::string_view key) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (!lower(c) && !upper(c)) {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    const bool hump = upper(c) && i > 0 &&
                      (lower(key[i - 1]) || (upper(key[i - 1]) && i + 1 < key.size() && lower(key[i + 1])));
    if (hump && !cur.empty()) {
      parts.push_back(std::move(cur));
      cur.clear();
    }
    cur += upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool oneOf(std::string_view w, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// Words that name a secret whatever the value, wherever they end a part of
// a key ("PGPASSWORD", "MYSQL_PWD", "JSESSIONID").
constexpr std::string_view strongWords[] = {"password", "passwd", "passphrase", "passcode", "secret",
                                            "pwd",      "sessionid", "sessid"};
// Qualifiers that make a word with an everyday meaning (key, auth,
// signature, ...) name a secret: "api_key", "access_key", "basic_auth".
constexpr std::string_view secretQualifiers[] = {
    "api",     "access",  "secret",  "private", "auth",    "session", "sess",    "signing",  "master",
    "encryption", "account", "shared", "sas",   "subscription", "app", "consumer", "license", "service",
    "storage", "webhook", "hmac",    "jwt",     "oauth",   "bearer",  "refresh", "security", "personal",
    "deploy",  "basic",   "proxy",   "http",    "registry", "pass"};
// Qualifiers that say the value is none: "PublicKeyToken", "max_token".
constexpr std::string_view plainQualifiers[] = {"public", "publishable", "max", "min", "num"};

bool listed(std::span<const std::string_view> words, std::string_view w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// What a key's name says of its value.
enum class keyNames {
  none,           // no secret
  byShape,        // a secret only when the value looks like one
  secret,         // a secret, whatever it looks like
  qualified,      // a secret, unless it is a small number (a count)
  folder,         // a secret, unless it is a folder (the shell's PWD)
  cookie,         // a cookie header's values, to the end of the line
  authorization,  // an authorization header: all after the scheme's word
};

keyNames keyNamesOf(std::string_view key, bool flag, bool blankFree) {
  while (!key.empty() && (key.front() == '-' || key.front() == '_')) key.remove_prefix(1);
  const std::vector<std::string> parts = keyParts(key);
  if (parts.empty()) return keyNames::none;
  const std::string& head = parts.back();
  if (oneOf(head, {"cookie", "cookies"})) return keyNames::cookie;
  if (oneOf(head, {"authorization", "authorisation"})) return keyNames::authorization;
  bool pwdOnly = false, strong = false;
  for (const std::string& p : parts) {
    for (std::string_view w : strongWords) {
      if (!p.ends_with(w)) continue;
      pwdOnly = !strong && w == "pwd";
      strong = true;
    }
    // "PASS: test" is a test runner's verdict; "pass=v", "-pass v" are not.
    if (p == "pass" && (flag || blankFree)) strong = true;
  }
  if (strong) return pwdOnly ? keyNames::folder : keyNames::secret;

  // A word with an everyday meaning is the key's last part, with its
  // qualifiers before it or glued to it ("apikey", "authToken").
  struct everyday {
    std::string_view word;
    bool anyQualifier;  // "GITHUB_TOKEN": any qualifier makes it a secret
  };
  static constexpr everyday words[] = {{"token", true},      {"key", false},         {"auth", false},
                                       {"credential", false}, {"credentials", false}, {"signature", false},
                                       {"sig", false},        {"sid", false},         {"session", false},
                                       {"id", false}};
  for (const everyday& e : words) {
    if (!head.ends_with(e.word)) continue;
    std::vector<std::string_view> quals;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) quals.push_back(parts[i]);
    std::string_view glued = std::string_view(head).substr(0, head.size() - e.word.size());
    if (!glued.empty()) {
      // "hotkey" and "monkey" are no keys, "mytoken" is a token.
      if (!e.anyQualifier && !listed(secretQualifiers, glued)) continue;
      quals.push_back(glued);
    }
    for (std::string_view q : quals)
      if (listed(plainQualifiers, q)) return keyNames::none;
    if (e.word == "id") {
      // Only a session's id is a secret; a client's or an app's is a name.
      for (std::string_view q : quals)
        if (q == "session" || q == "sess") return keyNames::qualified;
      return keyNames::none;
    }
    if (quals.empty()) return keyNames::byShape;
    if (e.anyQualifier) return keyNames::qualified;
    for (std::string_view q : quals)
      if (listed(secretQualifiers, q)) return keyNames::qualified;
    return keyNames::byShape;
  }
  return keyNames::none;
}

// Whether a part of a word reads as a word: three letters or more, a
// vowel among them, and no six consonants in a row.
bool wordLike(std::string_view part) {
  if (part.size() < 3) return false;
  bool vowel = false;
  std::size_t consonants = 0;
  for (char c : part) {
    const bool v = std::string_view("aeiouyAEIOUY").find(c) != std::string_view::npos;
    vowel = vowel || v;
    consonants = v ? 0 : consonants + 1;
    if (consonants >= 6) return false;
  }
  return vowel;
}

// Whether a run of letters and digits looks made by a machine rather than
// a name: a quarter of it digits, or less than 70% of its letters in parts
// that read as words ("ToggleFullscreenAction" does, "tkNBM5FbfjrLnjcs"
// and base64 of text do not). One in fifty random runs of 16 mixed
// letters and digits reads as words, fewer of longer ones.
bool machineRun(std::string_view run) {
  std::size_t letters = 0;
  bool small = false;
  for (char c : run) {
    letters += !digit(c);
    small = small || lower(c);
  }
  const std::size_t digits = run.size() - letters;
  if (letters == 0) return false;
  if (digits * 4 >= run.size() && letters >= 2) return true;
  std::size_t words = 0;
  for (std::size_t i = 0; i < run.size();) {
    std::size_t e = i + 1;
    if (digit(run[i])) {
      while (e < run.size() && digit(run[e])) ++e;
    } else {
      // A word starts at a capital after a small letter, or at the last of
      // several capitals before a small letter ("XInput", "SDLGame").
      while (e < run.size() && !digit(run[e]) &&
             !(upper(run[e]) && (lower(run[e - 1]) || (e + 1 < run.size() && lower(run[e + 1])))))
        ++e;
      // Among small letters, a part in capitals is an acronym or noise.
      const std::string_view part = run.substr(i, e - i);
      const bool capitals = std::all_of(part.begin(), part.end(), upper);
      if (wordLike(part) && !(small && capitals)) words += e - i;
    }
    i = e;
  }
  return words * 10 < letters * 7;
}

// Whether a value looks like a secret: a run of 16 or more letters and
// digits in it looks made by a machine.
bool secretShaped(std::string_view v) {
  for (std::size_t i = 0; i < v.size();) {
    if (!lower(v[i]) && !upper(v[i]) && !digit(v[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < v.size() && (lower(v[j]) || upper(v[j]) || digit(v[j]))) ++j;
    if (j - i >= 16 && machineRun(v.substr(i, j - i))) return true;
    i = j;
  }
  return false;
}

// Values that tell nothing of a secret: switches and empty settings.
bool tellsNothing(std::string_view v) {
  static constexpr std::string_view words[] = {"on", "off", "true", "false", "yes", "no",
                                               "null", "none", "nil", "0", "1"};
  std::string low = lowerCopy(v);
  for (std::string_view w : words)
    if (low == w) return true;
  return v.find_first_not_of('*') == std::string_view::npos;
}

// A reference to a value kept elsewhere, not the value: "${{ secrets.X }}",
// "${TOKEN}", "$TOKEN", "%TOKEN%", "$env:Token" (a "$" or "%" name in
// capitals, so that a password that starts with "$" is not taken for one).
bool reference(std::string_view v) {
  auto name = [](std::string_view n) {
    return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return upper(c) || digit(c) || c == '_'; });
  };
  if (v.starts_with("${")) return true;
  if (v.starts_with("$env:")) return v.size() > 5;
  if (v.starts_with('$')) return name(v.substr(1));
  return v.size() > 2 && v.starts_with('%') && v.ends_with('%') && name(v.substr(1, v.size() - 2));
}

// A small number: a count, not a secret ("token_count" aside, "session_id=3").
bool smallNumber(std::string_view v) {
  return !v.empty() && v.size() <= 5 && std::all_of(v.begin(), v.end(), digit);
}

bool absolutePath(std::string_view v) {
  return v.starts_with('/') || v.starts_with("~/") ||
         (v.size() > 2 && (lower(v[0]) || upper(v[0])) && v[1] == ':' && (v[2] == '\\' || v[2] == '/'));
}

// The characters of a key: letters, digits, "_", "." and "-"; a table,
// since every byte of the report's text is asked.
constexpr auto keyChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                     c == '_' || c == '.' || c == '-';
  return t;
}();
bool keyChar(char c) { return keyChars[static_cast<unsigned char>(c)]; }

// Whether a "key=" starts at `at`: a query's next setting, or after a ";"
// a connection string's, blanks before it, its key perhaps of two words.
bool settingAt(std::string_view s, std::size_t at, bool connection) {
  if (connection)
    while (at < s.size() && blank(s[at])) ++at;
  std::size_t e = at;
  while (e < s.size() && keyChar(s[e])) ++e;
  if (e > at && e < s.size() && s[e] == '=') return true;
  if (!connection || e == at || e >= s.size() || s[e] != ' ') return false;
  static constexpr std::string_view twoWords[] = {"user id",         "user name",          "data source",
                                                  "initial catalog", "integrated security", "application name",
                                                  "connect timeout", "workstation id"};
  std::size_t two = e + 1;
  while (two < s.size() && keyChar(s[two])) ++two;
  return two < s.size() && s[two] == '=' && listed(twoWords, lowerCopy(s.substr(at, two - at)));
}

// The end of a value written without quotes that starts at `at`: the next
// blank, quote, "<" or ">", the end of the line, a bracket that closes one
// the value did not open, or a ",", ";" or "&" that ends it (one before a
// blank, the text's end, or the next setting's "key="). A "#", "&" or ";"
// inside is the secret's own.
std::size_t plainEnd(std::string_view s, std::size_t at) {
  std::size_t e = at;
  int depth = 0;
  for (; e < s.size(); ++e) {
    const char c = s[e];
    if (blank(c) || lineEnd(c) || c == '\f' || c == '\v' || c == '"' || c == '\'' || c == '<' || c == '>') break;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if ((c == ',' || c == ';' || c == '&') &&
        (e + 1 == s.size() || blank(s[e + 1]) || lineEnd(s[e + 1]) || settingAt(s, e + 1, c != '&')))
      break;
  }
  return e;
}

// The closing quote of a quoted string whose opening quote stands at `at`,
// or the end of its line when it has none.
std::size_t closingQuote(std::string_view s, std::size_t at) {
  const char q = s[at];
  std::size_t e = at + 1;
  while (e < s.size() && s[e] != q && !lineEnd(s[e])) e += (q == '"' && s[e] == '\\' && e + 1 < s.size()) ? 2 : 1;
  return std::min(e, s.size());
}

// The bracket that closes the one at `at` on its line, or the line's end.
std::size_t closingBracket(std::string_view s, std::size_t at) {
  const char open = s[at], close = open == '(' ? ')' : open == '[' ? ']' : '}';
  int depth = 0;
  std::size_t e = at;
  for (; e < s.size() && !lineEnd(s[e]); ++e) {
    if (s[e] == '"' || s[e] == '\'') {
      e = closingQuote(s, e);
      if (e >= s.size() || lineEnd(s[e])) break;
      continue;
    }
    if (s[e] == open) ++depth;
    if (s[e] == close && --depth == 0) break;
  }
  return e;
}

std::size_t lineStart(std::string_view s, std::size_t at) {
  while (at > 0 && s[at - 1] != '\n') --at;
  return at;
}

// An authorization scheme's word ("Bearer", "AWS4-HMAC-SHA256") at the
// start of [at, end) stays when more follows it: the credential starts after.
std::size_t afterScheme(std::string_view s, std::size_t at, std::size_t end) {
  std::size_t w = at;
  if (w < end && (lower(s[w]) || upper(s[w])))
    while (w < end && (keyChar(s[w]) || s[w] == '/')) ++w;
  std::size_t v = w;
  while (v < end && blank(s[v])) ++v;
  return (v > w && v < end) ? v : at;
}

// The values of the setting whose value starts at `at`, in `out`.
// `keyColumn` is where the key stands on its line; `quote` the quote that
// the key and its value stand in together ("-H 'Cookie: a=1'"), or 0.
void valuesAt(std::string_view s, std::size_t at, keyNames k, bool flagArgument, std::size_t keyColumn, char quote,
              std::vector<valueRange>& out) {
  const std::size_t n = s.size();
  if (at >= n || lineEnd(s[at])) return;
  const char c = s[at];
  auto restOfLine = [&](std::size_t from) {
    std::size_t e = from;
    while (e < n && !lineEnd(s[e]) && s[e] != quote) e += (s[e] == '\\' && e + 1 < n && s[e + 1] == quote) ? 2 : 1;
    e = std::min(e, n);
    while (e > from && blank(s[e - 1])) --e;
    return e;
  };
  if (k == keyNames::authorization || k == keyNames::cookie) {
    std::size_t b = at, e;
    if (c == '"' || c == '\'') {
      b = at + 1;
      e = closingQuote(s, at);
    } else if (c == '[') {
      b = at + 1;
      e = closingBracket(s, at);
      if (b < e && (s[b] == '"' || s[b] == '\'')) e = closingQuote(s, b++);
    } else {
      e = restOfLine(at);
    }
    if (k == keyNames::authorization) b = afterScheme(s, b, e);
    if (e > b) out.push_back({b, e, false});
    return;
  }
  if (c == '"' || c == '\'') {
    out.push_back({at + 1, closingQuote(s, at), false});
    return;
  }
  if (c == '<') {
    // A placeholder that a mask left is a value too, so that a second run
    // over "Bearer <token>" never takes the scheme's word for the value.
    std::size_t e = at + 1;
    while (e < n && (lower(s[e]) || upper(s[e]))) ++e;
    if (e < n && e > at + 1 && s[e] == '>') out.push_back({at, e + 1, false});
    return;
  }
  if (c == '[') {
    // A list: each of its values ("password": ["a", "b"], Go's map[k:[v]]).
    const std::size_t close = closingBracket(s, at);
    for (std::size_t i = at + 1; i < close;) {
      if (blank(s[i]) || s[i] == ',') {
        ++i;
      } else if (s[i] == '"' || s[i] == '\'') {
        std::size_t e = std::min(closingQuote(s, i), close);
        out.push_back({i + 1, e, false});
        i = e + 1;
      } else {
        std::size_t e = i;
        while (e < close && !blank(s[e]) && s[e] != ',') ++e;
        out.push_back({i, e, false});
        i = e;
      }
    }
    return;
  }
  if (c == '(') {
    // An expression: "-Password (ConvertTo-SecureString …)".
    out.push_back({at + 1, closingBracket(s, at), false});
    return;
  }
  if (c == '{' && at > 0 && s[at - 1] == '=') {
    // A connection string's braced value, "}}" standing for "}": "PWD={a;b}".
    std::size_t e = at + 1;
    while (e < n && !lineEnd(s[e]) && !(s[e] == '}' && (e + 1 == n || s[e + 1] != '}'))) e += s[e] == '}' ? 2 : 1;
    out.push_back({at + 1, std::min(e, n), false});
    return;
  }
  if (c == '|' || c == '>') {
    // A YAML block scalar: the lines below that are indented further.
    std::size_t e = at + 1;
    while (e < n && (s[e] == '+' || s[e] == '-' || digit(s[e]))) ++e;
    while (e < n && blank(s[e])) ++e;
    if (e == n || lineEnd(s[e])) {
      for (std::size_t line = s.find('\n', e); line != std::string_view::npos && line + 1 < n;) {
        const std::size_t from = line + 1;
        std::size_t text = from;
        while (text < n && blank(s[text])) ++text;
        std::size_t end = text;
        while (end < n && !lineEnd(s[end])) ++end;
        if (end > text && text - from <= keyColumn) break;
        std::size_t last = end;
        while (last > text && blank(s[last - 1])) --last;
        if (last > text) out.push_back({text, last, false});
        line = s.find('\n', end);
      }
      return;
    }
  }
  // A flag's next argument is no value when it is another flag; an object
  // is a setting's section, not its value.
  if ((flagArgument && c == '-') || c == '{') return;
  out.push_back({at, plainEnd(s, at), false});
}

// The values that a setting keyed `k` has, kept in `out` when the key's
// name and the values call them secrets.
void keep(std::string_view s, keyNames k, std::vector<valueRange>& found, std::vector<valueRange>& out) {
  for (const valueRange& v : found) {
    std::string_view value = s.substr(v.begin, v.end - v.begin);
    if (v.end <= v.begin || tellsNothing(value) || reference(value)) continue;
    if ((k == keyNames::byShape && !secretShaped(value)) || (k == keyNames::qualified && smallNumber(value)) ||
        (k == keyNames::folder && absolutePath(value)))
      continue;
    out.push_back(v);
  }
}

// A key and its separator as they stand in a text: a run of key
// characters followed by ":", "=", "=>" or ":=" (blanks around them, a
// JSON key's closing quote before them), or by blanks alone.
struct setting {
  std::size_t keyAt, keyEnd, sepEnd;
  char before;      // the character before the key, or 0 at the text's start
  bool quoted;      // a quote closes the key: "key": …
  bool blanksOnly;  // "--password v", "login u"
};

// Every setting in `s`, left to right. A search reads each byte once or
// twice, with no pattern: the report's text is thousands of lines, and
// most of its words are settings of no interest.
template <class F>
void eachSetting(std::string_view s, F&& f) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    if (!keyChar(s[i])) {
      ++i;
      continue;
    }
    const std::size_t at = i;
    while (i < n && keyChar(s[i])) ++i;
    std::size_t q = i;
    const bool quoted = q < n && (s[q] == '"' || s[q] == '\'');
    if (quoted) ++q;
    std::size_t c = q;
    while (c < n && blank(s[c])) ++c;
    std::size_t op = c;
    if (c + 1 < n && ((s[c] == '=' && s[c + 1] == '>') || (s[c] == ':' && s[c + 1] == '=')))
      op = c + 2;
    else if (c < n && (s[c] == ':' || s[c] == '='))
      op = c + 1;
    if (op == c && c == q) continue;  // neither an operator nor blanks
    std::size_t e = op;
    if (op > c)
      while (e < n && blank(s[e])) ++e;
    f(setting{at, i, e, at > 0 ? s[at - 1] : '\0', quoted, op == c});
  }
}

// Whether a key holds the stem of a word that may name a secret.
bool mayName(std::string_view key) {
  static constexpr std::string_view stems[] = {"pass", "pwd",    "secret",     "token",  "auth", "key",
                                               "credential", "cookie", "session", "sid", "sig"};
  for (std::size_t i = 0; i + 3 <= key.size(); ++i)
    for (std::string_view w : stems) {
      if (i + w.size() > key.size()) continue;
      std::size_t k = 0;
      while (k < w.size() && (key[i + k] | 0x20) == w[k]) ++k;
      if (k == w.size()) return true;
    }
  return false;
}

std::size_t columnOf(std::string_view s, std::size_t at) {
  std::size_t column = at - lineStart(s, at);
  if (column > 0 && (s[at - 1] == '"' || s[at - 1] == '\'')) --column;
  return column;
}

// A setting whose key names a secret: its values.
void keyedValue(std::string_view text, const setting& st, everydayWords alone, std::vector<valueRange>& out) {
  std::string_view key = text.substr(st.keyAt, st.keyEnd - st.keyAt);
  const bool flag = key.front() == '-';
  if (st.blanksOnly && (!flag || st.quoted)) return;
  if (!mayName(key)) return;
  const std::string_view sep = text.substr(st.keyEnd, st.sepEnd - st.keyEnd);
  keyNames k = keyNamesOf(key, flag, sep.find_first_of(" \t") == std::string_view::npos);
  if (k == keyNames::none) return;
  if (k == keyNames::byShape && alone == everydayWords::secret) k = keyNames::qualified;
  // The quote that the key and its value stand in together.
  const char quote = !st.quoted && (st.before == '"' || st.before == '\'') ? st.before : 0;
  std::vector<valueRange> found;
  valuesAt(text, st.sepEnd, k, st.blanksOnly, columnOf(text, st.keyAt), quote, found);
  keep(text, k, found, out);
}

// A connection string's account: "User ID=", "UID=", "Username=" after a
// ";" or before one (Server=db;User ID=sa;Password=…).
void connectionUser(std::string_view text, const setting& st, std::vector<valueRange>& out) {
  if (st.blanksOnly || text[st.sepEnd - 1] != '=' || st.sepEnd >= text.size()) return;
  const std::string key = lowerCopy(text.substr(st.keyAt, st.keyEnd - st.keyAt));
  std::size_t from = st.keyAt;
  if (key == "id" || key == "name") {
    // "User ID", "User Name": the word before is "User".
    if (from < 5 || lowerCopy(text.substr(from - 5, 5)) != "user ") return;
    from -= 5;
  } else if (!oneOf(key, {"uid", "userid", "user", "username"})) {
    return;
  }
  const std::size_t at = st.sepEnd;
  if (text[at] == '"' || text[at] == '\'') return;
  const std::size_t e = plainEnd(text, at);
  std::size_t b = from;
  while (b > 0 && blank(text[b - 1])) --b;
  if (!(b > 0 && text[b - 1] == ';') && !(e < text.size() && text[e] == ';')) return;
  if (e > at) out.push_back({at, e, true});
}

// {"name": "DB_PASSWORD", "value": "…"}: the value field next to a name
// field whose name calls it a secret, in the same object (JSON: back to an
// opening brace on its line, on to the next brace) or the same list item
// (YAML: up to the next name field).
void namedValues(std::string_view text, const std::vector<setting>& names, const std::vector<setting>& values,
                 std::vector<valueRange>& out) {
  std::vector<valueRange> found;
  std::size_t v = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const setting& nm = names[i];
    std::size_t b = nm.sepEnd;
    if (b < text.size() && (text[b] == '"' || text[b] == '\'')) ++b;
    std::size_t e = b;
    while (e < text.size() && keyChar(text[e])) ++e;
    const keyNames k = keyNamesOf(text.substr(b, e - b), false, true);
    if (k == keyNames::none) continue;
    std::size_t from = text.rfind('{', nm.keyAt);
    if (from == std::string_view::npos || from < lineStart(text, nm.keyAt)) from = nm.keyAt;
    if (i > 0) from = std::max(from, names[i - 1].sepEnd);
    // Up to the next brace, the next name field, or the end of the second
    // line after the name's.
    std::size_t to = std::min(text.find_first_of("{}", e), text.size());
    if (i + 1 < names.size()) to = std::min(to, names[i + 1].keyAt);
    std::size_t limit = e;
    for (int k = 0; k < 3 && limit < text.size(); ++k)
      limit = std::min(text.find('\n', k == 0 ? limit : limit + 1), text.size());
    to = std::min(to, limit);
    while (v < values.size() && values[v].keyAt < from) ++v;
    const setting* field = nullptr;
    for (std::size_t w = v; w < values.size() && values[w].keyAt < to; ++w)
      if (values[w].keyAt < nm.keyAt || values[w].keyAt >= e) {
        field = &values[w];
        if (values[w].keyAt >= e) break;
      }
    if (!field) continue;
    // The name says what the value is; its layout is a setting's.
    const keyNames as = (k == keyNames::cookie || k == keyNames::authorization) ? keyNames::secret : k;
    found.clear();
    valuesAt(text, field->sepEnd, as, false, columnOf(text, field->keyAt), 0, found);
    keep(text, as, found, out);
  }
}

// The words of a line from `at`, each as [begin, end).
std::vector<valueRange> wordsFrom(std::string_view s, std::size_t at) {
  std::vector<valueRange> w;
  while (at < s.size() && !lineEnd(s[at])) {
    if (blank(s[at])) {
      ++at;
      continue;
    }
    std::size_t e = at;
    while (e < s.size() && !blank(s[e]) && !lineEnd(s[e])) ++e;
    w.push_back({at, e, false});
    at = e;
  }
  return w;
}

// Whether `a` is short flags ("-u", "-fsSu") whose last one is `flag`.
bool shortFlagsEndingIn(std::string_view a, char flag) {
  return a.size() >= 2 && a[0] == '-' && a.back() == flag &&
         std::all_of(a.begin() + 1, a.end(), [](char c) { return lower(c) || upper(c); });
}

// "user:password" (or a user alone) at `at`: the account's name, its password.
void userAndPassword(std::string_view text, std::size_t at, std::vector<valueRange>& out) {
  if (at >= text.size()) return;
  std::size_t b = at, e;
  if (text[at] == '"' || text[at] == '\'') {
    b = at + 1;
    e = closingQuote(text, at);
  } else {
    e = b;
    while (e < text.size() && !blank(text[e]) && !lineEnd(text[e])) ++e;
  }
  const std::size_t colon = text.substr(b, e - b).find(':');
  if (colon == std::string_view::npos) {
    if (e > b) out.push_back({b, e, true});
    return;
  }
  if (colon > 0) out.push_back({b, b + colon, true});
  if (b + colon + 1 < e) out.push_back({b + colon + 1, e, false});
}

// A netrc entry on the line `l` that starts at `line`: "machine" and a
// host (a name with a dot, or localhost), alone or after a prefix, or
// "default" at the line's start, then keyword and value pairs. The login
// is an account's name, the password and the account are secrets.
void netrcEntry(std::string_view text, std::size_t line, std::string_view l, std::vector<valueRange>& out) {
  std::size_t at = l.find("machine ");
  if (at != std::string_view::npos && at > 0 && keyChar(l[at - 1])) return;
  std::size_t pairsFrom = 2;
  if (at == std::string_view::npos) {
    at = l.find_first_not_of(" \t");
    if (at == std::string_view::npos || !l.substr(at).starts_with("default ")) return;
    pairsFrom = 1;
  }
  const std::vector<valueRange> w = wordsFrom(text, line + at);
  auto word = [&](std::size_t k) { return text.substr(w[k].begin, w[k].end - w[k].begin); };
  if (pairsFrom == 2 && (w.size() < 2 || (word(1).find('.') == std::string_view::npos && word(1) != "localhost")))
    return;
  std::size_t k = pairsFrom;
  while (k + 1 < w.size() && oneOf(word(k), {"login", "password", "passwd", "account", "port"})) k += 2;
  // "default" and its pairs make the whole line; after a host, anything may follow.
  if (k == pairsFrom || (pairsFrom == 1 && k != w.size())) return;
  for (std::size_t p = pairsFrom; p < k; p += 2)
    if (word(p) != "port") out.push_back({w[p + 1].begin, w[p + 1].end, word(p) == "login"});
}

// Accounts and passwords given as arguments, line by line: curl's -u,
// steamcmd's +login, a netrc entry on one line.
void accountValues(std::string_view text, std::vector<valueRange>& out) {
  for (std::size_t line = 0; line < text.size();) {
    std::size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(line, end - line);
    auto word = [&](const valueRange& w) { return text.substr(w.begin, w.end - w.begin); };
    netrcEntry(text, line, l, out);
    if (l.find("curl") != std::string_view::npos) {
      const std::vector<valueRange> w = wordsFrom(text, line + l.find("curl"));
      for (std::size_t k = 1; k < w.size(); ++k) {
        const std::string_view a = word(w[k]);
        // The command ends at the shell's next one.
        if (oneOf(a, {"&&", "||", "|", ";"}) || a.ends_with(';')) break;
        if (a.starts_with("--user=")) {
          userAndPassword(text, w[k].begin + 7, out);
        } else if (k + 1 < w.size() && (a == "--user" || shortFlagsEndingIn(a, 'u'))) {
          userAndPassword(text, w[++k].begin, out);
        }
      }
    }
    for (std::size_t at = l.find("+login"); at != std::string_view::npos; at = l.find("+login", at + 1)) {
      // The account's name, its password and a code, up to the next "+command".
      const std::vector<valueRange> w = wordsFrom(text, line + at);
      for (std::size_t k = 1; k < w.size() && k < 4 && text[w[k].begin] != '+'; ++k)
        if (k > 1 || word(w[k]) != "anonymous") out.push_back({w[k].begin, w[k].end, k == 1});
    }
    line = end + 1;
  }
}

}  // namespace

std::vector<valueRange> secretValues(std::string_view text, everydayWords alone) {
  std::vector<valueRange> found;
  std::vector<setting> names, values;
  eachSetting(text, [&](const setting& st) {
    keyedValue(text, st, alone, found);
    connectionUser(text, st, found);
    if (st.blanksOnly) return;
    const std::string_view key = text.substr(st.keyAt, st.keyEnd - st.keyAt);
    if (key.size() == 4 && (lowerCopy(key) == "name")) names.push_back(st);
    if (key.size() == 3 && (lowerCopy(key) == "key")) names.push_back(st);
    if (key.size() == 5 && (lowerCopy(key) == "value")) values.push_back(st);
  });
  if (!values.empty()) namedValues(text, names, values, found);
  accountValues(text, found);
  std::stable_sort(found.begin(), found.end(),
                   [](const valueRange& a, const valueRange& b) { return a.begin < b.begin; });
  // Values that overlap are one; a secret with an account's name in it is a secret.
  std::vector<valueRange> out;
  for (const valueRange& v : found) {
    if (!out.empty() && v.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, v.end);
      out.back().login = out.back().login && v.login;
    } else {
      out.push_back(v);
    }
  }
  return out;
}

std::string hideSecretValues(std::string_view text, std::string_view mask, everydayWords alone) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const valueRange& v : secretValues(text, alone)) {
    out.append(text.substr(at, v.begin - at));
    out += mask;
    at = v.end;
  }
  out.append(text.substr(at));
  return out;
}

std::string redactCredentials(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t s = text.find("://", i);
    if (s == std::string_view::npos) break;
    s += 3;
    size_t e = s;
    while (e < text.size() && text[e] != '/' && text[e] != '?' && text[e] != '#' && text[e] != '"' &&
           text[e] != '\'' && text[e] != ' ' && text[e] != '\t' && text[e] != '\n' && text[e] != '\r' &&
           text[e] != '>')
      ++e;
    size_t at = text.substr(s, e - s).rfind('@');
    out.append(text.substr(i, s - i));
    if (at != std::string_view::npos) {
      out += "***";
      out.append(text.substr(s + at, e - s - at));
    } else {
      out.append(text.substr(s, e - s));
    }
    i = e;
  }
  out.append(text.substr(i));
  for (const char* var : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
    std::string v = envValue(var);
    if (v.empty()) continue;
    std::string info = userInfoOf(v);
    if (info.empty()) continue;
    replaceAll(out, info, "***");
    if (size_t c = info.find(':'); c != std::string::npos && info.size() - c - 1 >= 4)
      replaceAll(out, std::string_view(info).substr(c + 1), "***");
  }
  return out;
}

}  // namespace base
