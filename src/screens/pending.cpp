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

page Wizard::checksPage() {
  page p = placeholder("Checks");
  p.ready = [this] { return doctor && !okTargets().empty() && !checking; };
  return p;
}

page Wizard::dumpPage() { return placeholder("Your game"); }
page Wizard::targetPage() { return placeholder("Platforms"); }
page Wizard::optionsPage() { return placeholder("Options"); }

page Wizard::summaryPage() {
  page p = placeholder("Review");
  p.next = "Build";
  return p;
}

page Wizard::buildPage() {
  page p = placeholder("Building");
  p.ready = [this] { return !building; };
  p.next = "Next";
  return p;
}

bool Wizard::dumpNext() { return true; }
void Wizard::fillSummary() {}
void Wizard::showFolderFound() {}
std::string Wizard::fixFirst() const { return ""; }
void Wizard::showHelp() { Logf("help: the help page is not part of this build yet"); }
void Wizard::showHelpFor(const base::Error&, std::function<void()> back) {
  showHelp();
  if (back) back();
}
void Wizard::helpChrome() {}
void Wizard::closeHelp() {}
void Wizard::stopDialog() {}
// The Device page shows the Platforms page's notice and "What was checked"
// here, once the checks view has them:
//   deviceNotice: readyNotice();
//   deviceChecks: checkedAccordion() when checksErr, or doctor and fixFirst().
QWidget* Wizard::deviceNotice() { return nullptr; }
QWidget* Wizard::deviceChecks() { return nullptr; }
QWidget* Wizard::helpCard() { return nullptr; }
void Wizard::showDisk() {}

}  // namespace screens
