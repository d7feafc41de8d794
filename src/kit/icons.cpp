// Built-in icons: loading, recolouring, caching and drawing.
#include "kit/icons.h"

#include "kit/palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>

#include <cstdio>
#include <cstdlib>
#include <mutex>

// Turns built-in SVG bytes into icons in a theme colour. tablerIcon and inlineIcon fill a
// strokeIcon through readBuiltIn, which keeps each file's bytes; strokeIcon::pixmap then recolours
// and draws them, keeping the results in one table that the widgets and the QIcon engine share.
// Those look the colour up when they paint and pass it to pixmap, so a theme switch needs only a
// repaint. A missing built-in file or an unknown stock name aborts the program.
static void initKitResources() {
  // The kit is a static library: its resources are linked only when named.
  Q_INIT_RESOURCE(tabler);
  // Q_INIT_RESOURCE does not work inside a namespace, which is why this function stands outside
  // kit.
  Q_INIT_RESOURCE(kit);
}

namespace kit {

QImage pngImage(const QString& file) {
  // Left to guess the format, Qt would load every image plugin to ask it.
  QImageReader r(file, "png");
  r.setAutoDetectImageFormat(false);
  return r.read();
}

// Unlike pngImage, this makes a QPixmap, so it belongs on the GUI thread.
QIcon pngIcon(const QString& file) {
  QImage image = pngImage(file);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(std::move(image)));
}

namespace {

QByteArray readBuiltIn(const QString& path) {
  static std::once_flag once;
  // The resources must be registered before the first file is opened, or the lookup below would
  // fail and abort.
  std::call_once(once, initKitResources);
  static std::mutex mu;
  static QHash<QString, QByteArray> cache;
  // Held until the return, so the bytes are copied out before another thread can change the table.
  std::lock_guard lock(mu);
  if (auto it = cache.constFind(path); it != cache.constEnd()) return *it;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "wizard: built-in icon %s is missing\n", qPrintable(path));
    std::abort();
  }
  QByteArray b = f.readAll();
  cache.insert(path, b);
  return b;
}

} // namespace

QByteArray recolor(const QByteArray& svg, const QColor& c, const QByteArray& mark) {
  QByteArray out = svg;
  // Replaces exact, case-sensitive matches only; an SVG without the mark keeps its own colours.
  out.replace(mark, hexColor(c).toLatin1());
  return out;
}

QString strokeIcon::name() const { return color + QStringLiteral("_tabler_") + file + QStringLiteral(".svg"); }

QByteArray strokeIcon::contentFor(const QColor& c) const { return recolor(svg, c, mark); }

QByteArray strokeIcon::content() const { return contentFor(currentTheme().color(color, currentVariant())); }

namespace {

// An icon drawn once at a size, colour and pixel ratio is kept for the
// program's life, not in Qt's pixmap cache: that cache trims itself while
// the program is idle, and an icon drawn again from its SVG costs a page
// change more than the rest of the page's drawing. The program draws a few
// dozen; should colours ever come without end, the table starts over.
struct drawnKey {
  QString file;
  // Part of the key because an outline icon and an inline one may share a file name but differ in
  // mark.
  QByteArray mark;
  QRgb rgb;
  int px;
  qreal dpr;
  bool operator==(const drawnKey&) const = default;
};

// QHash needs equal keys to hash alike, so this covers the same fields that operator== compares.
size_t qHash(const drawnKey& k, size_t seed = 0) noexcept { return qHashMulti(seed, k.file, k.mark, k.rgb, k.px, k.dpr); }

QHash<drawnKey, QPixmap>& drawnIcons() {
  static QHash<drawnKey, QPixmap> kept;
  return kept;
}

constexpr qsizetype drawnIconsAtMost = 512;

// Goes up only when pixmap misses the table, not on each paint.
int gDrawn = 0;  // icons drawn from their SVGs

}  // namespace

int iconsDrawn() { return gDrawn; }

// Looks in the table first and draws only on a miss. The table has no lock, and QPixmap belongs to
// the GUI thread, so call this from there only.
QPixmap strokeIcon::pixmap(int px, const QColor& c, qreal dpr) const {
  // The colour without its alpha, as the SVG is recoloured.
  drawnKey key{file, mark, c.rgb(), px, dpr};
  QHash<drawnKey, QPixmap>& kept = drawnIcons();
  if (auto it = kept.constFind(key); it != kept.constEnd()) return *it;
  ++gDrawn;
  // Device pixels: px 20 at ratio 1.5 gives a side of 30. The floor of 1 keeps the pixmap from
  // being null.
  const int side = qMax(1, qRound(px * dpr));
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  QSvgRenderer r(contentFor(c));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  r.render(&p, QRectF(0, 0, side, side));
  p.end();
  // Set only after drawing. Set earlier, the painter would work in logical units, and a rectangle
  // of `side` units would overrun the pixmap.
  pm.setDevicePixelRatio(dpr);
  // Pixmaps already handed out stay valid, since QPixmap shares its data by reference count.
  if (kept.size() >= drawnIconsAtMost) kept.clear();
  kept.insert(std::move(key), pm);
  return pm;
}

