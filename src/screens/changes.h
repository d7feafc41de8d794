// The Changes page: what the update keeps, makes anew or clears, and
// whether it needs the game files again, as the update's plan tells.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "gamecfg/gamecfg.h"
#include "runner/answers.h"
#include "screens/core.h"
#include "screens/tickets.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace screens {

/// Page 9, "What should the update change?": asks the build command line
/// for the update's plan, shows the asset tweaks with what each choice
/// does, and says where the game's settings live on the device. The plan
/// itself is kept in the core (`changesPlan`): the Review and Done pages
/// read it. GUI thread only.
///
///   changesView changes{core};
///   pages[pChanges] = &changes.changesPage();
class changesView : public page {
 public:
  explicit changesView(core& w) : w(w) {}
  changesView(const changesView&) = delete;
  changesView& operator=(const changesView&) = delete;

  /// Builds the page once: its scroll.
  page& changesPage();
  void showState() override { fillParts(); }
  void enter() override { askChanges(); }
  /// Ready once the plan has answered.
  [[nodiscard]] bool ready() const override { return changesAsked; }
  /// Asks the update's plan (again) and redraws; a plan that tells the
  /// base's packs for the first time is asked once more with them.
  void askChanges();
  /// Brings the page up to date with the state and the plan.
  void fillChanges();
  /// "Clear previous tweaks" (on) or "Keep previous tweaks" (off); turning
  /// it on sets every tweak option off. A new plan is asked.
  void setClear(bool on);
  /// A tweak option's control changed: the value is set and a new plan asked.
  void setTweak(const gamecfg::Option& o, const std::string& value);
  /// A new base (the Device page's choice): its packs when known, and what
  /// the page asked is forgotten, a late answer dropped.
  void resetChanges(std::optional<std::map<std::string, bool>> has);
  /// Start over: the plan forgotten, a late answer dropped.
  void reset() override;

  /// The build the update starts from: the plan's base, else the chosen
  /// row's record, else none.
  [[nodiscard]] std::optional<runner::PlanBase> changesBase() const;
  /// The warning that the device's settings file overrides the pack choice,
  /// or empty.
  [[nodiscard]] std::string overrideNote() const;

  QScrollArea* scroll = nullptr;      ///< the page: a vertical scroll of `inner`
  QWidget* inner = nullptr;           ///< holds `changesBox`
  /// The page's parts, in order. A fill keeps each part and makes one anew
  /// only when what it would show differs; the state line changes in place.
  QVBoxLayout* changesBox = nullptr;
  /// The update's plan has answered, or was not asked for lack of tools.
  bool changesAsked = false;

  /// The page's kinds of request. `changesRun`: the plan request; its
  /// answer is shown only while its ticket is current. Every ask and every
  /// change of the chosen base (`resetChanges`) makes the one under way late.
  enum ask : int { changesRun };
  QObject life;                 ///< the owner of the page's tickets
  screens::tickets asks{life};  ///< the plan request's tickets; start over retires them

 private:
  /// The parts for the state and the plan as they stand; true when any
  /// part was made or changed, or the box's content.
  bool fillParts();

  core& w;

  // The parts, each with what it was made from.
  QWidget* intro = nullptr;
  QWidget* onDevice = nullptr;  ///< "On the device now:" and the base's badges
  std::string onDeviceFrom;
  QWidget* tweaksCard = nullptr;
  std::string tweaksFrom;
  QWidget* stateLine = nullptr;
  QWidget* settingsLine = nullptr;
  std::string settingsFrom;
  QWidget* overrideLine = nullptr;
};

}  // namespace screens
