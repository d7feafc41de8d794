// The window's event forwarding.
#include "screens/mainwindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include <utility>

namespace screens {

mainWindow::mainWindow(QWidget* parent) : QMainWindow(parent) { setAcceptDrops(true); }

void mainWindow::closeNow() {
  allowClose_ = true;
  // Agreed to from inside the close request: the event itself is accepted.
  if (!inRequest_) close();
}

void mainWindow::closeEvent(QCloseEvent* e) {
  if (!allowClose_ && closeRequested) {
    inRequest_ = true;
    closeRequested();
    inRequest_ = false;
  }
  if (allowClose_ || !closeRequested) {
    e->accept();
    // A dialog that opened meanwhile (a notice from a background task, say)
    // would keep the program running with no window behind it.
    for (QDialog* d : findChildren<QDialog*>())
      if (d->isVisible()) d->close();
  } else {
    e->ignore();
  }
}

void mainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void mainWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void mainWindow::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths;
  for (const QUrl& u : e->mimeData()->urls())
    // Shown and tested as the system writes paths (backslashes on Windows).
    if (u.isLocalFile()) paths.push_back(QDir::toNativeSeparators(u.toLocalFile()).toStdString());
  if (paths.empty()) return;
  e->acceptProposedAction();
  if (dropped) dropped(paths);
}

void mainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (resized) resized(e->size());
}

void mainWindow::paintEvent(QPaintEvent* e) {
  QMainWindow::paintEvent(e);
  painted_ = true;
  // Posted, so the whole window is drawn and on screen before it runs.
  if (std::function<void()> f = std::exchange(painted, nullptr))
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

}  // namespace screens