namespace {

// Draws a strokeIcon in its theme colour looked up at every paint, so Qt's
// own buttons follow a switch between light and dark like the kit does.
class themedEngine : public QIconEngine {
public:
  explicit themedEngine(strokeIcon icon) : icon_(std::move(icon)) {}
  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const int side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    // Drawing at the target's own ratio keeps the icon sharp: the pixmap's pixels then match the
    // square it is drawn into.
    qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = icon_.pixmap(side, colorFor(mode), dpr);
    p->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), pm);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // Unlike paint, which skips an empty rectangle, this has to return something, so the side is
    // at least 1.
    const int side = std::max(1, std::min(size.width(), size.height()));
    return icon_.pixmap(side, colorFor(mode), 1.0);
  }
  // Reports the square that is really drawn: 20 by 20 for a request of 30 by 20.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QIconEngine* clone() const override { return new themedEngine(icon_); }
  QString key() const override { return QStringLiteral("wizThemed"); }

private:
  QColor colorFor(QIcon::Mode mode) const {
    const theme& t = currentTheme();
    const variant v = currentVariant();
    QColor c = t.color(icon_.color, v);
    if (mode == QIcon::Disabled) {
      // Opaque, like every drawn icon: the wash laid over the background.
      c.setAlphaF(0.4f);
      // pixmap drops alpha, so without this blend a disabled icon would come out at full strength.
      c = blend(t.color(QStringLiteral("background"), v), c);
    }
    return c;
  }
  strokeIcon icon_;
};

} // namespace

// The engine holds a copy of this strokeIcon, and QIcon owns the engine; later changes to the
// strokeIcon do not reach the icon.
QIcon strokeIcon::icon(int) const { return QIcon(new themedEngine(*this)); }

strokeIcon tablerIcon(const QString& name, const QString& color) {
  strokeIcon s;
  s.file = name;
  s.color = color;
  s.svg = readBuiltIn(QStringLiteral(":/tabler/") + name + QStringLiteral(".svg"));
  return s;
}

QString stockFile(const QString& stock) {
  static const QHash<QString, QString> map = {
      {"confirm", "check"},
      {"info", "info-circle"},
      {"warning", "alert-triangle"},
      {"error", "alert-circle"},
      {"arrowBack", "arrow-left"},
      {"arrowDropUp", "chevron-up"},
      {"arrowDropDown", "chevron-down"},
      {"contentCopy", "copy"},
      {"radioOn", "circle-dot"},
      {"radioOff", "circle"},
      {"checkOn", "square-check"},
      {"checkOff", "square"},
      {"spinner", "loader-2"},
      {"folderOpen", "folder-open"},
      {"download", "download"},
      {"upload", "upload"},
      {"viewRefresh", "refresh"},
      {"documentSave", "device-floppy"},
      {"mediaStop", "player-stop"},
      {"help", "help-circle"},
      {"history", "history"},
      {"storage", "database"},
      {"file", "file"},
      {"fileApplication", "file-code"},
      {"computer", "device-desktop"},
      {"visibilityOff", "eye-off"},
  };
  // An unlisted name gives an empty string, which stockIcon takes as a reason to abort.
  return map.value(stock);
}

strokeIcon stockIcon(const QString& stock, const QString& color) {
  QString f = stockFile(stock);
  if (f.isEmpty()) {
    std::fprintf(stderr, "wizard: no built-in icon for %s\n", qPrintable(stock));
    std::abort();
  }
  return tablerIcon(f, color);
}

strokeIcon stateIcon(lineState state) {
  switch (state) {
  case lineState::ok: return stockIcon(QStringLiteral("confirm"), QStringLiteral("success"));
  case lineState::info: return stockIcon(QStringLiteral("info"), QStringLiteral("primary"));
  case lineState::warning: return stockIcon(QStringLiteral("warning"), QStringLiteral("warning"));
  default: return stockIcon(QStringLiteral("error"), QStringLiteral("error"));
  }
}

strokeIcon externalLinkIcon() { return tablerIcon(QStringLiteral("external-link"), QStringLiteral("hyperlink")); }

strokeIcon infoIcon() { return tablerIcon(QStringLiteral("info-circle"), QStringLiteral("foreground")); }

strokeIcon inlineIcon(const QString& resource) {
  strokeIcon s;
  // Accepts the name with or without the extension: "platform-macos.svg" becomes "platform-macos",
  // and the path below adds ".svg" again.
  s.file = resource.endsWith(QLatin1String(".svg")) ? resource.chopped(4) : resource;
  s.color = QStringLiteral("foreground");
  s.svg = readBuiltIn(QStringLiteral(":/inline/") + s.file + QStringLiteral(".svg"));
  // These files carry their colour as this text rather than "currentColor"; it must match them
  // exactly for the recolouring to work.
  s.mark = "#000000";
  return s;
}

