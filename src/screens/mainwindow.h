// The one window: a thin QMainWindow that hands its events to the controller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>

namespace screens {

/// Forwards close requests, file drops and size changes to whoever set the
/// callbacks (the `Wizard`). A close request is refused until `closeNow`,
/// so the controller decides when the window really closes.
class mainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit mainWindow(QWidget* parent = nullptr);

  std::function<void()> closeRequested;
  std::function<void(const std::vector<std::string>&)> dropped;
  std::function<void(QSize)> resized;
  /// Called once, as soon as the first paint of the window is done.
  std::function<void()> painted;

  /// Whether the window has been painted at least once.
  [[nodiscard]] bool hasPainted() const { return painted_; }

  /// Closes the window for real (the controller has agreed).
  void closeNow();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool allowClose_ = false;
  bool inRequest_ = false;
  bool painted_ = false;
};

}  // namespace screens
