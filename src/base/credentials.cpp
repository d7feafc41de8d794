// Credentials out of every text that names an address.
#include "base/credentials.h"

#include <re2/re2.h>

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

// A setting's key that names a secret, its separator (with a JSON key's
// closing quote), an authorization scheme's word, then the value: in double
// quotes with JSON escapes, in single quotes (to the line's end when the
// closing quote was cut off), or up to the next delimiter; a
// comma or semicolon belongs to it only when more of the value follows. A
// placeholder that a mask left is a value too, so that a second run over
// "Bearer <token>" never takes the scheme's word for the value.
// Blanks around the separator never reach into the next line.
// Compiled as the program starts, so a broken pattern stops it at once.
const lazyPattern reSecretValue{
    R"re((?i)(^|[^A-Za-z0-9_]))re"
    R"re(((?:[A-Za-z0-9]+[_-])*(?:token|password|passwd|secret|authorization)"?[ \t]*[:=][ \t]*)re"
    R"re((?:(?:bearer|basic|token)[ \t]+)?))re"
    R"re((?:(")(?:[^"\\\n]|\\.)*("?)|(')[^'\n]*('?)|<[A-Za-z]+>|(?:[,;]?[^\s&#"'<>,;])+))re"};

}  // namespace

std::string hideSecretValues(std::string_view text, std::string_view mask) {
  std::string out(text);
  std::string rewrite = R"(\1\2\3\5)";
  for (char c : mask) {
    if (c == '\\') rewrite += '\\';
    rewrite += c;
  }
  rewrite += R"(\4\6)";
  RE2::GlobalReplace(&out, reSecretValue, rewrite);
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
