// The large selectable card of the choice pages.
#pragma once

#include "kit/icons.h"
#include "kit/quiet.h"
#include "kit/tapcard.h"

#include <QHBoxLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit {

/// A selectable card: a mark (option or check box), an optional icon, a bold
/// title, an optional small line and a status row the owner fills. A tap,
/// Space, Return or keypad Enter runs `tapped` unless disabled, once per
/// press; a click focuses it, so the keys act on the card the player chose.
///   auto* c = kit::newChoiceCard(kit::platformIcon("windows"),
///       "Windows", "Builds an installer", true, [&] { ... });
///   c->setOn(true);
class choiceCard : public tapCard {
  Q_OBJECT
public:
  choiceCard(const strokeIcon& icon, const QString& title, const QString& sub, bool multi,
             std::function<void()> tapped, QWidget* parent = nullptr);

  /// Stores and repaints only when it changes.
  void setOn(bool on);
  bool On() const { return on_; }
  /// Replaces the status row's widgets (the old ones are deleted).
  void setStatus(const std::vector<QWidget*>& widgets);
  void Enable();
  void Disable();
  bool Disabled() const { return disabled_; }
  /// Multiple choice (a check box's mark) rather than single choice.
  bool multi() const { return multi_; }
  /// The small line under the title, or empty.
  const QString& sub() const { return sub_; }
  /// Runs `tapped` unless disabled or without an action.
  void Tapped() override;
  /// The mark for the card's state: stock name and colour name ("disabled"
  /// while disabled, "primary" when on, else "placeholder").
  strokeIcon markIcon() const;

  std::function<void()> tapped;

  // Parts, for the owner's and tests' eyes.
  quietText* titleText() const { return title_; }
  iconView* mark() const { return mark_; }
  iconView* img() const { return img_; }
  QHBoxLayout* status() const { return status_; }

protected:
  void focusInEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void refresh() override;
  void markDisabled(bool off);
  bool multi_, on_ = false, disabled_ = false;
  QString sub_;
  iconView* mark_;
  iconView* img_ = nullptr;
  quietText* title_;
  QHBoxLayout* status_;
  QWidget* statusBox_;
};

choiceCard* newChoiceCard(const strokeIcon& icon, const QString& title, const QString& sub, bool multi,
                          std::function<void()> tapped);

} // namespace kit
