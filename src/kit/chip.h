// The status chip: a pill with an icon or a spinner and a short text.
#pragma once

#include "kit/icons.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/quiet.h"

#include <QString>
#include <QWidget>

namespace kit {

/// The status pill: icon (or a spinner while running) and bold small text.
/// Starts hidden in pill::neutral with empty text; an empty text hides it,
/// and a hidden chip keeps the look it had (none of it is seen). A chip set
/// before it has a parent shows once it gets one, never as a window of its
/// own.
///   auto* c = kit::newChip();  c->set(kit::pill::running, "Building");
class chip : public panel {
  Q_OBJECT
public:
  explicit chip(QWidget* parent = nullptr);
  void set(pill look, const QString& text);
  /// Readies a hidden chip in the look `set(look, text)` would show: set,
  /// laid out and drawn off screen, still hidden, so that its first showing
  /// in that look only shows it. A chip that shows is left as it is.
  void prepareLook(pill look, const QString& text);
  bool event(QEvent* e) override;
  QString Text() const { return text->Text(); }
  pill kind = pill::neutral;
  quietText* text;
  iconView* icon;
  spinner* spin;
  QWidget* spinBox;

private:
  /// Sets the look and the text, visibility aside; true when either changed.
  bool apply(pill look, const QString& text);
  bool styled = false;  ///< the look of `kind` applied once
  bool showWithParent = false;  ///< set while it had no parent
};
chip* newChip();

} // namespace kit
