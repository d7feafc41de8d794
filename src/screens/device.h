// The Device page: which build is on the device, as the base an update is
// made from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ready/plans.h"
#include "screens/core.h"
#include "screens/readywatch.h"
#include "screens/tickets.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kit {
class choiceCard;
class segmented;
class thinBar;
}  // namespace kit

namespace screens {

class changesView;
class checksPageView;
class platformsView;

/// Page 8, "Which build is on the device?": asks the build command line for
/// the builds made here for the chosen platform, shows each with why it can
/// or cannot take an update, and takes a device's manifest.json as the
/// other way to name the base. The builds answer, the picked file and the
/// chosen base are kept in the core (`basePlan`, `baseFile`, the state's
/// `PatchFrom`): the Changes, Review and Done pages read them. A new base
/// resets the Changes page. GUI thread only.
///
///   deviceView device{core, changes, checks, platforms};
///   pages[pDevice] = &device.basePage();
class deviceView : public page, public readyWatcher {
 public:
  deviceView(core& w, changesView& changes, checksPageView& checks, platformsView& platforms)
      : w(w), changes(changes), checks(checks), platforms(platforms) {}
  deviceView(const deviceView&) = delete;
  deviceView& operator=(const deviceView&) = delete;

  /// Builds the page once: its scroll, the platform switch and the bar;
  /// ready once a base is chosen and its platform can be built here.
  page& basePage();
  /// The parts as the state and the builds answer stand; no base is chosen.
  void showState() override { fillParts(basePick::keep); }
  void enter() override { enterBase(); }
  [[nodiscard]] bool ready() const override { return !w.st->PatchFrom.empty() && baseBuildable(); }
  // Getting ready's news while the page is shown: it waits, shows what
  // getting ready is busy with, and asks the builds once it has ended.
  void readyStarted() override { readyBusy(); }
  void readyBusy() override;
  void readyProgress(double v) override;
  void readyEnded() override;
  /// Asks the builds anew, unless getting ready runs; the check run calls
  /// it again when it ends while the page is shown.
  void enterBase();
  /// Brings the page up to date (also when a check run starts on it).
  void fillBase();
  /// Asks the builds made here for the state's `Target` (again).
  void askBases();
  /// The platform switch's pick.
  void pickPlatform(const std::string& target);
  /// The chosen platform can be built here: not while getting ready runs or
  /// after it failed; with a host check answer, only a buildable platform.
  [[nodiscard]] bool baseBuildable() const;
  void chooseBase(const ready::baseRow& row);
  void chooseFile(const std::string& path);
  void dropBases();
  void pickManifest();
  /// The page's notice from getting ready ("One thing first", "Getting
  /// ready stopped"), or none.
  QWidget* deviceNotice();
  /// The page's "What was checked" when it is due (getting ready failed, or
  /// a fix comes first), or none.
  QWidget* deviceChecks();
  /// Start over: the builds answer, the picked file and the platform asked
  /// for forgotten, a late answer dropped.
  void reset() override;

  QScrollArea* scroll = nullptr;  ///< the page: a vertical scroll of `inner`
  QWidget* inner = nullptr;       ///< holds `baseBox`
  /// The page's parts, in order. A fill keeps each part and makes one anew
  /// only when what it would show differs, so a visit with the same state
  /// redoes no layout.
  QVBoxLayout* baseBox = nullptr;
  /// Getting ready's progress while it runs; the check run sets its value.
  kit::thinBar* baseBar = nullptr;
  kit::segmented* platformSeg = nullptr;  ///< the platform switch
  QWidget* switchRow = nullptr;           ///< the switch in its row
  /// The base cards shown now, in order, the manifest card last: one tap
  /// turns every other one off.
  std::vector<kit::choiceCard*> baseCards;
  kit::choiceCard* manifestCard = nullptr;  ///< the picked file's card, among `baseCards`
  /// The builds query has answered, or was not sent for lack of tools.
  bool baseAsked = false;
  std::string baseTarget;  ///< the platform whose builds were last asked for

  /// The page's kinds of request. `baseRun`: the builds query; its answer
  /// is shown only while its ticket is current. Every ask, and a platform
  /// switch while getting ready runs, makes the one under way late.
  enum ask : int { baseRun };
  QObject life;                 ///< the owner of the page's tickets
  screens::tickets asks{life};  ///< the builds query's tickets; start over retires them

 private:
  /// Whether a fill may choose the obvious base of the builds listed.
  enum class basePick { keep, obvious };
  /// The parts for the state, getting ready and the builds answer as they
  /// stand. True when any part was made or changed, or the box's content.
  bool fillParts(basePick pick);
  /// The first steps of asking: a base chosen for another platform does
  /// not carry over, and an answer still on its way is dropped.
  void forgetBases();

  core& w;
  changesView& changes;
  checksPageView& checks;    ///< its content, lent to "What was checked"
  platformsView& platforms;  ///< the fix first, the notice and "What was checked"

  // The parts besides those above, each with what it was made from.
  QWidget* intro = nullptr;
  QWidget* waitBox = nullptr;  ///< the waiting line over `baseBar`, while getting ready runs
  QWidget* waitLine = nullptr;
  QWidget* notice = nullptr;
  std::string noticeFrom;
  QWidget* stateLine = nullptr;  ///< "Looking for the builds made here…"
  QLabel* stateText = nullptr;   ///< why no build is listed
  /// The listed builds' cards and what each shows; kept (hidden) while the
  /// builds are asked again, so the same answer shows them as they were.
  std::vector<kit::choiceCard*> rowCards;
  std::vector<std::string> rowsFrom;
  std::string manifestFrom;  ///< the manifest card's second line
  QWidget* statusHint = nullptr;
  QWidget* freshRow = nullptr;
  bool freshHigh = false;
  QWidget* checksPart = nullptr;  ///< "What was checked", the checks view in it
  int checksFrom = 0;
};

}  // namespace screens
