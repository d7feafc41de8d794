// The one progress bar: thin, pill-shaped, continuous or segmented, with an
// endless sheen while busy.
#pragma once

#include <QRectF>
#include <QVector>
#include <QWidget>

class QVariantAnimation;

namespace kit {

/// A thin bar in "primary" over an "inputBorder" track.
///   auto* b = kit::newThinBar(0);   // continuous
///   b->SetValue(0.4);  b->StartPulse();
///   auto* s = kit::newThinBar(5);   // five segments
class thinBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(float sweep READ sweep WRITE tick)
public:
  explicit thinBar(int segments = 0, QWidget* parent = nullptr);

  /// Clamps to 0..1, stores, stops the pulse at 1, repaints.
  void SetValue(double v);
  double Value() const { return value_; }
  void SetSegments(int n);
  int Segments() const { return segments_; }
  /// Thickness; 0 or less means 6.
  void SetHeight(float h);
  float Height() const { return height_; }
  /// Starts the 1.6 s linear endless sheen (a continuous bar shows it);
  /// its animation runs only while the bar is visible.
  void StartPulse();
  void StopPulse();
  bool Pulse() const { return pulse_; }
  /// Whether the sheen's animation runs now.
  bool running() const;
  /// One frame of the sheen: stores the progress and repaints the sheen.
  void tick(float progress);
  float sweep() const { return sweep_; }

  // Geometry as drawn for the current size (for tests and painting).
  float thickness() const;            ///< min(height(), h)
  QRectF trackRect() const;           ///< continuous: the track
  QRectF fillRect() const;            ///< continuous: the filled part
  QRectF sheenRect() const;           ///< continuous: the sheen
  QVector<QRectF> segmentRects() const;
  /// How many segments are filled: round(Segments × Value), halves up.
  int filledSegments() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  double value_ = 0;
  int segments_ = 0;
  float height_ = 0;
  bool pulse_ = false;
  float sweep_ = 0;
  QVariantAnimation* anim_ = nullptr;
};

thinBar* newThinBar(int segments);

} // namespace kit
