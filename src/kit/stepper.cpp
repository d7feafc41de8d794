// The step indicator.
#include "kit/stepper.h"

#include "kit/palette.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kit {

stepper::stepper(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(int(themeSize(this, QStringLiteral("padding"))));
  bar = new thinBar(1);
  bar->SetHeight(4);
  labelRow_ = new QWidget;
  grid_ = new QGridLayout(labelRow_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(int(themeSize(this, QStringLiteral("padding")) / 2));
  l->addWidget(bar);
  l->addWidget(labelRow_);
}

stepper* newStepper() { return new stepper; }

void stepper::set(const QStringList& newLabels, int current) {
  const int n = newLabels.isEmpty() ? 1 : int(newLabels.size());
  bar->SetSegments(n);
  bar->SetValue(double(current + 1) / n);
  // The same steps again (every page change on one road): only the marks
  // move, the labels stay, so the header is not laid out anew.
  const bool remade = newLabels != names;
  if (remade) {
    for (quietText* q : labels_) {
      grid_->removeWidget(q);
      q->hide();  // gone from the row at once, not at its deletion
      q->deleteLater();
    }
    labels_.clear();
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (int i = 0; i < newLabels.size(); ++i) {
      auto* q = new quietText(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), false);
      q->SetText(newLabels[i]);
      q->setElide(true);
      q->setToolTip(newLabels[i]);
      grid_->addWidget(q, 0, i);
      q->show();  // at once, rather than queued as a widget added to a row on screen is
      grid_->setColumnStretch(i, 1);
      labels_.append(q);
    }
    labelRow_->setMinimumHeight(labels_.isEmpty() ? 0 : labels_.first()->minimumSizeHint().height());
    labelRow_->updateGeometry();
    names = newLabels;
  }
  for (int i = 0; i < labels_.size(); ++i) {
    const bool was = i <= cur, is = i <= current;
    if (remade || was != is) labels_[i]->SetColor(is ? QStringLiteral("foreground") : QStringLiteral("placeholder"));
    if (remade || i == cur || i == current) labels_[i]->setBold(i == current);
  }
  cur = current;
  update();
}

} // namespace kit
