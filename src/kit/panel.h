// The panel: a themed box around one widget, the base of the kit's cards,
// pills and tiles.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

namespace kit {

/// A box filled with a theme colour, optionally ringed and tinted, with
/// curved corners and a fixed inner margin around one content widget.
/// Colours are names, resolved at every paint.
///   auto* p = kit::newPanel(label, "wizCard", "wizRing");
///   p->radius = -1;  // pill: half the height
class panel : public QWidget {
  Q_OBJECT
public:
  explicit panel(QWidget* content = nullptr, QWidget* parent = nullptr);

  QString fill, ring, tint;  ///< theme colour names; empty = none
  float ringWidth = 1;
  float radius = 8;          ///< negative: half the current height
  float padX = 14, padY = 12;

  QWidget* content() const { return content_; }
  /// Replaces the content (the old one is deleted).
  void setContent(QWidget* w);
  /// Sets fill, ring and ring width and repaints.
  void setColors(const QString& fill, const QString& ring, float ringWidth);
  void setTint(const QString& tint);
  /// Changes the margins (padX, padY) and relays the content out.
  void setPad(float x, float y);
  /// Repaints with the current fields (call after changing them directly).
  void refresh();
  /// The corner radius used at the current height.
  float cornerRadius() const;
  /// The fill actually drawn (fill with tint blended over), for tests.
  QColor drawnFill() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  QWidget* content_ = nullptr;
};

/// A panel with the defaults around `content`, in `fill` with ring `ring`.
panel* newPanel(QWidget* content, const QString& fill, const QString& ring);

} // namespace kit
