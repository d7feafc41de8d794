// The decoded view of a text, with the way back to its bytes.
#include "report/decode.h"

#include <cstring>

#include "report/normal.h"

namespace report {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of n hexadecimal digits at s[at], or -1.
long hexValue(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return -1;
  long v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int d = hexDigit(s[at + i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The Latin-1 letters and signs by their HTML names, U+00A0 and on in
// order, and the few others a name or a path is written with.
constexpr std::string_view latin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
struct namedChar {
  std::string_view name;
  char32_t cp;
};
constexpr namedChar otherNames[] = {{"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
                                    {"apos", '\''},    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
                                    {"scaron", 0x161}, {"Yuml", 0x178},    {"lsquo", 0x2018},  {"rsquo", 0x2019},
                                    {"prime", 0x2032}};

// An HTML character reference at s[at] ("&uuml;", "&#252;", "&#xFC;"):
// its length, or 0.
std::size_t entityAt(std::string_view s, std::size_t at, std::string& out) {
  const std::size_t semi = s.find(';', at + 1);
  if (semi == std::string_view::npos || semi - at > 10 || semi == at + 1) return 0;
  std::string_view ref = s.substr(at + 1, semi - at - 1);
  if (ref.front() == '#') {
    const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
    std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > (hex ? 6u : 7u)) return 0;
    char32_t v = 0;
    for (char c : digits) {
      int d = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (d < 0) return 0;
      v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (v == 0 || v > 0x10FFFF) return 0;
    appendUTF8(out, v);
    return semi - at + 1;
  }
  for (std::size_t i = 0; i < std::size(latin1Names); ++i)
    if (latin1Names[i] == ref) {
      appendUTF8(out, static_cast<char32_t>(0xA0 + i));
      return semi - at + 1;
    }
  for (const namedChar& n : otherNames)
    if (n.name == ref) {
      appendUTF8(out, n.cp);
      return semi - at + 1;
    }
  return 0;
}

// git's quoting of a byte beyond ASCII at s[at], "\303": the byte, or -1.
int octalByte(std::string_view s, std::size_t at) {
  if (at + 4 > s.size() || s[at] != '\\' || s[at + 1] < '2' || s[at + 1] > '3') return -1;
  int v = 0;
  for (std::size_t i = at + 1; i < at + 4; ++i) {
    if (s[i] < '0' || s[i] > '7') return -1;
    v = v * 8 + (s[i] - '0');
  }
  return v;
}

// A letter beyond ASCII as git quotes a path's bytes ("\303\274" is "ü"):
// its length, or 0. Only a whole UTF-8 letter is one, so that a Windows
// folder such as "\2024" is read as written.
std::size_t octalLetterAt(std::string_view s, std::size_t at, std::string& out) {
  const int lead = octalByte(s, at);
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0) return 0;
  std::string bytes(1, static_cast<char>(lead));
  for (std::size_t k = 1; k < n; ++k) {
    const int b = octalByte(s, at + 4 * k);
    if (b < 0x80 || b > 0xBF) return 0;
    bytes += static_cast<char>(b);
  }
  out += bytes;
  return 4 * n;
}

// One escape at s[at]: its length in s and what it stands for, or 0.
std::size_t escapeAt(std::string_view s, std::size_t at, bool plusIsBlank, std::string& out) {
  char c = s[at];
  if (c == '+' && plusIsBlank) {
    out += ' ';
    return 1;
  }
  if (c == '%') {
    long v = hexValue(s, at + 1, 2);
    if (v < 0) return 0;
    out += static_cast<char>(v);
    return 3;
  }
  if (c == '&') return entityAt(s, at, out);
  // An apostrophe in a single-quoted shell word, as a shell ('\'') or
  // Python's shlex ('"'"') writes it.
  if (c == '\'') {
    for (std::string_view quoted : {std::string_view("'\\''"), std::string_view("'\"'\"'")})
      if (s.substr(at).starts_with(quoted)) {
        out += '\'';
        return quoted.size();
      }
    return 0;
  }
  if (c != '\\' || at + 1 >= s.size()) return 0;
  switch (s[at + 1]) {
    case '\\':
    case '/':
    case '"':
    case '\'':
    case ' ':  // a blank in a shell word
      out += s[at + 1];
      return 2;
    case '2':
    case '3':
      return octalLetterAt(s, at, out);
    case 'x': {
      long v = hexValue(s, at + 2, 2);
      if (v < 0) return 0;
      out += static_cast<char>(v);
      return 4;
    }
    case 'U': {
      long v = hexValue(s, at + 2, 8);
      if (v < 0) return 0;
      appendUTF8(out, static_cast<std::uint32_t>(v));
      return 10;
    }
    case 'u': {
      long v = hexValue(s, at + 2, 4);
      if (v < 0) return 0;
      // A surrogate pair, as JSON writes letters beyond the first plane.
      if (v >= 0xD800 && v <= 0xDBFF && at + 12 <= s.size() && s[at + 6] == '\\' && s[at + 7] == 'u') {
        long lo = hexValue(s, at + 8, 4);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          appendUTF8(out, static_cast<std::uint32_t>(0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00)));
          return 12;
        }
      }
      appendUTF8(out, static_cast<std::uint32_t>(v));
      return 6;
    }
    default:
      return 0;
  }
}

// Whether "+" stands for a blank on the line: where it is percent-encoded,
// or holds a query ("?" and then "=").
bool plusIsBlankIn(std::string_view line) {
  for (std::size_t p = line.find('%'); p != std::string_view::npos; p = line.find('%', p + 1))
    if (hexValue(line, p + 1, 2) >= 0) return true;
  std::size_t q = line.find('?');
  return q != std::string_view::npos && line.find('=', q) != std::string_view::npos;
}

// Whether the line holds an escape: most lines hold none, and a Windows
// path's backslashes are seldom one.
bool hasEscape(std::string_view line) {
  if (line.find('+') != std::string_view::npos && plusIsBlankIn(line)) return true;
  std::string scratch;
  for (std::size_t p = 0; p < line.size(); ++p) {
    const char c = line[p];
    if (c != '%' && c != '\\' && c != '&' && c != '\'') continue;
    scratch.clear();
    if (escapeAt(line, p, false, scratch) > 0) return true;
  }
  return false;
}

// The length of the UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;
  return n;
}

// Bytes of `d` that are not UTF-8 become the Latin-1 letters they would be.
void latin1Where(decodedView& d) {
  std::size_t i = 0;
  while (i < d.text.size()) {
    std::size_t n = utf8Length(d.text, i);
    if (n == 0) break;
    i += n;
  }
  if (i == d.text.size()) return;
  decodedView out;
  out.text.reserve(d.text.size() + 16);
  for (i = 0; i < d.text.size();) {
    std::size_t n = utf8Length(d.text, i);
    std::size_t before = out.text.size();
    if (n == 0) {
      appendUTF8(out.text, static_cast<unsigned char>(d.text[i]));
      n = 1;
    } else {
      out.text.append(d.text, i, n);
    }
    for (std::size_t k = before; k < out.text.size(); ++k) {
      out.from.push_back(d.from[i]);
      out.to.push_back(d.to[i + n - 1]);
    }
    i += n;
  }
  d = std::move(out);
}

// One level of decoding of the lines that have an escape.
decodedView decodeOnce(std::string_view text) {
  decodedView d;
  std::string piece;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (hasEscape(line)) {
      bool plus = plusIsBlankIn(line);
      decodedView l;
      bool any = false;
      for (std::size_t i = 0; i < line.size();) {
        piece.clear();
        std::size_t n = escapeAt(line, i, plus, piece);
        if (n == 0) {
          piece = line[i];
          n = 1;
        } else {
          any = true;
        }
        for (char c : piece) {
          l.text += c;
          l.from.push_back(static_cast<std::uint32_t>(start + i));
          l.to.push_back(static_cast<std::uint32_t>(start + i + n));
        }
        i += n;
      }
      if (any) {
        if (!d.text.empty()) {
          d.text += '\n';
          d.from.push_back(static_cast<std::uint32_t>(start));
          d.to.push_back(static_cast<std::uint32_t>(start));
        }
        d.text += l.text;
        d.from.insert(d.from.end(), l.from.begin(), l.from.end());
        d.to.insert(d.to.end(), l.to.begin(), l.to.end());
      }
    }
    start = end + 1;
  }
  latin1Where(d);
  return d;
}

}  // namespace

decodedView decodeEscapes(std::string_view text) {
  // Each level's lines are read again until none holds an escape: an
  // address in a query in a log, each level escaped anew. Lines of a level
  // that hold no further escape are not in the next one: every level is
  // kept, one after the other.
  constexpr int deepest = 6;
  decodedView all = decodeOnce(text);
  decodedView level = all;
  for (int depth = 1; depth < deepest; ++depth) {
    decodedView next = decodeOnce(level.text);
    if (next.empty()) break;
    // Next's bytes stand for bytes of the level, which stand for bytes of the text.
    for (std::size_t i = 0; i < next.text.size(); ++i) {
      const std::uint32_t from = level.from[next.from[i]];
      next.to[i] = next.to[i] > next.from[i] ? level.to[next.to[i] - 1] : from;
      next.from[i] = from;
    }
    all.text += '\n';
    all.from.push_back(all.to.back());
    all.to.push_back(all.to.back());
    all.text += next.text;
    all.from.insert(all.from.end(), next.from.begin(), next.from.end());
    all.to.insert(all.to.end(), next.to.begin(), next.to.end());
    level = std::move(next);
  }
  return all;
}

}  // namespace report
