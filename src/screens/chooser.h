// The one file and folder chooser of the window: the system's dialog, or
// the toolkit's own with --no-dialog, with file patterns that match
// without regard to case whichever dialog shows them.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostinfo/host.h"

class QWidget;

namespace screens {

/// What a chooser asks for.
///
///   choose(w.window(), w.opt.NoDialog, {.title = "Build folder", .start = w.root, .folder = true},
///          [this](const std::string& p) { setRoot(p); });
struct chooseAsk {
  std::string title;            ///< the system dialog's title
  std::filesystem::path start;  ///< the folder the system dialog opens in; empty: its own choice
  bool folder = false;          ///< a folder, else an existing file
  std::string filter;           ///< the files' filter name ("Disc images"); empty: any file
  std::vector<std::string> patterns;  ///< the filter's patterns ("*.iso", "*.xiso")
};

/// The name filter a dialog is given for an ask, and whether its patterns
/// are kept out of the filter's name.
struct nameFilter {
  QString text;  ///< "Disc images (*.iso *.xiso)"; empty without a filter
  bool hideDetails = false;
};

/// The dialogs of Windows and macOS match patterns without regard to case
/// by themselves and take them as written; every other dialog (the
/// toolkit's own, the Linux desktops') gets each letter in both cases,
/// kept out of the filter's name.
[[nodiscard]] nameFilter filterFor(const chooseAsk& ask, std::string_view target, bool native);

/// Opens the chooser over `over`'s window. Without `noDialog` the system's
/// dialog, which blocks the GUI thread until it closes; with it the
/// toolkit's own over the window (no title, no start folder), which does
/// not. `then` gets the chosen path in the system's spelling; a cancel
/// calls nothing.
void choose(QWidget* over, bool noDialog, const chooseAsk& ask, std::function<void(const std::string&)> then,
            std::string_view target = hostinfo::thisHost.target);

}  // namespace screens
