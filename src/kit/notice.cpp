// The notice box.
#include "kit/notice.h"

#include "kit/icons.h"
#include "kit/palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kit {

// Builds a box from an icon column and a wrapping label, and paints a rounded background beneath
// them. refresh() alone fills the label, once at construction and again at each theme change. The
// fill and outline colours are looked up at every paint, so the update() there is enough to renew
// them.
notice::notice(const QString& lead, const QString& body, const QString& tail, QWidget* parent)
    : QWidget(parent), lead_(lead), body_(body), tail_(tail) {
  const int pad = int(themeSize(this, QStringLiteral("padding")));
  auto* icon = new iconView(stockIcon(QStringLiteral("warning"), QStringLiteral("warning")), 20);
  auto* left = new QWidget;
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(pad);
  ll->addWidget(icon);
  // Takes the spare height, so the icon stays at the top beside a long text.
  ll->addStretch(1);
  text_ = new QLabel;
  text_->setTextFormat(Qt::RichText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::NoTextInteraction);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(pad * 2, pad * 2, pad * 2, pad * 2);
  l->setSpacing(pad * 2);
  l->addWidget(left);
  l->addWidget(text_, 1);
  // With `this` as context the connection ends with the box; the notifier itself is never deleted.
  connect(themeNotifier::instance(), &themeNotifier::changed, this, [this] { refresh(); });
  refresh();
}

notice* noticeBox(const QString& lead, const QString& body, const QString& tail) {
  return new notice(lead, body, tail);
}

int notice::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

QColor notice::rimColor() const { return themeColor(this, QStringLiteral("warning")); }

QColor notice::fillColor() const {
  QColor c = rimColor();
  c.setAlpha(42);
  return c;
}

void notice::refresh() {
  // Rich text carries colour values, so it is rebuilt when the theme changes.
  const QString warn = hexColor(themeColor(this, QStringLiteral("warning")));
  const QString fg = hexColor(themeColor(this, QStringLiteral("foreground")));
  auto run = [](const QString& t, const QString& c, bool b) {
    // One arg() call fills all three places in a single pass, so a "%1" inside the caller's text
    // stays as typed.
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(c, b ? QStringLiteral("font-weight:bold;") : QString(), t.toHtmlEscaped());
  };
  text_->setText(run(lead_ + ' ', warn, true) + run(body_ + ' ', fg, false) + run(tail_, warn, true));
  update();
}

void notice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(rimColor(), 1));
  p.setBrush(fillColor());
  const qreal r = themeSize(this, QStringLiteral("inputRadius"));
  // A 1-wide pen straddles its path: inset by 0.5, the outline of a 100-wide box covers 0 to 100
  // and none is clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

QWidget* spaced(QWidget* w) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  // Read from the current theme, as the new box has no parent through which to find a themeScope.
  // A padding of 6 gives 12 above and below, fixed from then on.
  const int p = int(currentTheme().size(QStringLiteral("padding"))) * 2;
  l->setContentsMargins(0, p, 0, p);
  l->addWidget(w);
  return box;
}

} // namespace kit
