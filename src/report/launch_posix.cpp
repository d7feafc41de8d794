// Starting a program the way the shell does: only Windows programs are ever
// started so, and this host runs none.
#include "report/launch.h"

#include "base/files.h"

namespace report {

base::Status shellStart(const std::filesystem::path& program) {
  return base::fail("start " + base::pathText(program) + ": a Windows program starts only on Windows");
}

}  // namespace report
