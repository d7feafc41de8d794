// The help page's home: help mode's state, the report as last built, and the
// cards that open an issue page with it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kit/tapcard.h"
#include "screens/core.h"

class QScrollArea;

namespace kit {
class panel;
}  // namespace kit

namespace report {
struct helpState;
}  // namespace report

namespace screens {

/// One place to post the help report: a card with the place's name, where
/// it lives, and the open-in-new mark. A tap, Space, Return or keypad Enter
/// runs `tapped`; the suggested card has the primary ring.
///   auto* c = new linkCard("Compiling or playing the game", "velocitune, on GitHub", true, [&] { ... });
class linkCard : public kit::tapCard {
  Q_OBJECT
 public:
  linkCard(const QString& title, const QString& sub, bool suggested, std::function<void()> tapped,
           QWidget* parent = nullptr);

  const QString title, sub;
  const bool suggested;
  std::function<void()> tapped;

  /// Runs `tapped` when there is one.
  void Tapped() override;

 private:
  void refresh() override;
};

/// Help mode: the help page with the report, and what help mode holds while
/// it is on (GUI thread only). Help is a mode of the window, not a page of
/// the route: the core's `helpOpen` says whether it is on, and the frame
/// shows `helpBody` over the page area (`helpChrome`) while the page
/// underneath keeps working. The frame's part of switching in and out is
/// the controller's (`helpChrome`, `pageChrome`).
///
///   helpView help{core};
///   help.showHelpFor(err, [] { /* once help closes */ });
class helpView {
 public:
  explicit helpView(core& w) : w(w) {}
  helpView(const helpView&) = delete;
  helpView& operator=(const helpView&) = delete;

  /// Opens help with no error: the header's "Get help" and the help card.
  void showHelp();
  /// Opens help for an error (or none); `back` (or none) runs once help
  /// closes. Opening while open builds the page anew and adds `back`.
  void showHelpFor(const std::optional<base::Error>& err, std::function<void()> back);
  /// Leaves help mode: the page in front as it was, then the waiting actions
  /// in the order they were given. Nothing when help is not open.
  void closeHelp();
  /// Builds the help page for the error (or none) into `helpBody`; the
  /// frame shows it on its next `helpChrome`. The page before it goes.
  QWidget* helpPage(const std::optional<base::Error>& err);
  /// What the help report is made from, copied from the window now.
  [[nodiscard]] report::helpState helpFacts(const std::optional<base::Error>& err) const;
  /// Asks where to save the report and writes it; `say` tells how it went.
  void saveReport(const std::string& text, std::function<void(const std::string&)> say);
  /// The default `pickSave`: the system's save dialog (the toolkit's own with
  /// --no-dialog); `done` gets the chosen path, or "" when cancelled.
  void pickFile(const std::string& title, const std::string& name, std::function<void(const std::string&)> done);
  /// The toolkit's own save dialog, starting in the home folder.
  void toolkitSave(const std::string& name, std::function<void(const std::string&)> done);
  /// The Done page's card that offers a help report under a failure.
  QWidget* helpCard();

  std::optional<base::Error> helpErr;  ///< the error help was opened for
  QScrollArea* helpBody = nullptr;     ///< the help page now shown
  /// The report body as last built, and the action that shows a short
  /// message on the latest page: a save dialog opened earlier writes and
  /// answers with these.
  std::string helpText;
  std::function<void(const std::string&)> helpSay;
  /// What runs, in order, once help closes (an error dialog coming back).
  std::vector<std::function<void()>> helpBacks;
  /// The control that had the keyboard focus when help opened: it has it
  /// again once help closes.
  QPointer<QWidget> opener;
  /// The folder "Open the log folder" opens on the page now shown.
  std::filesystem::path logDir;

  /// The getting-ready log's last lines, for a report on getting ready that
  /// failed; none until the page that shows that log sets it.
  std::function<std::vector<std::string>()> readyTail;

 private:
  core& w;
};

}  // namespace screens
