// The help page's home: help mode's state, the report as last built, and the
// cards that open an issue page with it.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kit/tapcard.h"

class QScrollArea;

namespace kit {
class panel;
}  // namespace kit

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

/// Help mode's own state and the help page it shows (GUI thread only). Help
/// is a mode of the window, not a page of the route: `Wizard::helpOpen`
/// says whether it is on, and the page lies in `Wizard::helpView` over the
/// page area while the page underneath keeps working.
struct helpView {
  std::optional<base::Error> helpErr;  ///< the error help was opened for
  QScrollArea* helpBody = nullptr;     ///< the help page now shown
  /// The report body as last built, and the action that shows a short
  /// message on the latest page: a save dialog opened earlier writes and
  /// answers with these.
  std::string helpText;
  std::function<void(const std::string&)> helpSay;
  /// What runs, in order, once help closes (an error dialog coming back).
  std::vector<std::function<void()>> helpBacks;
  /// The folder "Open the log folder" opens on the page now shown.
  std::filesystem::path logDir;

  /// The getting-ready log's last lines, for a report on getting ready that
  /// failed; none until the page that shows that log sets it.
  std::function<std::vector<std::string>()> readyTail;
};

}  // namespace screens
