// The card, the icon tile and the rule.
#include "kit/cards.h"

#include "kit/rows.h"

#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

namespace kit {

panel* card(const std::vector<QWidget*>& widgets) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(themeGap());
  for (QWidget* w : widgets) l->addWidget(w);
  return newPanel(box, QStringLiteral("wizCard"), QStringLiteral("wizRing"));
}

panel* card(std::initializer_list<QWidget*> widgets) { return card(std::vector<QWidget*>(widgets)); }

namespace {

// A picture drawn to fill the widget (the application's icon on its tile).
class pictureView : public QWidget {
public:
  pictureView(QIcon icon, int side) : icon_(std::move(icon)), side_(side) {}
  QSize sizeHint() const override { return {side_, side_}; }
  QSize minimumSizeHint() const override { return {side_, side_}; }

protected:
  void paintEvent(QPaintEvent*) override {
    // Scaled once for its size and pixel ratio: the tile is drawn again
    // whenever the header around it moves, and scaling the icon's picture
    // each time was most of such a paint.
    const qreal dpr = devicePixelRatioF();
    if (drawn_.isNull() || drawnAt_ != size() || drawn_.devicePixelRatio() != dpr) {
      drawn_ = QPixmap(size() * dpr);
      drawn_.setDevicePixelRatio(dpr);
      drawn_.fill(Qt::transparent);
      QPainter d(&drawn_);
      icon_.paint(&d, rect());
      drawnAt_ = size();
    }
    QPainter p(this);
    p.drawPixmap(0, 0, drawn_);
  }

private:
  QIcon icon_;
  int side_;
  QPixmap drawn_;
  QSize drawnAt_;
};

// The "wizTile" tile of radius 7 around `v`, the whole exactly size by size.
QWidget* tileAround(QWidget* v, int size) {
  auto* p = newPanel(v, QStringLiteral("wizTile"), QString());
  p->radius = 7;
  p->setPad(4, 4);
  auto* cell = new QWidget;
  auto* g = new QGridLayout(cell);
  g->setContentsMargins(0, 0, 0, 0);
  g->addWidget(p, 0, 0);
  cell->setFixedSize(size, size);
  return cell;
}

} // namespace

QWidget* iconTile(const strokeIcon& icon, int size) {
  auto* v = new iconView(icon, qMax(0, size - 8));
  v->setMinSide(qMax(0, size - 8));
  return tileAround(v, size);
}

QWidget* iconTile(const QIcon& picture, int size) {
  return tileAround(new pictureView(picture, qMax(0, size - 8)), size);
}

panel* rule() {
  auto* p = newPanel(new QWidget, QStringLiteral("wizRule"), QString());
  p->radius = 0;
  p->setPad(0, 0);
  p->setFixedHeight(1);
  p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return p;
}

} // namespace kit
