// The buttons.
#include "kit/buttons.h"

#include "kit/palette.h"

#include <memory>
#include <utility>

namespace kit {

QPushButton* button(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  return button(new QPushButton, text, icon, std::move(action));
}

QPushButton* button(QPushButton* b, const QString& text, const strokeIcon& icon, std::function<void()> action) {
  b->setText(text);
  if (!icon.isNull()) {
    b->setIcon(icon.icon(20));
    b->setIconSize(QSize(18, 18));
  }
  if (action) QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

namespace {
// An icon on a primary fill is drawn in the primary's ink.
strokeIcon onPrimary(strokeIcon icon) {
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
