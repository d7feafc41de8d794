// The system's openers as command lines: which program shows a folder or
// an address on each host, and the rules that keep a path from running a file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace termlaunch {

/// A program and its arguments, started without waiting for it.
struct opener {
  std::string program;
  std::vector<std::string> args;
};

/// Starts a program detached; gives the error of starting it.
using starter = std::function<base::Status(const opener&)>;

/// The browser opener for an address on a host target: rundll32 with
/// "url.dll,FileProtocolHandler" on "windows", "open" on "macos",
/// "xdg-open" elsewhere.
[[nodiscard]] opener urlOpener(std::string_view host, std::string_view url);
/// The file manager for a folder: "explorer" on "windows", "open" on
/// "macos", "xdg-open" elsewhere.
[[nodiscard]] opener pathOpener(std::string_view host, const std::filesystem::path& folder);

/// The folder to show for a path: the path itself when it is a folder,
/// else the folder that holds it, so that opening a path never runs a file.
[[nodiscard]] std::filesystem::path folderOf(const std::filesystem::path& p);

/// Opens a folder in the file manager of `host` through `start`, without
/// waiting; a file's containing folder is opened instead of the file (and
/// on the Mac, the folder that holds an app bundle instead of the bundle).
///
///   OpenPath(bundle, startDetached, "windows")  // explorer on the bundle's folder
[[nodiscard]] base::Status OpenPath(const std::filesystem::path& p, const starter& start, std::string_view host);

}  // namespace termlaunch
