// The segmented control: a row of buttons of which one is selected.
#pragma once

#include "kit/icons.h"
#include "kit/panel.h"

#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

namespace kit {

class segmented;

/// One button of a segmented control. Assistive technology reads it as a
/// radio button, checked while its key is the selected one.
class segmentButton : public QPushButton {
  Q_OBJECT
public:
  segmentButton(segmented* owner, const QString& key);
  /// Whether its key is the control's selected one.
  bool isSelected() const;

private:
  QPointer<segmented> owner_;
  QString key_;
};

/// A row of buttons in a "wizCard" panel; the selected one is of high
/// importance. `setSelected` selects without calling `picked`; a tap goes
/// through `tap`, which does. A focused button
/// takes Space as a tap, like any Qt push button, and in the window Return
/// too (kit::windowKeys).
///   auto* s = kit::newSegmented({"windows", "macos"}, {"Windows", "macOS"},
///       {kit::platformIcon("windows"), kit::platformIcon("macos")},
///       [&](const QString& key) { ... });
///   s->setSelected("windows");
class segmented : public panel {
  Q_OBJECT
public:
  /// `labels` and `icons` must be at least as long as `keys` (icons may be
  /// null icons).
  segmented(const QStringList& keys, const QStringList& labels, const std::vector<strokeIcon>& icons,
            std::function<void(const QString&)> picked, QWidget* parent = nullptr);

  /// Nothing for the selected or a disabled key; else select and call picked.
  void tap(const QString& key);
  /// Stores and redraws only when it changes; never calls picked.
  void setSelected(const QString& key);
  /// Records the state and disables or enables that key's button; nothing
  /// when the key already has that state.
  void setDisabled(const QString& key, bool off);
  /// Puts the buttons in key order with their importance and repaints them.
  void draw();

  QString selected() const { return selected_; }
  bool isOff(const QString& key) const { return off_.contains(key); }
  const QStringList& keys() const { return keys_; }
  QPushButton* buttonOf(const QString& key) const;
  /// How many times draw() ran (tests: a no-op tap must not redraw).
  int draws() const { return draws_; }
  std::function<void(const QString&)> picked;

private:
  QStringList keys_;
  QVector<QPushButton*> buttons_;
  std::vector<strokeIcon> icons_;
  QSet<QString> off_;
  QString selected_;
  QWidget* row_;
  int draws_ = 0;
};

segmented* newSegmented(const QStringList& keys, const QStringList& labels, const std::vector<strokeIcon>& icons,
                        std::function<void(const QString&)> picked);

} // namespace kit
