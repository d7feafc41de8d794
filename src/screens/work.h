// The system's openers: a folder in the file manager, an address in the browser.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace screens {

/// A program and its arguments, started without waiting for it.
struct opener {
  std::string program;
  std::vector<std::string> args;
};

/// Starts a program detached; gives the error of starting it.
using starter = std::function<base::Status(const opener&)>;
[[nodiscard]] base::Status startDetached(const opener& o);

/// This build's host target: "windows", "macos" or "steamos".
[[nodiscard]] std::string_view hostTarget();

/// The browser opener for an address on a host target: rundll32 with
/// "url.dll,FileProtocolHandler" on "windows", "open" on "macos",
/// "xdg-open" elsewhere.
[[nodiscard]] opener urlOpener(std::string_view host, std::string_view url);
/// The file manager for a folder: "explorer" on "windows", "open" on
/// "macos", "xdg-open" elsewhere.
[[nodiscard]] opener pathOpener(std::string_view host, const std::filesystem::path& folder);

/// Whether an address may reach the browser opener: an absolute http or
/// https address with a host. The Windows handler would run a local file
/// handed to it, so every other scheme is refused.
[[nodiscard]] base::Status checkURL(std::string_view url);

/// The folder to show for a path: the path itself when it is a folder,
/// else the folder that holds it, so that opening a path never runs a file.
[[nodiscard]] std::filesystem::path folderOf(const std::filesystem::path& p);

/// Opens an address in the default browser (http and https only) and does
/// not wait; gives the refusal or the error of starting the opener.
[[nodiscard]] base::Status OpenURL(std::string_view url, const starter& start = startDetached,
                                   std::string_view host = hostTarget());
/// Opens a folder in the file manager and does not wait; a file's
/// containing folder is opened instead of the file (and on the Mac, the
/// folder that holds an app bundle instead of the bundle).
[[nodiscard]] base::Status OpenPath(const std::filesystem::path& p, const starter& start = startDetached,
                                    std::string_view host = hostTarget());

}  // namespace screens
