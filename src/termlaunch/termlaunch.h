// Opens a terminal window that runs one shell command and waits for Enter,
// for fixes and installs that need the player's own terminal (a password).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace termlaunch {

/// The terminal programs, in the order they are tried.
inline constexpr std::array<std::string_view, 4> Terminals = {"konsole", "x-terminal-emulator",
                                                              "gnome-terminal", "xterm"};

/// The terminal's own argument list around the inner one ("sh", "-c", ...):
/// "--" and the list for gnome-terminal, "-e" and the list for the others.
[[nodiscard]] std::vector<std::string> Args(std::string_view terminal,
                                            const std::vector<std::string>& inner);

/// A terminal program found and the arguments it is started with.
struct Launch {
  std::string Program;            ///< the path found on the search path
  std::vector<std::string> Args;  ///< its arguments, without the program itself
};

/// Finds a program on the search path: its path, or "" when there is none.
using LookPath = std::function<std::string(std::string_view name)>;

/// What `Open` would start: the first terminal that `look` finds, running
///   sh -c 'COMMAND; echo; printf ...; read _' sh ARGS...
/// `command` is the caller's own fixed shell text; every outside text (paths,
/// package names) goes into `args` and is read by the script as "$1", "$@"...,
/// so it never becomes shell syntax.
///
///   Pick("sudo apt-get install -y \"$@\"", {"git"}, look)
[[nodiscard]] base::Result<Launch> Pick(std::string_view command, const std::vector<std::string>& args,
                                        const LookPath& look);

/// Opens the first terminal found with `Pick`'s command line and returns
/// without waiting for it (the wizard's own environment and working folder).
[[nodiscard]] base::Status Open(std::string_view command, const std::vector<std::string>& args);

}  // namespace termlaunch
