// The system's openers as the window starts them: detached through Qt, for
// this build's host, with the address check in front of the browser.
#pragma once

#include <string_view>

#include "base/error.h"
#include "hostinfo/host.h"
#include "termlaunch/openers.h"

namespace screens {

/// Starts a program detached; gives the error of starting it.
[[nodiscard]] base::Status startDetached(const termlaunch::opener& o);

/// Whether an address may reach the browser opener: an absolute http or
/// https address with a host. The Windows handler would run a local file
/// handed to it, so every other scheme is refused.
[[nodiscard]] base::Status checkURL(std::string_view url);

/// Opens an address in the default browser (http and https only) and does
/// not wait; gives the refusal or the error of starting the opener.
[[nodiscard]] base::Status OpenURL(std::string_view url, const termlaunch::starter& start = startDetached,
                                   std::string_view host = hostinfo::thisHost.target);

}  // namespace screens
