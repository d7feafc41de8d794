// Credentials out of every text that names an address.
#include "base/credentials.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/pattern.h"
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

// A key that may name a secret, its separator (with a JSON key's closing
// quote before it), or the blanks after a flag. Which keys do is told by
// secretKey: the pattern only finds the few that hold a secret word's stem.
// Compiled as the program starts, so a broken pattern stops it at once.
const lazyPattern reSecretKey{
    R"re((?i)(^|[^A-Za-z0-9_.-])([A-Za-z0-9_.-]*(?:pass|secret|token|auth|key|credential|cookie|session|sid|sig)[A-Za-z0-9_.-]*)(["']?)([ \t]*(?:=>|:=|[:=])[ \t]*|[ \t]+))re"};

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool partBreak(char c) { return c == '_' || c == '-' || c == '.' || digit(c); }

// Words that name a secret wherever they end a part of a key: a part ends
// at the key's end, a "_", "-", "." or digit, or a capital after a small
// letter. A plural ("tokens", "cookies" aside) is a count, not a secret.
constexpr std::string_view endingWords[] = {
    "password", "passwd",  "passphrase", "secret",     "token",     "credential", "credentials",
    "cookie",   "cookies", "authorization", "authorisation", "apikey", "accesskey", "secretkey",
    "privatekey", "authkey", "sessionkey", "sessionid", "sessid",  "session",   "signature"};
// Short words that name a secret only as a part of their own.
constexpr std::string_view partWords[] = {"key", "auth", "sig", "sid", "pass"};

std::string lowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (upper(c)) c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool endsPart(std::string_view key, std::size_t end) {
  return end == key.size() || partBreak(key[end]) || (lower(key[end - 1]) && upper(key[end]));
}
bool startsPart(std::string_view key, std::size_t at) {
  return at == 0 || partBreak(key[at - 1]) || (lower(key[at - 1]) && upper(key[at]));
}

// Whether the key names a secret, and whether that secret is a cookie
// header's, whose value runs to the end of the line.
struct keyKind {
  bool secret = false, cookie = false;
};

keyKind secretKey(std::string_view key, bool flag, bool blankFree) {
  while (!key.empty() && key.front() == '-') key.remove_prefix(1);
  std::string low = lowerCopy(key);
  keyKind k;
  for (std::string_view w : endingWords)
    for (std::size_t p = low.find(w); p != std::string::npos; p = low.find(w, p + 1))
      if (endsPart(key, p + w.size())) {
        k.secret = true;
        k.cookie = k.cookie || w.starts_with("cookie");
      }
  for (std::string_view w : partWords) {
    // "PASS: test" is a test runner's verdict; "pass=v", "-pass v" are not.
    if (w == "pass" && !flag && !blankFree) continue;
    for (std::size_t p = low.find(w); p != std::string::npos; p = low.find(w, p + 1))
      if (startsPart(key, p) && endsPart(key, p + w.size())) k.secret = true;
  }
  return k;
}

bool blank(char c) { return c == ' ' || c == '\t'; }
bool valueEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '&' || c == '#' ||
         c == '"' || c == '\'' || c == '<' || c == '>' || c == ',' || c == ';';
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

// The value that starts at `at`, or an empty range.
valueRange valueAt(std::string_view s, std::size_t at, bool cookie, bool flagArgument) {
  const std::size_t n = s.size();
  // An authorization scheme's word stays.
  for (std::string_view scheme : {"bearer", "basic", "token", "digest", "negotiate", "ntlm"}) {
    if (at + scheme.size() < n && lowerCopy(s.substr(at, scheme.size())) == scheme && blank(s[at + scheme.size()])) {
      std::size_t v = at + scheme.size();
      while (v < n && blank(s[v])) ++v;
      if (v < n && s[v] != '\n' && s[v] != '\r') at = v;
      break;
    }
  }
  if (at >= n) return {at, at};
  char c = s[at];
  if (c == '"') {
    std::size_t e = at + 1;
    while (e < n && s[e] != '"' && s[e] != '\n') e += (s[e] == '\\' && e + 1 < n && s[e + 1] != '\n') ? 2 : 1;
    return {at + 1, std::min(e, n)};
  }
  if (c == '\'') {
    std::size_t e = at + 1;
    while (e < n && s[e] != '\'' && s[e] != '\n') ++e;
    return {at + 1, e};
  }
  if (c == '<') {
    // A placeholder that a mask left is a value too, so that a second run
    // over "Bearer <token>" never takes the scheme's word for the value.
    std::size_t e = at + 1;
    while (e < n && (lower(s[e]) || upper(s[e]))) ++e;
    if (e < n && e > at + 1 && s[e] == '>') return {at, e + 1};
    return {at, at};
  }
  if (cookie) {
    std::size_t e = at;
    while (e < n && s[e] != '\n' && s[e] != '\r' && s[e] != '"' && s[e] != '\'') ++e;
    while (e > at && blank(s[e - 1])) --e;
    return {at, e};
  }
  // A flag's next argument is no value when it is another flag; an object
  // or a list is a setting's section, not its value.
  if ((flagArgument && c == '-') || c == '{' || c == '[') return {at, at};
  std::size_t e = at;
  while (e < n) {
    if (!valueEnd(s[e])) {
      ++e;
    } else if ((s[e] == ',' || s[e] == ';') && e + 1 < n && !valueEnd(s[e + 1]) && e > at) {
      e += 2;
    } else {
      break;
    }
  }
  return {at, e};
}

}  // namespace

std::vector<valueRange> secretValues(std::string_view text) {
  std::vector<valueRange> out;
  const RE2& re = reSecretKey;
  re2::StringPiece whole(text.data(), text.size()), m[5];
  std::size_t pos = 0;
  while (pos < text.size() && re.Match(whole, pos, text.size(), RE2::UNANCHORED, m, 5)) {
    const std::size_t keyAt = static_cast<std::size_t>(m[2].data() - text.data());
    const std::size_t keyEnd = keyAt + m[2].size();
    const std::size_t sepEnd = static_cast<std::size_t>(m[4].data() - text.data()) + m[4].size();
    pos = std::max(keyEnd, pos + 1);
    std::string_view key(m[2].data(), m[2].size()), sep(m[4].data(), m[4].size());
    const bool flag = key.front() == '-';
    const bool blanksOnly = sep.find_first_not_of(" \t") == std::string_view::npos;
    if (blanksOnly && (!flag || !m[3].empty())) continue;
    keyKind k = secretKey(key, flag, sep.find_first_of(" \t") == std::string_view::npos);
    if (!k.secret) continue;
    valueRange v = valueAt(text, sepEnd, k.cookie, blanksOnly);
    if (v.end <= v.begin || tellsNothing(text.substr(v.begin, v.end - v.begin))) continue;
    // A value may hold the next key ("key= --password v"): the search goes
    // on inside it, and overlapping values become one.
    if (!out.empty() && v.begin <= out.back().end)
      out.back().end = std::max(out.back().end, v.end);
    else
      out.push_back(v);
  }
  return out;
}

std::string hideSecretValues(std::string_view text, std::string_view mask) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const valueRange& v : secretValues(text)) {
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
