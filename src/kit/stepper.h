// The step indicator of the page header: a segmented bar over step labels.
#pragma once

#include "kit/quiet.h"
#include "kit/thinbar.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace kit {

/// A segmented thinBar (height 4) above one label per step; the steps up to
/// and including the current one are filled, their labels in "foreground"
/// (the current one bold), later ones in "placeholder".
///   auto* s = kit::newStepper();
///   s->set({"Your game", "Platforms", "Options"}, 1);
class stepper : public QWidget {
  Q_OBJECT
public:
  explicit stepper(QWidget* parent = nullptr);
  void set(const QStringList& labels, int cur);
  void set(const std::vector<QString>& labels, int cur) { set(QStringList(labels.begin(), labels.end()), cur); }

  thinBar* bar;
  /// What the header places (the stepper itself).
  QWidget* obj = this;
  QStringList names;
  int cur = -1;
  /// The labels shown now, in order.
  QVector<quietText*> labels() const { return labels_; }

private:
  QGridLayout* grid_;
  QWidget* labelRow_;
  QVector<quietText*> labels_;
};

stepper* newStepper();

} // namespace kit
