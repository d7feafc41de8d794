// The shared core's own work: what it derives from the options and the
// answers it holds, and the folder opener.
#include "screens/core.h"

#include "base/files.h"
#include "screens/frame.h"
#include "termlaunch/openers.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

std::vector<ready::baseRow> core::baseRows() const {
  return ready::baseRows(basePlan ? &*basePlan : nullptr, ready::native(*st, hostTarget()), packWords());
}

std::string core::pinsText() const {
  const gamecfg::Config& c = opt.Cfg;
  std::string via, commit;
  if (opt.Source) {
    via = std::string("local source ") + (opt.Source->Local.Bundle ? "bundle" : "checkout");
    commit = opt.Source->Commit;
  } else {
    via = c.release.dev ? "developer build of the working tree" : c.release.tag;
    commit = c.release.commit;
  }
  return fmt::format("Wizard {}; release {} ({}); quillon-cli {}; toolkit {}", opt.Version, via, short_(commit),
                     c.cli.tag, c.toolkit.tag);
}

void core::openFolder(const std::filesystem::path& p) {
  std::filesystem::path folder = termlaunch::folderOf(p);
  if (auto ok = termlaunch::OpenPath(folder, startDetached, hostTarget()); !ok) Logf("open {}: {}", base::pathText(folder), ok.error().message());
}

}  // namespace screens
