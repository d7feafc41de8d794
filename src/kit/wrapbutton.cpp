// Buttons whose label wraps.
#include "kit/wrapbutton.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

#include "kit/buttons.h"
#include "kit/wraptext.h"

namespace kit {

namespace {

// The text as a button shows it: "&&" is one "&"; a lone "&" marks a
// shortcut and is not shown.
QString shown(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

QString escaped(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QSize textSize(const QAbstractButton& b, const QString& text) {
  return b.fontMetrics().size(Qt::TextShowMnemonic, text);
}

}  // namespace

QString labelForWidth(const QAbstractButton& b, QSize natural, int w) {
  const QString text = b.text();
  const QSize one = textSize(b, text);
  // Whatever the button needs beside its text (its padding, an icon, a check mark).
  const int room = w - (natural.width() - one.width());
  if (text.isEmpty() || room >= one.width()) return text;
  return escaped(breakAtBlanks(shown(text), b.font(), room).join(QLatin1Char('\n')));
}

int labelHeightForWidth(const QAbstractButton& b, QSize natural, int w) {
  const int more = textSize(b, labelForWidth(b, natural, w)).height() - textSize(b, b.text()).height();
  return natural.height() + std::max(0, more);
}

QSize labelMinimumSize(const QAbstractButton& b, QSize natural) {
  const int one = textSize(b, b.text()).width();
  const int few = b.fontMetrics().averageCharWidth() * 10;
  return {natural.width() - one + std::min(one, few), natural.height()};
}

QPushButton* wrapButton(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  return button(new wrapping<QPushButton>, text, icon, std::move(action));
}

}  // namespace kit
