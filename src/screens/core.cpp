// The shared core's own work: what it derives from the options and the
// answers it holds, and the folder opener.
#include "screens/core.h"

#include "base/files.h"
#include "screens/pagekit.h"
#include "termlaunch/openers.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

// Works out answers for the pages from the options, state and plans the core holds. The base and
// target queries answer false or empty while the plan or host check they need is absent. Only
// outClash keeps its result, reusing it until an input changes. Failures to save settings or open
// a folder end in the log, not at the caller.
std::vector<ready::baseRow> core::baseRows() const {
  return ready::baseRows(basePlan ? &*basePlan : nullptr, ready::native(*st, hostinfo::thisHost.target), packWords());
}

// PatchFrom must equal the install's recorded path as text, and the state must pass ready::native
// for this host; an empty path never counts, so an unset PatchFrom cannot match it.
bool core::baseIsInstall() const {
  if (!basePlan || !basePlan->Output || !basePlan->Output->Installed) return false;
  const std::string& path = basePlan->Output->Installed->Path;
  return !path.empty() && st->PatchFrom == path && ready::native(*st, hostinfo::thisHost.target);
}

// Choosing another game path voids the answer without a reset, since the two no longer match; the
// first test keeps an empty Dump from matching an empty xbeAsked.
bool core::xbeAnswered() const { return !xbeAsked.empty() && xbeAsked == st->Dump; }

std::vector<std::string> core::okTargets() const {
  if (!doctor) return {};
  return ready::okTargets(opt.Cfg.targets, *doctor);
}

report::partsSnap core::snapParts() { return buildRun ? buildRun->snapParts() : report::partsSnap{}; }

std::string core::partLines(size_t i) const { return buildRun ? buildRun->partLines(i) : std::string(); }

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

void core::saveSettings() {
  if (auto ok = hostinfo::SaveSettings(setDir, settings); !ok) Logf("settings: {}", ok.error().message());
}

std::string core::outClash() const {
  std::filesystem::path data;
  auto it = opt.Cfg.data.find(std::string(hostinfo::thisHost.target));
  if (it != opt.Cfg.data.end()) data = hostinfo::ExpandData(it->second);
  const std::filesystem::path game = base::pathFrom(st->Dump);
  // A game path clashes only while it is a folder, which the disk says.
  const bool gameDir = !game.empty() && hostinfo::IsDir(game);
  // Every input is compared, gameDir too, because the folder can appear or vanish while its path
  // stays the same.
  clashMemo& m = clash_;
  if (m.known && m.out == out && m.root == root && m.data == data && m.dump == st->Dump && m.gameDir == gameDir)
    return m.answer;
  // The closing true sets known, so an empty answer, meaning no clash, is reused as well.
  m = {out, root, data, st->Dump, gameDir, hostinfo::OutClash(out, root, data, game), true};
  return m.answer;
}

void core::openFolder(const std::filesystem::path& p) {
  std::filesystem::path folder = termlaunch::folderOf(p);
  if (auto ok = termlaunch::OpenPath(folder, startDetached, hostinfo::thisHost.target); !ok)
    Logf("open {}: {}", base::pathText(folder), ok.error().message());
}

}  // namespace screens
