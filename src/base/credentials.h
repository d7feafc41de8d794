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

}  // namespace base
