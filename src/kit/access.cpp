// The accessible interfaces of the kit's widgets.
#include "kit/access.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <QAbstractItemView>
#include <QLineEdit>

#include <functional>

#include "kit/choice.h"
#include "kit/link.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/segmented.h"
#include "kit/select.h"
#include "kit/tapcard.h"
#include "kit/tip.h"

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

// A widget of the kit that a tap presses (a tip, a card, a link), read as
// the button or link it acts as: named by its accessible name, and pressed
// through assistive technology as by a tap.
class pressAccessible : public QAccessibleWidget {
public:
  pressAccessible(QWidget* w, QAccessible::Role role, std::function<void()> press)
      : QAccessibleWidget(w, role), press_(std::move(press)) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role() == QAccessible::Link) s.linked = true;
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << pressAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (widget()->isEnabled()) press_();
  }

private:
  std::function<void()> press_;
};

// A drop-down select: named by its own name or its label, its value the
// choice it shows, and its list as its child, as Qt reads a combo box
// elsewhere than on Linux.
class selectAccessible : public QAccessibleWidget {
public:
  explicit selectAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const QString shown = box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    if (t == QAccessible::Value) return shown;
    QString s = QAccessibleWidget::text(t);
    // Without a label of its own it says at least what it shows.
    if (t == QAccessible::Name && s.isEmpty()) s = shown;
    return s;
  }

  int childCount() const override { return box()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int i) const override {
    if (i == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (i == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c) return -1;
    if (c->object() == box()->view()) return 0;
    if (box()->isEditable() && c->object() == box()->lineEdit()) return 1;
    return -1;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* kitInterface(const QString& key, QObject* o) {
  if (key == QLatin1String("kit::choiceCard")) return new choiceAccessible(static_cast<choiceCard*>(o));
  if (key == QLatin1String("kit::tapCard")) {
    auto* c = static_cast<tapCard*>(o);
    return new pressAccessible(c, QAccessible::Button, [c] { c->Tapped(); });
  }
  if (key == QLatin1String("kit::tipItem")) {
    auto* t = static_cast<tipItem*>(o);
    return new pressAccessible(t, QAccessible::Button, [t] { t->Tapped(); });
  }
  if (key == QLatin1String("kit::linkRow")) {
    auto* l = static_cast<linkRow*>(o);
    return new pressAccessible(l, QAccessible::Link, [l] { l->Open(); });
  }
  if (key == QLatin1String("kit::selectBox")) return new selectAccessible(static_cast<selectBox*>(o));
  if (key == QLatin1String("kit::segmentButton")) return new segmentAccessible(static_cast<segmentButton*>(o));
  if (key == QLatin1String("kit::pathLabel")) return new pathAccessible(static_cast<pathLabel*>(o));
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
