// Apple's Command Line Tools: the test and the system's own installer.
#include "base/process.h"
#include "repo/git.h"

namespace repo {

namespace {

base::Status xcodeSelect(const char* arg) {
  auto prog = base::lookPath("xcode-select");
  if (!prog) return std::unexpected(prog.error());
  base::Command c;
  c.program = *prog;
  c.args = {arg};
  return base::runCapture(c, base::Scope()).status;
}

}  // namespace

bool HaveDeveloperTools() { return xcodeSelect("-p").has_value(); }

base::Status InstallDeveloperTools() { return xcodeSelect("--install"); }

}  // namespace repo
