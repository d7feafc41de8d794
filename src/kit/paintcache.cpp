// Pictures of a widget's looks, made off the paint and painted from.
#include "kit/paintcache.h"

#include "kit/ink.h"
#include "kit/pathentry.h"
#include "kit/recent.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit {

namespace {

// Everything a widget of these kinds reads when it paints.
struct look {
  QSize size;
  qreal dpr = 0;
  quint32 flags = 0;
  QString text, placeholder, sheet;
  qint64 icon = 0, palette = 0;
  QSize iconSize;
  QFont font;
  int cursor = 0;
  QRect cursorAt;  // a line edit's cursor where it is drawn: its text may be scrolled
  QMargins margins;
  bool operator==(const look&) const = default;
};

// The widget's look now; false when it paints what a picture cannot keep
// (a blinking cursor, a selection).
bool lookOf(const QWidget* w, look& out) {
  quint32 f = 0;
  auto bit = [&f](int i, bool on) {
    if (on) f |= 1u << i;
  };
  bit(0, w->isEnabled());
  bit(1, w->underMouse());
  bit(2, w->hasFocus());
  bit(3, w->window()->testAttribute(Qt::WA_KeyboardFocusChange));
  bit(4, w->isActiveWindow());
  bit(5, w->layoutDirection() == Qt::RightToLeft);
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
    bit(6, b->isDown());
    bit(7, b->isChecked());
    if (const auto* c = qobject_cast<const QCheckBox*>(w)) f |= quint32(c->checkState()) << 12;
    if (const auto* p = qobject_cast<const QPushButton*>(w)) {
      bit(8, p->isDefault());
      bit(9, p->autoDefault());
      bit(10, p->isFlat());
      bit(11, p->menu() != nullptr);
    }
    out.text = b->text();
    out.icon = b->icon().cacheKey();
    out.iconSize = b->iconSize();
  } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
    if (e->hasFocus() || e->hasSelectedText()) return false;
    bit(6, e->isReadOnly());
    bit(7, e->hasFrame());
    f |= quint32(e->alignment()) << 12;
    out.text = e->displayText();
    out.placeholder = e->placeholderText();
    out.cursor = e->cursorPosition();
    out.cursorAt = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    out.margins = e->textMargins();
  } else {
    return false;
  }
  out.flags = f;
  out.size = w->size();
  out.dpr = w->devicePixelRatioF();
  out.palette = w->palette().cacheKey();
  out.font = w->font();
  out.sheet = w->styleSheet();
  return true;
}

struct picture {
  look of;
  QImage image;
};

// A widget's last looks. A footer button alone goes through a dozen in a
// walk along the pages: each text with the pointer over it or not, held
// down, focused, turned off; a few pictures of its size cost little.
constexpr size_t kLooks = 16;

class keeper : public QObject {
public:
  using QObject::QObject;

  void add(QWidget* w) {
    if (kept_.count(w)) return;
    kept_[w];
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this](QObject* o) {
      kept_.erase(o);
      waiting_.erase(o);
    });
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || o == making_) return false;
    auto* w = static_cast<QWidget*>(o);
    look now;
    if (fringedText() || !lookOf(w, now)) return false;
    std::vector<picture>& p = kept_[o];
    if (!bringToFront(p, [&](const picture& x) { return x.of == now; })) {
      // Painted as ever this time; the picture is made once the paint is
      // done, outside it (a widget cannot draw into a picture while it
      // paints).
      if (!withoutPictures::active()) later(w);
      return false;
    }
    QPainter painter(w);
    painter.drawImage(QPoint(0, 0), p.front().image);
    return true;
  }

  void makeIfKept(QWidget* w) {
    if (kept_.count(w) && !fringedText() && !withoutPictures::active()) make(w);
  }

private:
  void later(QWidget* w) {
    if (!waiting_.insert(w).second) return;
    QMetaObject::invokeMethod(this, [this, guard = QPointer<QWidget>(w)] {
      if (!guard) return;  // gone, and out of waiting_ with it
      waiting_.erase(guard.data());
      make(guard);
    }, Qt::QueuedConnection);
  }

  void make(QWidget* w) {
    look now;
    if (!lookOf(w, now) || now.size.isEmpty()) return;
    std::vector<picture>& p = kept_[w];
    if (std::any_of(p.begin(), p.end(), [&](const picture& x) { return x.of == now; })) return;
    QImage img(now.size * now.dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(now.dpr);
    img.fill(Qt::transparent);
    making_ = w;
    w->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    making_ = nullptr;
    p.insert(p.begin(), picture{std::move(now), std::move(img)});
    if (p.size() > kLooks) p.resize(kLooks);
  }

  std::unordered_map<const QObject*, std::vector<picture>> kept_;
  std::unordered_set<const QObject*> waiting_;  // a picture to make after the paint
  QObject* making_ = nullptr;
};

keeper* theKeeper() {
  static QPointer<keeper> k;
  if (!k && QCoreApplication::instance()) k = new keeper(QCoreApplication::instance());
  return k;
}

// How many withoutPictures live now.
int gWithout = 0;

}  // namespace

withoutPictures::withoutPictures() { ++gWithout; }
withoutPictures::~withoutPictures() { --gWithout; }
bool withoutPictures::active() { return gWithout > 0; }

void keepPictures(QWidget* w) {
  if (!w) return;
  // These kinds only, as Qt paints them: a class of its own may paint from
  // state a look does not hold.
  const QMetaObject* m = w->metaObject();
  if (m != &QPushButton::staticMetaObject && m != &QCheckBox::staticMetaObject &&
      m != &QRadioButton::staticMetaObject && m != &QLineEdit::staticMetaObject && m != &pathEntry::staticMetaObject)
    return;
  if (keeper* k = theKeeper()) k->add(w);
}

void keepLookNow(QWidget* w) {
  if (keeper* k = theKeeper(); k && w) k->makeIfKept(w);
}

}  // namespace kit
