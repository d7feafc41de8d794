// The accessible interfaces of the kit's widgets.
#include "kit/access.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>

#include "kit/choice.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/segmented.h"

namespace kit {

namespace {

// What the owner set wins over what the widget shows, as with Qt's own.
QString named(const QWidget* w, QAccessible::Text t, const QString& shown) {
  const QString own = t == QAccessible::Name ? w->accessibleName() : w->accessibleDescription();
  return own.isEmpty() ? shown : own;
}

// A choice card: a check box (multiple choice) or a radio button (single
// choice) named by its title, its small line as the description. A disabled
// card keeps its Qt enabled state, so the state is read from the card.
class choiceAccessible : public QAccessibleWidget {
public:
  explicit choiceAccessible(choiceCard* c)
      : QAccessibleWidget(c, c->multi() ? QAccessible::CheckBox : QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return named(card(), t, card()->titleText()->Text());
    if (t == QAccessible::Description) return named(card(), t, card()->sub());
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = card()->On();
    if (card()->Disabled()) s.disabled = true;
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (!card()->Disabled() && card()->tapped) names << pressAction() << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction())
      card()->Tapped();
    else
      QAccessibleWidget::doAction(name);
  }

private:
  choiceCard* card() const { return static_cast<choiceCard*>(widget()); }
};

// One segment of a segmented control: a radio button, checked while its
// key is the selected one.
class segmentAccessible : public QAccessibleWidget {
public:
  explicit segmentAccessible(segmentButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return named(button(), t, button()->text());
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isSelected();
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) names << pressAction() << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) {
      if (button()->isEnabled()) button()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

private:
  segmentButton* button() const { return static_cast<segmentButton*>(widget()); }
};

// A path label reads as the label it looks like, named by its whole text,
// rather than as an input box.
class pathAccessible : public QAccessibleWidget {
public:
  explicit pathAccessible(pathLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return named(widget(), t, static_cast<pathLabel*>(widget())->Text());
    return QAccessibleWidget::text(t);
  }
};

// A scroll area as Qt's own interface tells it: its viewport, the scroll
// bars that show and the corner widget. A reader counts an object's
// children and asks for them one by one in separate calls; a scroll bar that
// hides in between (the page is left, the content shrinks) leaves one child
// fewer, and a child asked past the end is none here, where Qt's own
// interface reads past the end of its list and hands on what it finds there.
class scrollAccessible : public QAccessibleWidget {
public:
  explicit scrollAccessible(QAbstractScrollArea* a) : QAccessibleWidget(a, QAccessible::Client) {}

  bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }

  int childCount() const override { return int(children().size()); }

  QAccessibleInterface* child(int i) const override {
    const QWidgetList c = children();
    return i >= 0 && i < c.size() ? QAccessible::queryAccessibleInterface(c.at(i)) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c || !c->object()) return -1;
    return int(children().indexOf(qobject_cast<QWidget*>(c->object())));
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (!area()->isVisible()) return nullptr;
    for (QWidget* c : children())
      if (QRect(c->mapToGlobal(QPoint(0, 0)), c->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(c);
    return nullptr;
  }

private:
  QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

  QWidgetList children() const {
    QWidgetList c;
    if (QWidget* v = area()->viewport()) c << v;
    for (QScrollBar* b : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
      if (b && b->isVisible()) c << b->parentWidget();
    if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible()) c << corner;
    return c;
  }
};

QAccessibleInterface* kitInterface(const QString& key, QObject* o) {
  if (key == QLatin1String("kit::choiceCard")) return new choiceAccessible(static_cast<choiceCard*>(o));
  if (key == QLatin1String("kit::segmentButton")) return new segmentAccessible(static_cast<segmentButton*>(o));
  if (key == QLatin1String("kit::pathLabel")) return new pathAccessible(static_cast<pathLabel*>(o));
  // Qt's own scroll areas too: the kind Qt gives its unchecked interface.
  if (key == QLatin1String("QScrollArea") || key == QLatin1String("QAbstractScrollArea"))
    if (auto* a = qobject_cast<QAbstractScrollArea*>(o)) return new scrollAccessible(a);
  return nullptr;
}

} // namespace

void installAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(kitInterface);
    return true;
  }();
  (void)installed;
}

void accessibleStateChanged(QObject* o, const QAccessible::State& changed) {
  QAccessibleStateChangeEvent e(o, changed);
  QAccessible::updateAccessibility(&e);
}

void accessibleNameChanged(QObject* o) {
  QAccessibleEvent e(o, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&e);
}

} // namespace kit
