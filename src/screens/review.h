// The Review page: every choice with its change, where the saves go, what
// the plans say the build will make and whether the disk has room, the
// build jobs and "Rebuild everything", and the technical text.
#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

#include "ready/plans.h"
#include "ready/review.h"
#include "runner/answers.h"
#include "screens/core.h"
#include "screens/tickets.h"

class QComboBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kit {
class pathLabel;
class quietText;
class tipLayer;
}  // namespace kit

namespace screens {

class welcomeView;

/// Page 5, "Review", the last choice page of both routes: the review list
/// with a "Change" on each row, the output folder's clash, the saves lines,
/// the plans' lines, "Advanced" (the build jobs, "Rebuild everything") and
/// the technical details. Every fill asks the plans again, in the
/// background; only the newest fill's answer is shown. The plans it shows
/// are kept in the core (`plan`, `plans`): the Build button, the Building
/// and Done pages and the help report read them. GUI thread only.
///
/// The page is filled at every visit, yet a visit that shows the same
/// choices again changes nothing on it: each part remembers what it shows
/// and is made again only when that differs, a row's value changed in place.
///
///   reviewView review{core, welcome};
///   pages[pReview] = &review.summaryPage(tips);
class reviewView : public page {
 public:
  reviewView(core& w, welcomeView& welcome) : w(w), welcome(welcome) {}
  reviewView(const reviewView&) = delete;
  reviewView& operator=(const reviewView&) = delete;

  /// Builds the page once: its scroll, whose scrolling hides the tip
  /// bubble of `tips`.
  page& summaryPage(kit::tipLayer* tips);
  void showState() override { showSummary(); }
  void enter() override { fillSummary(); }
  [[nodiscard]] bool ready() const override;
  [[nodiscard]] std::string nextLabel() const override { return "Build"; }
  /// Fills the page from the state (each part made again only when what it
  /// shows differs), sets the technical text and asks the plans.
  void fillSummary();
  /// The page's parts for the state as it stands, made again only where
  /// what they show differs; asks nothing. True when a part was made anew.
  bool fillParts();
  /// The page's parts, and what entering shows before the plan's answer;
  /// asks nothing and leaves the state as it is.
  bool showSummary();
  /// The plan box while the plan is being asked.
  static std::vector<ready::planLine> askingLines();
  /// Asks the plans of every platform built, in the background; until the
  /// answer the page says it is checking and the core has no plan.
  void askPlan();
  /// Keeps the plans (at least one entry) and shows their lines and the
  /// technical text.
  void showPlans(ready::planList list);
  /// The plan's lines for these answers, as the page shows them.
  [[nodiscard]] std::vector<ready::planLine> linesFor(const ready::planList& plans) const;
  void showPlan(std::optional<runner::Plan> p);
  /// Start over: the plans forgotten, an answer still under way dropped.
  void reset() override;

  QWidget* summaryBox = nullptr;          ///< everything above the technical details
  QWidget* summaryPlan = nullptr;         ///< the plan lines
  kit::pathLabel* summaryTech = nullptr;  ///< the technical text (monospace, selectable)
  QWidget* summaryAcc = nullptr;          ///< "Technical details", closed
  std::string techBase;  ///< the technical text before the plans, as the last fill built it

  /// The page's kinds of request. `planRun`: the plan requests, one per
  /// fill; a newer fill's request makes an older answer late, so only the
  /// newest fill's answer reaches the page, whichever task ends first.
  enum ask : int { planRun };
  QObject life;                 ///< the owner of the page's tickets
  screens::tickets asks{life};  ///< the plan requests' tickets; start over retires them

 private:

  /// The plan box's lines; plain lines keep the labels the box has.
  void setPlanLines(const std::vector<ready::planLine>& lines);
  /// The technical text: `techBase` and the plans shown.
  void showTech();
  /// "Build jobs" and its drop-down, offering `choices`.
  QWidget* jobsSelect(const std::vector<std::string>& choices, int shown);
  /// The "Advanced" accordion: the jobs and "Rebuild everything".
  QWidget* advancedPart(const std::vector<std::string>& choices, int fitJobs);

  core& w;
  welcomeView& welcome;  ///< the output folder's chooser

  // ---- what the page shows now ----
  QWidget* summaryBody = nullptr;            ///< summaryBox's content, made by the first fill
  QWidget* rowsCard = nullptr;               ///< the review list
  std::vector<ready::defRow> rowsShown;      ///< its rows
  std::vector<bool> rowChanges;              ///< which of them have a "Change" button
  std::vector<kit::pathLabel*> rowValues;    ///< their value labels, in order
  kit::quietText* clashWarn = nullptr;       ///< the output-folder warning, while there is one
  QWidget* saves = nullptr;                  ///< the saves lines
  std::vector<std::string> savesShown;
  QWidget* advanced = nullptr;               ///< the "Advanced" section
  QToolButton* advancedHead = nullptr;
  QWidget* advancedDetail = nullptr;
  QComboBox* jobs = nullptr;
  std::vector<std::string> jobsShown;        ///< the jobs choices offered
  bool cleanShown = false;                   ///< "Rebuild everything" as ticked when made
  std::vector<ready::planLine> planShown;    ///< the plan lines
};

}  // namespace screens
