// A plain button with a coloured outline (the footer's credits button).
#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

namespace kit {

/// The outline's colour: #C2185B on a light background, else #F48FB1.
QColor outlineColor();

/// Wraps a push button: the button becomes low importance (no fill of its
/// own) and a 1.5-wide outline of radius "inputRadius" is drawn around it.
///   auto* o = kit::newOutlineButton(new QPushButton("Open-source"));
class outlineButton : public QWidget {
  Q_OBJECT
public:
  explicit outlineButton(QPushButton* btn, QWidget* parent = nullptr);
  QPushButton* btn;
  /// Passes the tap to the button, which runs its own action.
  void Tapped() { btn->click(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
};

outlineButton* newOutlineButton(QPushButton* btn);

} // namespace kit
