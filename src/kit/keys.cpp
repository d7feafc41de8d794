// The window's keyboard.
#include "kit/keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "kit/segmented.h"

namespace kit {

bool pressKey(const QKeyEvent* e) {
  if (e->modifiers() & ~Qt::KeypadModifier) return false;
  return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

namespace {

// The control the program last gave the focus (focusFirst).
QPointer<QWidget> placed;

}  // namespace

bool unaskedFocus(QWidget* w, QFocusEvent* e) {
  if (e->reason() != Qt::ActiveWindowFocusReason || !w->window() ||
      w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
    return false;
  QTimer::singleShot(0, w, [w] {
    if (w->hasFocus() && !w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) w->clearFocus();
  });
  return true;
}

namespace {

// A stop of its own: a widget that a proxy stands for is reached through
// the proxy, and a composite Qt widget moves its parts with it.
bool isStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

void addStops(QWidget* w, std::vector<QWidget*>& out, QSet<QWidget*>& seen);

void addLayout(QLayout* l, std::vector<QWidget*>& out, QSet<QWidget*>& seen) {
  std::vector<int> order(size_t(l->count()));
  for (int i = 0; i < l->count(); ++i) order[size_t(i)] = i;
  if (auto* g = qobject_cast<QGridLayout*>(l)) {
    auto cell = [g](int i) {
      int r, c, rs, cs;
      g->getItemPosition(i, &r, &c, &rs, &cs);
      return std::pair{r, c};
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
  }
  for (int i : order) {
    QLayoutItem* item = l->itemAt(i);
    if (QWidget* c = item->widget()) addStops(c, out, seen);
    else if (QLayout* sub = item->layout()) addLayout(sub, out, seen);
  }
}

void addStops(QWidget* w, std::vector<QWidget*>& out, QSet<QWidget*>& seen) {
  if (seen.contains(w)) return;
  seen.insert(w);
  if (isStop(w)) out.push_back(w);
  if (QLayout* l = w->layout()) addLayout(l, out, seen);
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) addStops(c, out, seen);
}

// A button that a press key presses in the window: a push or tool button,
// not a check box or an option button, which leave Return to the window's
// default button. A push button that is auto-default takes Return itself.
QAbstractButton* pressable(QWidget* w) {
  if (!w->isEnabled()) return nullptr;
  if (auto* p = qobject_cast<QPushButton*>(w)) return p->autoDefault() ? nullptr : p;
  return qobject_cast<QToolButton*>(w);
}

// The clock of held presses, and each held button's end of the hold.
qint64 now() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}
const char* const heldUntil = "kitPressesHeldUntil";

// Keeps the pointer's presses from a held button (the window's filter
// keeps Return from it).
class pressHold : public QObject {
 public:
  explicit pressHold(QAbstractButton* b) : QObject(b), b_(b) { b->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != b_ || !pressHeld(b_)) return false;
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
  }

 private:
  QAbstractButton* b_;
};

class windowKeysFilter : public QObject {
 public:
  windowKeysFilter(QWidget* win, const QList<QWidget*>& pages, QPushButton* def)
      : QObject(win), win_(win), default_(def) {
    for (QWidget* p : pages) pages_.append(p);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        return keyPressed(o, static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease:
        keyReleased(static_cast<QKeyEvent*>(e));
        return false;
      case QEvent::ApplicationDeactivate:
        // A key let go in another program's window is never heard of.
        down_.clear();
        return false;
      case QEvent::Show:
        // A window shown forgets that its focus shows; focus given before
        // it was shown shows still.
        if (o == win_ && placed && win_->focusWidget() == placed) win_->setAttribute(Qt::WA_KeyboardFocusChange);
        [[fallthrough]];
      case QEvent::Hide:
        if (auto* d = qobject_cast<QDialog*>(o); d && d->parentWidget() && d->parentWidget()->window() == win_)
          e->type() == QEvent::Show ? opened(d) : closed(d);
        return false;
      default:
        return false;
    }
  }

 private:
  // The window or one of the windows over it (its dialogs, their menus).
  bool ours(const QWidget* w) const {
    for (const QWidget* t = w->window(); t; t = t->parentWidget() ? t->parentWidget()->window() : nullptr)
      if (t == win_) return true;
    return false;
  }

  bool keyPressed(QObject* o, QKeyEvent* k) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !win_ || !ours(w)) return false;
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      if (w->window() == win_)
        for (QWidget* p : pages_)
          if (p) tabInLayoutOrder(p);
      return false;
    }
    if (!pressKey(k)) return false;
    // A key event goes to the focused control first, then, while no one
    // takes it, to each parent up to the window.
    const bool first = k != seen_ || k->timestamp() != seenAt_ || !seenOn_ || seenOn_->parentWidget() != w;
    seen_ = k;
    seenAt_ = k->timestamp();
    seenOn_ = w;
    if (first) {
      const int key = k->key();
      // A held key repeats. Over X the repeats often come as a release and a
      // press at the same time, each said to be no repeat.
      const bool held =
          k->isAutoRepeat() || down_.contains(key) || (k->timestamp() && released_.value(key) == k->timestamp());
      down_.insert(key);
      if (held) return !(key == Qt::Key_Space && w->testAttribute(Qt::WA_InputMethodEnabled));
      // Space is the control's own, and a dialog's keys are the dialog's.
      if (key == Qt::Key_Space || w->window() != win_) return false;
      // Outside a dialog Qt's buttons take only Space.
      if (QAbstractButton* b = pressable(w)) {
        if (!pressHeld(b)) b->click();
        return true;
      }
    }
    // No control took Return: it presses the window's default button.
    if (w != win_ || k->key() == Qt::Key_Space || !default_ || !default_->isVisible() || !default_->isEnabled())
      return false;
    if (!pressHeld(default_)) default_->click();
    return true;
  }

  void keyReleased(const QKeyEvent* k) {
    if (k->isAutoRepeat()) return;
    down_.remove(k->key());
    released_[k->key()] = k->timestamp();
  }

  void opened(QDialog* d) {
    std::erase_if(openers_, [d](const auto& o) { return !o.first || o.first == d; });
    openers_.emplace_back(d, win_->focusWidget());
  }

  void closed(QDialog* d) {
    auto it = std::find_if(openers_.begin(), openers_.end(), [d](const auto& o) { return o.first == d; });
    if (it == openers_.end()) return;
    QPointer<QWidget> opener = it->second;
    openers_.erase(it);
    for (const auto& [other, _] : openers_)
      if (other && other->isVisible()) return;  // another dialog still stands over the window
    if (opener && opener->isVisible() && opener->isEnabled() && opener->window() == win_)
      opener->setFocus(Qt::OtherFocusReason);
    win_->activateWindow();
  }

  QPointer<QWidget> win_;
  QPointer<QPushButton> default_;
  QList<QPointer<QWidget>> pages_;
  /// The key press on its way up, when it last passed, and where.
  const QKeyEvent* seen_ = nullptr;
  quint64 seenAt_ = 0;
  QPointer<QWidget> seenOn_;
  /// The press keys held down now, and when each was last let go.
  QSet<int> down_;
  QHash<int, quint64> released_;
  /// The dialogs open over the window, each with the control that had the
  /// focus when it opened.
  std::vector<std::pair<QPointer<QDialog>, QPointer<QWidget>>> openers_;
};

}  // namespace

