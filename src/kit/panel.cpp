// The panel and the pieces built from it.
#include "kit/panel.h"

#include "kit/palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kit {

int themeGap() { return int(currentTheme().size(QStringLiteral("padding"))); }

// ---- panel ----

panel::panel(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setSpacing(0);
  l->setContentsMargins(int(padX), int(padY), int(padX), int(padY));
  setContent(content);
}

void panel::setContent(QWidget* w) {
  if (content_ == w) return;
  if (content_) {
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = w;
  if (w) layout()->addWidget(w);
  updateGeometry();
}

void panel::setColors(const QString& f, const QString& r, float w) {
  fill = f;
  ring = r;
  ringWidth = w;
  update();
}

void panel::setTint(const QString& t) {
  if (t == tint) return;
  tint = t;
  update();
}

void panel::setPad(float x, float y) {
  padX = x;
  padY = y;
  layout()->setContentsMargins(int(x), int(y), int(x), int(y));
  updateGeometry();
}

void panel::refresh() {
  if (auto* l = layout()) {
    const QMargins m{int(padX), int(padY), int(padX), int(padY)};
    if (l->contentsMargins() != m) l->setContentsMargins(m);
  }
  update();
}

float panel::cornerRadius() const { return radius < 0 ? height() / 2.0f : radius; }

QColor panel::drawnFill() const {
  QColor f(0, 0, 0, 0);
  if (!fill.isEmpty()) f = themeColor(this, fill);
  if (!tint.isEmpty()) f = blend(f, themeColor(this, tint));
  return f;
}

QSize panel::sizeHint() const { return QWidget::sizeHint(); }
QSize panel::minimumSizeHint() const { return QWidget::minimumSizeHint(); }
bool panel::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int panel::heightForWidth(int w) const { return layout() ? layout()->totalHeightForWidth(w) : -1; }

void panel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  update();  // a pill's radius follows its height
}

void panel::paintEvent(QPaintEvent*) {
  const QColor f = drawnFill();
  const bool ringed = !ring.isEmpty() && ringWidth > 0;
  if (f.alpha() == 0 && !ringed) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal half = ringed ? ringWidth / 2.0 : 0.0;
  QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
  qreal rad = qMax<qreal>(0, qMin<qreal>(cornerRadius(), qMin(r.width(), r.height()) / 2.0 + half) - half);
  if (radius < 0) rad = r.height() / 2.0;
  p.setPen(ringed ? QPen(themeColor(this, ring), ringWidth) : Qt::NoPen);
  p.setBrush(f);
  p.drawRoundedRect(r, rad, rad);
}

panel* newPanel(QWidget* content, const QString& fill, const QString& ring) {
  auto* p = new panel(content);
  p->fill = fill;
  p->ring = ring;
  return p;
}

panel* card(const std::vector<QWidget*>& widgets) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(themeGap());
  for (QWidget* w : widgets) l->addWidget(w);
  return newPanel(box, QStringLiteral("wizCard"), QStringLiteral("wizRing"));
}

panel* card(std::initializer_list<QWidget*> widgets) { return card(std::vector<QWidget*>(widgets)); }

// ---- pills ----

pillColors pillLook(int look) {
  switch (look) {
  case pillRunning: return {"wizRunTint", "foreground"};
  case pillOK: return {"wizOKFill", "wizOKInk"};
  case pillWarn: return {"wizWarnFill", "wizWarnInk"};
  case pillBad: return {"wizBadFill", "wizBadInk"};
  case pillPrimary: return {"primary", "foregroundOnPrimary"};
  case pillPlain: return {"button", "foreground"};
  default: return {"button", "placeholder"};
  }
}

strokeIcon pillIcon(int look) {
  switch (look) {
  case pillOK: return stockIcon(QStringLiteral("confirm"), QStringLiteral("wizOKInk"));
  case pillWarn: return stockIcon(QStringLiteral("warning"), QStringLiteral("wizWarnInk"));
  case pillBad: return stockIcon(QStringLiteral("error"), QStringLiteral("wizBadInk"));
  default: return {};
  }
}

panel* badge(int look, const QString& text) {
  pillColors c = pillLook(look);
  auto* q = new quietText(c.ink, QStringLiteral("wizSmall"), true);
  q->SetText(text);
  q->setAlignment(Qt::AlignCenter);
  auto* p = newPanel(q, c.fill, QString());
  p->radius = -1;
  p->setPad(8, 0);
  p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A badge is a label of its own height; keep the text's line box tight.
  q->setContentsMargins(0, 2, 0, 2);
  return p;
}

chip::chip(QWidget* parent) : panel(nullptr, parent) {
  text = new quietText(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), true);
  icon = new iconView({}, 14);
  spin = new spinner(14, QStringLiteral("foreground"));
  auto* iconCell = new QWidget;
  auto* ig = new QGridLayout(iconCell);
  ig->setContentsMargins(0, 0, 0, 0);
  ig->addWidget(icon, 0, 0, Qt::AlignCenter);
  iconCell->setFixedSize(14, 14);
  spinBox = new QWidget;
  auto* sg = new QGridLayout(spinBox);
  sg->setContentsMargins(0, 0, 0, 0);
  sg->addWidget(spin, 0, 0, Qt::AlignCenter);
  spinBox->setFixedSize(14, 14);
  auto* stack = new QWidget;
  auto* st = new QGridLayout(stack);
  st->setContentsMargins(0, 0, 0, 0);
  st->addWidget(iconCell, 0, 0, Qt::AlignCenter);
  st->addWidget(spinBox, 0, 0, Qt::AlignCenter);
  setContent(hrow({{stack, 0}, {text, 0}}, 6));
  radius = -1;
  setPad(10, 2);
  text->setContentsMargins(0, 2, 0, 2);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(pillNeutral, QString());
}

