// Credentials out of every text that names an address: errors and log lines
// go through here before anyone sees them.
#pragma once

#include <string>
#include <string_view>

namespace base {

/// The text with the user-information part of every address in it
/// ("scheme://user:secret@host" shows as "scheme://***@host") and every
/// credential of the proxy variables (HTTPS_PROXY, https_proxy, HTTP_PROXY,
/// http_proxy, ALL_PROXY, all_proxy), wherever it stands, replaced by "***".
///
///   return base::fail(fmt::format("{}: HTTP {}", base::redactCredentials(url), status));
[[nodiscard]] std::string redactCredentials(std::string_view text);

/// The text with the value of every setting that names a token, password or
/// secret replaced by `mask`, in the spellings programs print them:
/// "refresh_token=v", "password: v", `token="v w"`, `"access_token": "v"`,
/// "Authorization: Bearer v". A key ends a word ("mytoken=v" stays), and
/// quotes around a value stay around the mask.
///
///   hideSecretValues("GITHUB_TOKEN=ghp_x ok", "***") == "GITHUB_TOKEN=*** ok"
[[nodiscard]] std::string hideSecretValues(std::string_view text, std::string_view mask);

}  // namespace base
