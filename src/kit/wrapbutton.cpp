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

namespace {

// The cache made good for the button's text, font and one-line size.
void refresh(labelCache& c, const QAbstractButton& b, QSize natural) {
  const QString text = b.text();
  if (c.one.isValid() && c.natural == natural && (text.isSharedWith(c.text) || text == c.text) && c.font == b.font())
    return;
  c.text = text;
  c.font = b.font();
  c.natural = natural;
  c.one = textSize(b, text);
  c.byWidth.clear();
}

const std::pair<QString, int>& atWidth(const QAbstractButton& b, QSize natural, int w, labelCache& c) {
  refresh(c, b, natural);
  if (auto it = c.byWidth.constFind(w); it != c.byWidth.constEnd()) return *it;
  // A window dragged wider asks a new width at every step: only the recent
  // ones are kept.
  if (c.byWidth.size() >= 16) c.byWidth.clear();
  // Whatever the button needs beside its text (its padding, an icon, a check mark).
  const int room = w - (natural.width() - c.one.width());
  QString label = c.text;
  int more = 0;
  if (!c.text.isEmpty() && room < c.one.width()) {
    label = escaped(breakAtBlanks(shown(c.text), c.font, room).join(QLatin1Char('\n')));
    more = textSize(b, label).height() - c.one.height();
  }
  return *c.byWidth.insert(w, {label, natural.height() + std::max(0, more)});
}

}  // namespace

QString labelForWidth(const QAbstractButton& b, QSize natural, int w, labelCache& c) {
  return atWidth(b, natural, w, c).first;
}

int labelHeightForWidth(const QAbstractButton& b, QSize natural, int w, labelCache& c) {
  return atWidth(b, natural, w, c).second;
}

QSize labelMinimumSize(const QAbstractButton& b, QSize natural, labelCache& c) {
  refresh(c, b, natural);
  const int few = b.fontMetrics().averageCharWidth() * 10;
  return {natural.width() - c.one.width() + std::min(c.one.width(), few), natural.height()};
}

QPushButton* wrapButton(const QString& text, const strokeIcon& icon, std::function<void()> action) {
  return button(new wrapping<QPushButton>, text, icon, std::move(action));
}

}  // namespace kit
