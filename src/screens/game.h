// The Your game page: the drop zone, the choose buttons and the path entry,
// the local test of the player's game, the plan of its first platform and
// the card that says what was found.
#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kit/dropzone.h"
#include "kit/icons.h"
#include "kit/pathentry.h"
#include "runner/answers.h"
#include "screens/core.h"
#include "screens/readywatch.h"
#include "screens/tickets.h"

class QVBoxLayout;
class QWidget;

namespace kit {
class panel;
class thinBar;
}  // namespace kit

namespace screens {


/// Page 2, "Your game": takes the player's disc image or game folder from
/// a drop, the choose dialogs or the entry, tests it here (`Dump` of the
/// state on success) and asks the plan of the first platform built, whose
/// verdict on the game's main file the card shows. The risk question's
/// answer (`xbeAsked`) and what getting ready is busy with (`readyWhat`)
/// live in the core: the Review and Device pages read them. A new
/// `readyWhat` redraws the Device page's wait when that page is in front.
/// GUI thread only.
///
///   gameView game{core};
///   checks.listen(game);
///   pages[pGame] = &game.dumpPage();
class gameView : public QObject, public page, public readyWatcher {
 public:
  explicit gameView(core& w) : w(w) {}
  gameView(const gameView&) = delete;
  gameView& operator=(const gameView&) = delete;

  /// Builds the page once; ready once the tested path's plan has answered
  /// (at once when getting ready stopped).
  page& dumpPage();
  /// The card, which reads only what the page and getting ready hold.
  void showState() override { fillDumpCard(); }
  [[nodiscard]] bool ready() const override { return dumpReady(); }
  /// Shows the card of the last test and its plan (also when a check run
  /// starts), changing only the lines that differ from those shown; true
  /// when it changed any.
  bool fillDumpCard();
  [[nodiscard]] bool dumpReady() const;
  /// Whether Next may leave the page: an untested text is tested first, and
  /// a risky verdict asks the risk question (its "Build anyway" moves on).
  [[nodiscard]] bool dumpNext();
  /// Puts a path into the entry and tests it at once (a drop, a dialog).
  void setDumpPath(const std::string& path);
  /// Tests the entry's text again, even when it is the path last tested.
  void checkDumpNow();
  /// The entry's text changed: the last test is forgotten unless the text
  /// is still the path tested.
  void resetDump();
  /// The entry lost focus: a text not tested yet is tested.
  void blurDump();
  /// The local test of the entry's path; sets the state's `Dump` when it passes.
  [[nodiscard]] base::Status checkDump();
  /// Asks the tested path's plan, once getting ready is done.
  void askDumpPlan();
  // Getting ready's news: the card follows its state and its bar the
  // progress; once it has ended, a tested path with no plan yet asks it.
  void readyStarted() override { fillDumpCard(); }
  void readyBusy() override;
  void readyProgress(double v) override;
  void readyEnded() override;
  /// The choose dialogs: a folder, or a disc image.
  void pickDump(bool folder);
  /// Start over: the entry emptied, the last test, its plan and the risk
  /// question's answer forgotten, a plan answer under way dropped.
  void reset() override;

  kit::pathEntry* dumpEntry = nullptr;
  kit::dropZone* dumpZone = nullptr;
  QWidget* dumpCard = nullptr;         ///< a vertical box holding the card, or nothing
  kit::thinBar* dumpBar = nullptr;     ///< getting ready's progress, placed in the waiting card
  std::string dumpPath;                ///< the trimmed path last tested; "" when none was
  std::optional<base::Error> dumpErr;  ///< the refusal of the last test
  std::optional<runner::Plan> dumpPlan;
  bool dumpAsked = false;  ///< the plan request for the tested path has answered
  /// The tested path's ticket: taken by every test, made late by every
  /// change of the entry away from the tested path and by start over. Every
  /// plan request of one test carries it (getting ready's end asks a second
  /// time for the same test), so an answer is dropped only once its test
  /// has gone, never because another request of the same test started.
  ticket dumpRun;

 private:
  /// One line of the card as it reads: what kind of line, its mark, its text.
  struct cardLine {
    enum kindOf { heading, stated, risk, waiting, asking } kind;
    kit::lineState mark;
    std::string text;
    bool operator==(const cardLine&) const = default;
  };
  /// The card's lines for the last test, its plan and getting ready as
  /// they stand; none when nothing was tested.
  [[nodiscard]] std::vector<cardLine> cardLines() const;
  /// Makes a line's widget; the waiting line takes in `dumpBar`.
  QWidget* lineView(const cardLine& line);
  /// Takes a line's widget away, the shared bar parked first.
  void dropLine(QWidget* line);

  /// The entry's text, trimmed.
  [[nodiscard]] std::string entryText() const;
  /// The last test forgotten, a plan answer under way dropped.
  void forgetTest();

  kit::panel* gameCard = nullptr;      ///< the card in `dumpCard`, while there is one
  QVBoxLayout* cardBox = nullptr;      ///< its lines, in order
  std::vector<cardLine> shownLines;    ///< what they read
  core& w;
  tickets dumpRuns{*this};  ///< hands out `dumpRun`
};

}  // namespace screens
