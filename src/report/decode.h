// The decoded view of a text: its lines that hold percent-encoding, JSON or
// Python escapes, doubled backslashes, HTML character references, git's
// octal quoting or a shell's quoted apostrophes, read as what they stand
// for, with the way back to where each byte came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

/// The lines of a text that hold an escape, decoded and joined by "\n".
/// Byte i of `text` stands for the bytes [from[i], to[i]) of the text it was
/// made from: an escape's decoded bytes all stand for the whole escape.
///
///   decodedView d = decodeEscapes("a\nC%3A%5CUsers%5CBob\n");
///   d.text == "C:\\Users\\Bob";  d.from[2] == 5;  d.to[2] == 8;   // "\" is "%5C"
struct decodedView {
  std::string text;
  std::vector<std::uint32_t> from, to;

  [[nodiscard]] bool empty() const { return text.empty(); }
};

/// The decoded view of `text`: `%XX` (and "+" as a blank on a line that has
/// one, or a query), `\uXXXX` with surrogate pairs, `\UXXXXXXXX`, `\xNN`,
/// `\\`, `\/`, `\"`, `\'`, a shell's `\ `, `'\''` and `'"'"'`, HTML's
/// `&name;` (Latin-1's letters and a few more), `&#NNN;` and `&#xHH;`, and
/// git's `\303\274` where the bytes make a UTF-8 letter. The lines are read
/// again while they hold escapes, up to six levels (`%255C`, `\\\\`,
/// `&amp;lt;`). Decoded bytes that are not UTF-8 are read as Latin-1.
/// Escapes that stand for layout (`\n`, `\t`) stay as written: a Windows
/// path such as C:\new\tools holds them as names. Lines without an escape
/// are left out; the view is empty when no line has one.
[[nodiscard]] decodedView decodeEscapes(std::string_view text);

}  // namespace report
