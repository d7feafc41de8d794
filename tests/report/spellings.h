// The spellings a private value reaches a log in, for the tests and the
// fuzz target that plant such values in build lines.
#pragma once

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace planting {

/// How a value is spelt.
enum class spelling { plain, percent, percentSmall, percentPlus, json, pythonBytes, doubled };
/// Every spelling.
inline constexpr spelling allSpellings[] = {spelling::plain, spelling::percent,     spelling::percentSmall, spelling::percentPlus,
                                  spelling::json,  spelling::pythonBytes, spelling::doubled};

/// The value spelt: percent-encoded (capital or small hex digits, "+" for a
/// blank), as Python's json module writes it (ASCII only), as Python's bytes
/// repr, or with its backslashes doubled.
inline std::string spell(std::string_view v, spelling how) {
  std::string out;
  const bool small = how == spelling::percentSmall;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    switch (how) {
      case spelling::plain:
        out += static_cast<char>(c);
        break;
      case spelling::percent:
      case spelling::percentSmall:
      case spelling::percentPlus:
        if ((c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || c == '.' || c == '~')
          out += static_cast<char>(c);
        else if (c == ' ' && how == spelling::percentPlus)
          out += '+';
        else
          out += small ? fmt::format("%{:02x}", c) : fmt::format("%{:02X}", c);
        break;
      case spelling::json:
        // As Python's json module writes it: ASCII only, "\" and quotes escaped.
        if (c >= 0x80) {
          std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
          std::uint32_t cp = c & (0x7F >> n);
          for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(v[i + k]) & 0x3F);
          i += n - 1;
          if (cp >= 0x10000)
            out += fmt::format("\\u{:04x}\\u{:04x}", 0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF));
          else
            out += fmt::format("\\u{:04x}", cp);
        } else if (c == '\\' || c == '"') {
          out += '\\';
          out += static_cast<char>(c);
        } else {
          out += static_cast<char>(c);
        }
        break;
      case spelling::pythonBytes:
        if (c >= 0x80)
          out += fmt::format("\\x{:02x}", c);
        else if (c == '\\' || c == '\'')
          out += '\\', out += static_cast<char>(c);
        else
          out += static_cast<char>(c);
        break;
      case spelling::doubled:
        out += c == '\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
        break;
    }
  }
  return out;
}

/// A spelt value as a tool would print it: in a query, a JSON string, a
/// Python bytes literal.
inline std::string printed(const std::string& spelt, spelling how) {
  switch (how) {
    case spelling::percent:
    case spelling::percentSmall:
    case spelling::percentPlus:
      return "GET /open?q=" + spelt + "&v=2";
    case spelling::json:
      return "{\"msg\": \"" + spelt + "\", \"n\": 3}";
    case spelling::pythonBytes:
      return "b'" + spelt + "'";
    default:
      return spelt;
  }
}

}  // namespace planting
