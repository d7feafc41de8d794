// Starting the terminal found by Pick, without waiting for it.
#include "base/process.h"
#include "termlaunch/termlaunch.h"

namespace termlaunch {

base::Status Open(std::string_view command, const std::vector<std::string>& args) {
  auto launch = Pick(command, args, [](std::string_view name) -> std::string {
    auto p = base::lookPath(name);
    return p ? p->string() : "";
  });
  if (!launch) return std::unexpected(launch.error());
  base::Command c;
  c.program = launch->Program;
  c.args = launch->Args;
  // The terminal lives on after the call: its own root scope, never ended.
  auto p = base::Process::start(c, base::Io{}, base::Scope());
  if (!p) return std::unexpected(p.error());
  return {};
}

}  // namespace termlaunch
