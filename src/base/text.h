// Small text helpers shared by every package: quoting, trimming, case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

/// The string in double quotes with backslash escapes, as messages show
/// outside text: `quote("a\"b\n")` is `"a\"b\n"` written with the escapes.
/// Printable UTF-8 stays as it is; control bytes and invalid UTF-8 become
/// \a \b \f \n \r \t \v or \xNN, and non-printable runes \uNNNN.
[[nodiscard]] std::string quote(std::string_view s);

/// The text as valid UTF-8: each byte where no well-formed sequence starts
/// becomes U+FFFD, so a log or a pattern sees text rather than binary.
///
///   validUTF8("a\xffb") == "a\uFFFDb"
[[nodiscard]] std::string validUTF8(std::string_view s);

/// Leading and trailing ASCII white space removed.
[[nodiscard]] std::string_view trim(std::string_view s);
[[nodiscard]] std::string toLowerASCII(std::string_view s);
[[nodiscard]] bool equalFoldASCII(std::string_view a, std::string_view b);
[[nodiscard]] bool startsWith(std::string_view s, std::string_view prefix);
[[nodiscard]] bool endsWith(std::string_view s, std::string_view suffix);
/// Split at every occurrence of `sep` (empty pieces kept).
[[nodiscard]] std::vector<std::string> split(std::string_view s, std::string_view sep);
[[nodiscard]] std::string join(const std::vector<std::string>& parts, std::string_view sep);

}  // namespace base
