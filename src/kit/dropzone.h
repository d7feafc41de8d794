// A panel that invites a drop of files or folders, with the buttons that
// choose them instead under its texts.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace kit {

class panel;

/// `dropZone`: a panel that invites a drop, with the choose buttons under
/// its texts. The window hands it what was dropped while its page shows.
///
///   auto* z = kit::newDropZone(title, hint, {imageButton, folderButton},
///                              [&](const std::string& p) { setDumpPath(p); });
class dropZone : public QWidget {
  Q_OBJECT
 public:
  dropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& buttons,
           std::function<void(const std::string&)> onDrop, QWidget* parent = nullptr);

  /// Hands the first local path of a drop to `onDrop`; the rest are ignored.
  void dropped(const std::vector<std::string>& paths);

  panel* box = nullptr;
  QWidget* buttons = nullptr;  ///< the row of choose buttons (hidden when empty)
  std::function<void(const std::string&)> onDrop;
};

dropZone* newDropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& buttons,
                      std::function<void(const std::string&)> onDrop);

}  // namespace kit
