// The terminal launcher's command lines.
#include "termlaunch/termlaunch.h"

namespace termlaunch {

// Wraps a command in a shell script that waits for Enter, appends the arguments, and returns it
// for the first terminal that `look` finds, with Args putting that terminal's flag in front.
std::vector<std::string> Args(std::string_view terminal, const std::vector<std::string>& inner) {
  std::vector<std::string> out;
  out.emplace_back(terminal == "gnome-terminal" ? "--" : "-e");
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

base::Result<Launch> Pick(std::string_view command, const std::vector<std::string>& args,
                          const LookPath& look) {
  std::string script = std::string(command) +
                       "; echo; printf 'Done. Press Enter to close this window. '; read _";
  // The last "sh" fills $0, so the first of `args` is read as $1.
  std::vector<std::string> inner = {"sh", "-c", script, "sh"};
  inner.insert(inner.end(), args.begin(), args.end());
  for (std::string_view t : Terminals) {
    std::string path = look(t);
    if (path.empty()) continue;
    return Launch{path, Args(t, inner)};
  }
  return base::fail(
      "no terminal program found (konsole, x-terminal-emulator, gnome-terminal or xterm): run the "
      "command yourself");
}

}  // namespace termlaunch
