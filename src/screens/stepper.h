// The step indicator of the page header: a segmented bar over step labels.
#pragma once

#include "screens/quiet.h"
#include "screens/thinbar.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace screens {

/// A segmented thinBar (height 4) above one label per step; the steps up to
/// and including the current one are filled, their labels in "foreground"
/// (the current one bold), later ones in "placeholder".
///   auto* s = screens::newStepper();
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

} // namespace screens