void chip::set(int look, const QString& t) {
  kind = look;
  pillColors c = pillLook(look);
  text->SetText(t);
  text->SetColor(c.ink);
  setColors(c.fill, QString(), 0);
  if (look == pillRunning) {
    icon->setIcon({});
    spinBox->show();
    spin->Start();
  } else {
    if (spin->Running()) spin->Stop();
    if (!spinBox->isHidden()) spinBox->hide();
    icon->setIcon(pillIcon(look));
  }
  setVisible(!t.isEmpty());
  updateGeometry();
}

chip* newChip() { return new chip; }

// ---- other pieces ----

namespace {

// A picture drawn to fill the widget (the application's icon on its tile).
class pictureView : public QWidget {
public:
  pictureView(QIcon icon, int side) : icon_(std::move(icon)), side_(side) {}
  QSize sizeHint() const override { return {side_, side_}; }
  QSize minimumSizeHint() const override { return {side_, side_}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    icon_.paint(&p, rect());
  }

private:
  QIcon icon_;
  int side_;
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

// ---- layouts ----

itemListLayout::itemListLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
itemListLayout::~itemListLayout() { qDeleteAll(items_); }
void itemListLayout::addItem(QLayoutItem* item) { items_.append(item); }
QLayoutItem* itemListLayout::itemAt(int i) const { return items_.value(i); }
QLayoutItem* itemListLayout::takeAt(int i) { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
int itemListLayout::count() const { return int(items_.size()); }

fixedHeight::fixedHeight(float h, QWidget* parent) : itemListLayout(parent), h(h) {}
QSize fixedHeight::sizeHint() const { return minimumSize(); }
QSize fixedHeight::minimumSize() const { return {0, int(h)}; }
void fixedHeight::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) it->setGeometry(QRect(r.topLeft(), QSize(r.width(), int(h))));
}

fixedWidth::fixedWidth(float w, QWidget* parent) : itemListLayout(parent), w(w) {}
QSize fixedWidth::sizeHint() const { return minimumSize(); }
QSize fixedWidth::minimumSize() const {
  int mh = 0;
  for (auto* it : items_) mh = qMax(mh, it->minimumSize().height());
  return {int(w), mh};
}
void fixedWidth::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) {
    int mh = it->minimumSize().height();
    it->setGeometry(QRect(r.x(), r.y() + (r.height() - mh) / 2, int(w), mh));
  }
}

minWidth::minWidth(float w, QWidget* parent) : itemListLayout(parent), w(w) {}
QSize minWidth::sizeHint() const {
  QSize s = minimumSize();
  for (auto* it : items_) s = s.expandedTo(it->sizeHint());
  return s;
}
QSize minWidth::minimumSize() const {
  int mw = int(w), mh = 0;
  for (auto* it : items_) {
    mw = qMax(mw, it->minimumSize().width());
    mh = qMax(mh, it->minimumSize().height());
  }
  return {mw, mh};
}
void minWidth::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) it->setGeometry(r);
}

QWidget* inFixedHeight(QWidget* child, float h) {
  auto* w = new QWidget;
  auto* l = new fixedHeight(h, w);
  l->addWidget(child);
  w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return w;
}

QWidget* inFixedWidth(QWidget* child, float fw) {
  auto* w = new QWidget;
  auto* l = new fixedWidth(fw, w);
  l->addWidget(child);
  w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return w;
}

QWidget* inMinWidth(QWidget* child, float mw) {
  auto* w = new QWidget;
  auto* l = new minWidth(mw, w);
  l->addWidget(child);
  return w;
}

namespace {
QWidget* box(QBoxLayout::Direction d, std::initializer_list<QWidget*> widgets, int gap) {
  auto* w = new QWidget;
  auto* l = new QBoxLayout(d, w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(gap < 0 ? themeGap() : gap);
  for (QWidget* c : widgets) l->addWidget(c);
  return w;
}
} // namespace

QWidget* vbox(std::initializer_list<QWidget*> widgets, int gap) { return box(QBoxLayout::TopToBottom, widgets, gap); }
QWidget* hbox(std::initializer_list<QWidget*> widgets, int gap) { return box(QBoxLayout::LeftToRight, widgets, gap); }

QWidget* leftRow(std::initializer_list<QWidget*> widgets, int gap) {
  QWidget* w = hbox(widgets, gap);
  static_cast<QBoxLayout*>(w->layout())->addStretch(1);
  return w;
}

QWidget* hrow(std::initializer_list<std::pair<QWidget*, int>> items, int gap, Qt::Alignment align) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(gap < 0 ? themeGap() : gap);
  for (auto [x, stretch] : items) l->addWidget(x, stretch, align);
  return w;
}

} // namespace kit
