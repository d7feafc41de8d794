// The Welcome page's own widgets: the fresh-or-update cards, the folded
// folder rows with their clash warning, and the newer-wizard switch.
#pragma once

#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

namespace kit {
class choiceCard;
class pathLabel;
class quietText;
}  // namespace kit

namespace screens {

/// Page 0's widgets, made once by `welcomePage` (none until then). The
/// folders, the settings and the path they show are shared and stay on
/// `Wizard`; this holds only what the page itself draws.
struct welcomeView {
  QScrollArea* scroll = nullptr;       ///< the page's content
  kit::pathLabel* rootLabel = nullptr;  ///< the build folder
  kit::pathLabel* outLabel = nullptr;   ///< the output folder
  kit::quietText* outNote = nullptr;    ///< the output folder's clash warning
  QToolButton* folders = nullptr;      ///< the "Folders and updates" fold's header
  QWidget* foldersBody = nullptr;      ///< what the fold shows when open
  QLabel* foundLabel = nullptr;        ///< what the build folder already holds
  QCheckBox* updateBox = nullptr;      ///< "Check for a newer wizard"
  std::map<std::string, kit::choiceCard*> pathTiles;
  kit::quietText* pathHelp = nullptr;  ///< the help line under the cards

  /// Opens or closes "Folders and updates".
  void setFoldersOpen(bool open);
  [[nodiscard]] bool foldersOpen() const;
  /// Scrolls the page, once its layout has settled, so that the clash
  /// warning and the check box under it show whole.
  void revealClash();
};

}  // namespace screens
