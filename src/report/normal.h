// The two canonical forms of Unicode text, for finding a name however the
// system stored it: macOS keeps file names decomposed ("e" and a combining
// diaeresis), most other places keep them composed ("ë").
#pragma once

#include <string>
#include <string_view>

namespace report {

/// The canonical decomposition (NFD) of valid UTF-8 text.
///
///   nfd("Zo\u00eb") == "Zoe\u0308"
[[nodiscard]] std::string nfd(std::string_view s);

/// Appends the UTF-8 form of one code point; a surrogate or a value beyond
/// U+10FFFF becomes U+FFFD.
///
///   std::string s;  appendUTF8(s, 0xEB);   // s == "\u00eb"
void appendUTF8(std::string& out, char32_t cp);

/// The canonical composition (NFC) of valid UTF-8 text.
///
///   nfc("Zoe\u0308") == "Zo\u00eb"
[[nodiscard]] std::string nfc(std::string_view s);

}  // namespace report
