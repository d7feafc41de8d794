// The Your game page: the drop zone, the choose buttons and the path entry,
// the local test of the player's game, the plan of its first platform and
// the card that says what was found; also the small widgets other pages
// share with it (the state line).
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/wraptext.h"
#include "runner/answers.h"

class QPushButton;
class QVBoxLayout;

namespace kit {
class thinBar;
}

namespace screens {


/// `pathEntry`: a one-line entry that runs `onBlur` once it has handled
/// the loss of keyboard focus.
class pathEntry : public QLineEdit {
  Q_OBJECT
 public:
  explicit pathEntry(QWidget* parent = nullptr) : QLineEdit(parent) {}
  std::function<void()> onBlur;

 protected:
  void focusOutEvent(QFocusEvent* e) override;
};
pathEntry* newPathEntry(std::function<void()> blur);

/// `dropZone`: a panel that invites a drop, with the choose buttons under
/// its texts. The window hands it what was dropped while the page shows.
///
///   auto* z = screens::newDropZone(title, hint, {imageButton, folderButton},
///                                  [&](const std::string& p) { setDumpPath(p); });
class dropZone : public QWidget {
  Q_OBJECT
 public:
  dropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& buttons,
           std::function<void(const std::string&)> onDrop, QWidget* parent = nullptr);

  /// Hands the first local path of a drop to `onDrop`; the rest are ignored.
  void dropped(const std::vector<std::string>& paths);

  kit::panel* box = nullptr;
  QWidget* buttons = nullptr;  ///< the row of choose buttons (hidden when empty)
  std::function<void(const std::string&)> onDrop;
};
dropZone* newDropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& buttons,
                      std::function<void(const std::string&)> onDrop);

/// The Your game page's own widgets and what it remembers of the last
/// test. GUI thread only.
struct gameView {
  pathEntry* dumpEntry = nullptr;
  dropZone* dumpZone = nullptr;
  QWidget* dumpCard = nullptr;        ///< a vertical box holding the card, or nothing
  kit::thinBar* dumpBar = nullptr;    ///< getting ready's progress, placed in the waiting card
  std::string dumpPath;               ///< the trimmed path last tested; "" when none was
  std::optional<base::Error> dumpErr; ///< the refusal of the last test
  std::optional<runner::Plan> dumpPlan;
  bool dumpAsked = false;             ///< the plan request for the tested path has answered
  uint64_t dumpRun = 0;               ///< moves with every test and every change away from it
  uint64_t dumpTicket = 0;            ///< the seed gate's ticket of the newest plan request
  std::string xbeAsked;               ///< the game path whose risk question got "Build anyway"
};

}  // namespace screens
