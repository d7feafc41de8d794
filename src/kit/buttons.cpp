// The buttons.
#include "kit/buttons.h"

#include "kit/palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <utility>

namespace kit {

namespace {

// Holds a button's painting back while a release acts, and lets it paint
// again once the action has run, before the window paints what changed.
class actionPaint : public QObject {
public:
  using QObject::QObject;
  // Runs before the button sees the release, so updates are already off when clicked fires. The
  // queued call turns them on once control is back in the event loop, and is dropped if the action
  // deletes the button.
  bool eventFilter(QObject* o, QEvent* e) override {
    const bool release = e->type() == QEvent::MouseButtonRelease ||
                         (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat());
    auto* b = static_cast<QWidget*>(o);
    // Skipped when updates are already off, so painting that other code has disabled is not
    // switched on here.
    if (release && b->updatesEnabled()) {
      b->setUpdatesEnabled(false);
      QMetaObject::invokeMethod(b, [b] { b->setUpdatesEnabled(true); }, Qt::QueuedConnection);
    }
    // The release must still reach the button, or no click would follow.
    return false;
  }
};

}  // namespace

void paintWithAction(QAbstractButton* b) {
  static QPointer<actionPaint> filter;
  // One filter without state serves all buttons. The application owns it, and the QPointer turns
  // null when it is destroyed.
  if (!filter) filter = new actionPaint(QCoreApplication::instance());
  b->installEventFilter(filter);
}

QPushButton* button(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  // The new button has no parent yet, so the caller must place it.
  return button(new QPushButton, text, icon, std::move(action));
}

QPushButton* button(QPushButton* b, const QString& text, const strokeIcon& icon, std::function<void()> action) {
  b->setText(text);
  if (!icon.isNull()) {
    b->setIcon(icon.icon(20));
    b->setIconSize(QSize(18, 18));
  }
  // Calling an empty std::function would throw, so none is connected. With b as context, the
  // connection ends with the button.
  if (action) QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
  b->setCursor(Qt::PointingHandCursor);
  paintWithAction(b);
  return b;
}

namespace {
// An icon on a primary fill is drawn in the primary's ink.
strokeIcon onPrimary(strokeIcon icon) {
  // icon is a copy, so the caller's own keeps its colour.
  if (!icon.isNull()) icon.color = QStringLiteral("foregroundOnPrimary");
  return icon;
}
} // namespace

primaryParts primaryButton(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  QPushButton* b = button(text, onPrimary(icon), std::move(action));
  b->setProperty("moveOn", true);
  setImportance(b, importance::high);
  auto* scope = new themeScope(std::make_shared<moveOnTheme>(), b);
  return {b, scope};
}

QPushButton* highButton(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  QPushButton* b = button(text, onPrimary(icon), std::move(action));
  setImportance(b, importance::high);
  return b;
}

} // namespace kit