strokeIcon platformIcon(const QString& target) {
  if (target == QLatin1String("windows")) return inlineIcon(QStringLiteral("platform-windows.svg"));
  if (target == QLatin1String("macos")) return inlineIcon(QStringLiteral("platform-macos.svg"));
  if (target == QLatin1String("steamos")) return inlineIcon(QStringLiteral("platform-steamos.svg"));
  return inlineIcon(QStringLiteral("platform-computer.svg"));
}

// ---- iconView ----

iconView::iconView(strokeIcon icon, int size, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), size_(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A repaint is enough: the size hint depends on size_, not on the icon.
void iconView::setIcon(strokeIcon icon) {
  icon_ = std::move(icon);
  update();
}

void iconView::setOpacity(qreal o) {
  if (o == opacity_) return;
  opacity_ = o;
  update();
}

// Turns the fixed size into a lower bound: the view may now grow with its layout, and the icon
// grows with the view's shorter side.
void iconView::setMinSide(int px) {
  size_ = px;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  updateGeometry();
}

QSize iconView::sizeHint() const { return {size_, size_}; }
QSize iconView::minimumSizeHint() const { return {size_, size_}; }

// An invalid override colour counts as none, so setting one brings the theme colour back.
QColor iconView::drawnColor() const { return fixed_.isValid() ? fixed_ : themeColor(this, icon_.color); }

// The pixmap itself is thrown away; the gain is the table entry. Side, colour and ratio must
// therefore be worked out as paintEvent does, or the paint would miss it.
void iconView::prepare() const {
  // A view that was laid out is drawn at its side, else at the size it asks.
  const int side = testAttribute(Qt::WA_Resized) || isVisible() ? qMin(width(), height()) : size_;
  if (icon_.isNull() || side <= 0) return;
  (void)icon_.pixmap(side, drawnColor(), devicePixelRatioF());
}

// findChildren searches below root only, so an icon view passed as root is not prepared itself.
void prepareIcons(const QWidget* root) {
  if (!root) return;
  for (const iconView* v : root->findChildren<iconView*>()) v->prepare();
  // A button's icon as its label draws it: disabled or not, at its size.
  for (const QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (!b->icon().isNull())
      (void)b->icon().pixmap(b->iconSize(), b->devicePixelRatioF(), b->isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void iconView::paintEvent(QPaintEvent*) {
  if (icon_.isNull()) return;
  const int side = qMin(width(), height());
  if (side <= 0) return;
  QColor c = drawnColor();
  QPixmap pm = icon_.pixmap(side, c, devicePixelRatioF());
  QPainter p(this);
  p.setOpacity(opacity_);
  // Centres the square: in a view 40 by 24 the side is 24 and the icon starts at x 8, y 0.
  p.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), pm);
}

// ---- spinner ----

spinner::spinner(int size, const QString& color, QWidget* parent) : QWidget(parent), size_(size), color_(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

// The animation is made on the first start and owned by the widget. Starting again while it runs
// leaves the angle alone, as follow acts only on a paused or stopped animation.
void spinner::Start() {
  on_ = true;
  if (!anim_) {
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0);
    anim_->setEndValue(360.0);
    anim_->setDuration(1000);
    // Loops until stopped or paused.
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toDouble();
      update();
    });
  }
  follow();
  update();
}

// Stops rather than pauses, so the next Start begins again from angle 0.
void spinner::Stop() {
  on_ = false;
  if (anim_) anim_->stop();
  update();
}

bool spinner::animating() const { return anim_ && anim_->state() == QAbstractAnimation::Running; }

// Brings the animation in line with on_ and visibility; Start and showEvent both end here, so
// either may come first.
void spinner::follow() {
  if (!anim_) return;
  if (on_ && isVisible()) {
    // Shown again, it turns on from where it rested.
    if (anim_->state() == QAbstractAnimation::Paused)
      anim_->resume();
    else if (anim_->state() == QAbstractAnimation::Stopped)
      anim_->start();
  } else if (animating()) {
    // Pausing keeps the current angle for the resume above.
    anim_->pause();
  }
}

void spinner::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  follow();
}

void spinner::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (animating()) anim_->pause();
}

void spinner::paintEvent(QPaintEvent*) {
  // Asks whether it was started, not whether it is animating, so a resting spinner still paints at
  // its last angle.
  if (!Running()) return;
  // One icon serves every spinner. Its colour name can stay empty because the colour is passed to
  // pixmap directly.
  static const strokeIcon ic = stockIcon(QStringLiteral("spinner"), QString());
  const int side = qMin(width(), height());
  QPixmap pm = ic.pixmap(side, themeColor(this, color_), devicePixelRatioF());
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.translate(width() / 2.0, height() / 2.0);
  // The painter turns, not the pixmap, so one table entry serves all angles. The origin was moved
  // to the centre first, so the icon spins in place.
  p.rotate(angle_);
  p.drawPixmap(QPointF(-side / 2.0, -side / 2.0), pm);
}

} // namespace kit