void tabInLayoutOrder(QWidget* root) {
  std::vector<QWidget*> stops;
  QSet<QWidget*> seen;
  addStops(root, stops, seen);
  for (size_t i = 1; i < stops.size(); ++i)
    if (stops[i - 1]->window() == stops[i]->window()) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

namespace {

// Shown with its window, or to be: a widget a layout took in while its
// page was on screen shows at the next turn of the event loop.
bool showing(const QWidget* w) {
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
  return true;
}

}  // namespace

bool focusFirst(QWidget* root) {
  if (!root) return false;
  std::vector<QWidget*> stops;
  QSet<QWidget*> seen;
  addStops(root, stops, seen);
  for (QWidget* s : stops)
    if (s->isEnabled() && showing(s)) {
      // A segmented control is entered at its selected segment, as a group
      // of option buttons is at its checked one: Return there keeps the
      // choice rather than making another the player never asked for.
      if (auto* seg = qobject_cast<segmentButton*>(s); seg && !seg->isSelected())
        for (segmentButton* other : seg->parentWidget()->findChildren<segmentButton*>())
          if (other->isSelected() && other->isEnabled() && showing(other)) s = other;
      // It shows, as focus the keyboard moved does: the player sees what
      // Return or Space will press.
      placed = s;
      s->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      s->setFocus(Qt::OtherFocusReason);
      return true;
    }
  return false;
}

void holdPresses(QAbstractButton* b) {
  if (!b) return;
  if (!b->findChild<pressHold*>(QString(), Qt::FindDirectChildrenOnly)) new pressHold(b);
  b->setProperty(heldUntil, now() + QApplication::doubleClickInterval());
}

bool pressHeld(const QAbstractButton* b) {
  const QVariant until = b ? b->property(heldUntil) : QVariant();
  return until.isValid() && now() < until.toLongLong();
}

void windowKeys(QWidget* window, const QList<QWidget*>& pages, QPushButton* defaultButton) {
  new windowKeysFilter(window, pages, defaultButton);
}

} // namespace kit
