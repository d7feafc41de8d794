// A row that shows one widget and runs an action when tapped anywhere on it
// (the check rows' lines, the parts view's rows, the option hints).
#pragma once

#include <QWidget>

#include "kit/icons.h"

#include <functional>

namespace kit {

/// Shows `content` alone, with the pointing-hand cursor; a left click
/// released inside it runs `onTap`.
///   auto* r = kit::newTapRow(line, [details] { details->setVisible(!details->isVisible()); });
class tapRow : public QWidget {
  Q_OBJECT
public:
  tapRow(QWidget* content, std::function<void()> onTap, QWidget* parent = nullptr);
  /// Runs `onTap` when there is one.
  void Tapped();
  QWidget* content() const { return content_; }
  std::function<void()> onTap;

protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

private:
  QWidget* content_;
};

tapRow* newTapRow(QWidget* content, std::function<void()> onTap);

/// One line of a state and a text: the state's icon (`stateIcon`: ok
/// confirm, info, warning, failed error) centred on the left, the text
/// word-wrapped beside it, plain.
///   col->addWidget(kit::stateLine(kit::lineState::ok, "3 downloads checked against their known checksums."));
QWidget* stateLine(lineState state, const QString& text);

} // namespace kit
