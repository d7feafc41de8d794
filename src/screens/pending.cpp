// Pages and controller methods whose own issues have not landed yet: each
// page exists as a record on its route (title, placeholder content, the
// readiness its route needs) so that navigation, readiness and start over
// work end to end. Their issues replace these definitions.
#include <QLabel>
#include <QVBoxLayout>

#include "screens/frame.h"
#include "screens/wizard.h"

namespace screens {

namespace {

page placeholder(const std::string& title) {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  QLabel* l = para("This step is not part of this build of the wizard yet.");
  l->setObjectName("placeholder");
  col->addWidget(l);
  col->addStretch(1);
  page p;
  p.title = title;
  p.obj = w;
  return p;
}

}  // namespace

page Wizard::basePage() { return placeholder("Which build is on the device?"); }

page Wizard::changesPage() {
  page p = placeholder("What should the update change?");
  p.ready = [this] { return changesPlan.has_value(); };
  return p;
}

void Wizard::fillBase() {}
void Wizard::enterBase() {}
std::vector<QWidget*> Wizard::updateDone(const std::string&, const std::string&) { return {}; }
std::vector<QWidget*> Wizard::updateRefused(const std::string&) { return {}; }

}  // namespace screens
