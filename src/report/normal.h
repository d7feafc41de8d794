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

/// The canonical composition (NFC) of valid UTF-8 text.
///
///   nfc("Zoe\u0308") == "Zo\u00eb"
[[nodiscard]] std::string nfc(std::string_view s);

}  // namespace report
