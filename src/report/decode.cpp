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
  if (c != '\\' || at + 1 >= s.size()) return 0;
  switch (s[at + 1]) {
    case '\\':
    case '/':
    case '"':
    case '\'':
      out += s[at + 1];
      return 2;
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
  for (std::size_t p = line.find_first_of("%\\"); p != std::string_view::npos; p = line.find_first_of("%\\", p + 1)) {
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
  decodedView d = decodeOnce(text);
  if (d.empty()) return d;
  decodedView again = decodeOnce(d.text);
  if (again.empty()) return d;
  // Again's bytes stand for bytes of d, which stand for bytes of the text.
  // Lines of d that had no second escape are not in again: they keep their
  // first reading, so both are kept, one after the other.
  decodedView both = d;
  both.text += '\n';
  both.from.push_back(d.from.empty() ? 0 : d.to.back());
  both.to.push_back(both.from.back());
  both.text += again.text;
  for (std::size_t i = 0; i < again.text.size(); ++i) {
    both.from.push_back(d.from[again.from[i]]);
    both.to.push_back(d.to[again.to[i] - 1]);
  }
  return both;
}

}  // namespace report
