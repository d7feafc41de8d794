// The Platforms page: the box rebuilt on every entry and the platform
// cards it holds now; the first fix, the getting-ready notice and "What was
// checked", which the Device page shows too.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ready/targets.h"
#include "screens/core.h"
#include "screens/readywatch.h"

class QVBoxLayout;
class QWidget;

namespace kit {
class choiceCard;
}

namespace screens {

class checksPageView;
class helpView;

/// Page 3, "Platforms": the platforms this computer can build, ticked by
/// the player and saved; the one thing to fix first or the stopped notice;
/// and "What was checked", the Checks page's content lent to the box. The
/// notice and the accordion serve the Device page too, through the core.
/// GUI thread only.
///
///   platformsView platforms{core, checks, help};
///   pages[pPlatforms] = &platforms.targetPage();
class platformsView : public page, public readyWatcher {
 public:
  platformsView(core& w, checksPageView& checks, helpView& help) : w(w), checks(checks), help(help) {}
  platformsView(const platformsView&) = delete;
  platformsView& operator=(const platformsView&) = delete;

  /// Builds the page once: the scroll of the box; ready once every
  /// platform to be built can be built here.
  page& targetPage();
  /// The box made for the state as it stands, the ticks as entering fits
  /// them, changing neither the state nor the page in front.
  void showState() override { showTargets(); }
  /// The page from its top; the chosen platforms fitted to the buildable.
  void enter() override;
  [[nodiscard]] bool ready() const override;
  // A check run that starts or ends while the page is shown rebuilds it.
  void readyStarted() override { readyEnded(); }
  void readyEnded() override;
  /// The box and the state's platforms fitted to the buildable ones; a
  /// check run calls it again when it starts or ends while the page is
  /// shown.
  void fillTargets();
  /// What `fill` does; true when it made or changed a widget.
  bool showTargets();
  /// Fits the chosen platforms to the buildable ones.
  void keepTargets(const std::vector<std::string>& ok);
  kit::choiceCard* targetCard(const std::string& target);
  /// The one thing to fix first, or none.
  [[nodiscard]] std::optional<ready::fixStep> fixFirst() const;
  /// "One thing first" or "Getting ready stopped", or none; made anew for
  /// the page that places it.
  QWidget* readyNotice();
  /// "What was checked", with the Checks page's content moved into it.
  QWidget* checkedAccordion();

  QWidget* targetBoxW = nullptr;   ///< the page's vertical box, in a vertical scroll
  QVBoxLayout* targetBox = nullptr;
  std::map<std::string, kit::choiceCard*> cards;  ///< by target, as built last
  /// What the box was made from, ticks aside: a fill from the same keeps
  /// the box as it stands.
  std::string madeFrom;
  QWidget* checksHolder = nullptr;  ///< where the box holds the checks view
  bool checkedOpen = false;         ///< "What was checked" is open (on every page that shows it)
  /// The box's own "What was checked", made once and kept across fills:
  /// moving the checks view into a new holder re-styles its whole tree.
  QWidget* boxAccordion = nullptr;

 private:
  /// Everything the box is made from but the ticks.
  [[nodiscard]] std::string targetsInput() const;
  /// The box for the state as it stands with these ticks, the checks view
  /// moved into it when `takeChecks`; a box made from the same is kept.
  /// True when it made or changed a widget.
  bool makeTargets(const std::vector<std::string>& ticks, bool takeChecks);
  /// The box's accordion brought up to date: its downloads line and its
  /// open state (`changed` set when either changed).
  QWidget* keptAccordion(bool* changed = nullptr);
  /// "What was checked" without the checks view, and the checks view
  /// moved into an accordion's holder unless it is there.
  QWidget* accordionShell();
  /// True when the checks view moved.
  bool holdChecks(QWidget* acc);
  /// The downloads checked line for the accordion's body, or none.
  [[nodiscard]] QWidget* checkedLine() const;
  std::string checkedLineFrom;  ///< what the kept accordion's downloads line says

  core& w;
  checksPageView& checks;
  helpView& help;  ///< the stopped notice's "Get help"
};

}  // namespace screens
