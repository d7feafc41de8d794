// The window's keyboard.
#include "kit/keys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kit {

bool pressKey(const QKeyEvent* e) {
  if (e->modifiers() & ~Qt::KeypadModifier) return false;
  return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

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

// A page of one of the window's page stacks that shows no focus of its own.
void noStop(QObject* page) {
  if (auto* a = qobject_cast<QAbstractScrollArea*>(page); a && a->frameShape() == QFrame::NoFrame)
    a->setFocusPolicy(Qt::NoFocus);
}

class windowKeysFilter : public QObject {
 public:
  windowKeysFilter(QWidget* win, const QList<QWidget*>& pages) : QObject(win), win_(win) {
    for (QWidget* p : pages) {
      pages_.append(p);
      for (QObject* page : p->children()) noStop(page);
    }
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        return keyPressed(o, static_cast<QKeyEvent*>(e));
      case QEvent::ChildAdded:
        if (pages_.contains(o)) noStop(static_cast<QChildEvent*>(e)->child());
        return false;
      case QEvent::Show:
      case QEvent::Hide:
        if (auto* d = qobject_cast<QDialog*>(o); d && d->parentWidget() && d->parentWidget()->window() == win_)
          e->type() == QEvent::Show ? opened(d) : closed(d);
        return false;
      default:
        return false;
    }
  }

 private:
  bool keyPressed(QObject* o, QKeyEvent* k) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !win_ || w->window() != win_) return false;
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      for (QWidget* p : pages_)
        if (p) tabInLayoutOrder(p);
      return false;
    }
    // Outside a dialog Qt's push button takes only Space. One that is
    // auto-default takes Return itself.
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b || k->key() == Qt::Key_Space || !pressKey(k) || b->autoDefault() || !b->isEnabled()) return false;
    // Held down, Return presses once, as Space does.
    if (!k->isAutoRepeat()) b->click();
    return true;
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
  QList<QPointer<QWidget>> pages_;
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

void windowKeys(QWidget* window, const QList<QWidget*>& pages) { new windowKeysFilter(window, pages); }

} // namespace kit
