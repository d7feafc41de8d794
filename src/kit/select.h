// A drop-down select that assistive technology hears by its label.
#pragma once

#include <QComboBox>

namespace kit {

/// A QComboBox whose accessible name is its own: the accessible name set on
/// it, else the text of the label whose buddy it is, and whose value is the
/// choice it shows. (On Linux Qt names a combo box by its shown text, so a
/// reader would say the choice twice and never what it is for.)
///   auto* jobs = new kit::selectBox;
///   auto* label = new QLabel("Build jobs");  label->setBuddy(jobs);
class selectBox : public QComboBox {
  Q_OBJECT
public:
  explicit selectBox(QWidget* parent = nullptr);
};

} // namespace kit
