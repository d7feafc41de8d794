// Credentials out of every text that names an address: errors and log lines
// go through here before anyone sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

/// The text with the user-information part of every address in it
/// ("scheme://user:secret@host" shows as "scheme://***@host") and every
/// credential of the proxy variables (HTTPS_PROXY, https_proxy, HTTP_PROXY,
/// http_proxy, ALL_PROXY, all_proxy), wherever it stands, replaced by "***".
///
///   return base::fail(fmt::format("{}: HTTP {}", base::redactCredentials(url), status));
[[nodiscard]] std::string redactCredentials(std::string_view text);

/// Where a setting's value lies in a text: bytes [begin, end).
struct valueRange {
  std::size_t begin, end;
};

/// The values of every setting in `text` whose key names a secret, in the
/// order they stand, values that overlap as one. A key names a secret when
/// a secret word ends one of its parts, however the parts are joined
/// ("PGPASSWORD", "_authToken", "AWS_SECRET_ACCESS_KEY", "X-Api-Key",
/// "apiKey"); short words (key, auth, sig, sid, pass) must be a part of
/// their own ("monkey", "author" and "passes" are no secrets), and a plural
/// is a count ("tokens=5"). The value follows ":", "=", "=>" or ":=" (blanks
/// around them, a JSON key's closing quote before them), or blanks after a
/// flag ("--password v"); it is a quoted string (the range inside the
/// quotes), a placeholder such as "<token>", the rest of the line for a
/// cookie header, or a run up to the next blank, quote, "&", "#", "<", ">",
/// or a "," or ";" that ends it. An authorization scheme's word ("Bearer")
/// stays; values that tell nothing (true, off, none, 0, 1, …) are not taken.
///
///   auto v = secretValues("PGPASSWORD=s3 ok");   // {{11, 13}}
[[nodiscard]] std::vector<valueRange> secretValues(std::string_view text);

/// The text with every value that secretValues finds replaced by `mask`.
///
///   hideSecretValues("GITHUB_TOKEN=ghp_x ok", "***") == "GITHUB_TOKEN=*** ok"
[[nodiscard]] std::string hideSecretValues(std::string_view text, std::string_view mask);

}  // namespace base
