// Help mode: the help page with the redacted report, copying and saving it,
// the cards that open an issue page with it, and the way back to the page
// underneath; the Done page's help card.
#include "screens/help.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>
#include <thread>

#include "base/files.h"
#include "hostinfo/host.h"
#include "hostinfo/hostinfo.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "ready/sizes.h"
#include "report/failure.h"
#include "report/help.h"
#include "report/links.h"
#include "report/scrub.h"
#include "screens/dialogs.h"
#include "screens/pagekit.h"
#include "screens/options.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr std::string_view copiedText = "Copied. Paste it wherever you ask for help.";

// The last n lines of a log.
std::vector<std::string> lastLines(std::vector<std::string> lines, std::size_t n) {
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

// The report: selectable monospace text that wraps between words and, in a
// word longer than the line (a path, an address), anywhere, so it never
// widens the page; it scrolls within its own box.
QTextEdit* reportText(const QString& body) {
  auto* t = new QTextEdit;
  t->setObjectName("helpReport");
  kit::dressAsText(t, true);
  t->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (float px = kit::themeSize(t, "wizSmall"); px > 0) f.setPixelSize(static_cast<int>(px));
  t->setFont(f);
  t->setPlainText(body);
  t->setMinimumHeight(168);
  t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return t;
}

// A numbered step heading: the number in a plain badge, the text beside it.
QWidget* helpStep(int n, const QString& text) {
  kit::panel* num = kit::badge(kit::pill::plain, QString::number(n));
  kit::quietText* head = kit::heading(text);
  head->setObjectName("helpStep");
  return kit::hrow({{num, 0}, {head, 1}});
}

void toClipboard(const std::string& text) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(qs(text));
}

}  // namespace

// ---- the link card ------------------------------------------------------------------

linkCard::linkCard(const QString& title, const QString& sub, bool suggested, std::function<void()> tapped,
                   QWidget* parent)
    : tapCard(parent), title(title), sub(sub), suggested(suggested), tapped(std::move(tapped)) {

  kit::quietText* head = kit::heading(title);
  head->setObjectName("linkTitle");
  kit::quietText* where = kit::smallText(sub);
  where->setObjectName("linkSub");
  QWidget* text = kit::vbox({head, where}, 0);

  auto* open = new kit::iconView(kit::inlineIcon("open-in-new.svg"), 24);
  open->setFixedSize(24, 24);
  setContent(kit::hrow({{text, 1}, {open, 0}}));
  // A button to a reader, named by its title; where it posts to comes after.
  setAccessibleName(title);
  setAccessibleDescription(sub);
  refresh();
}

void linkCard::Tapped() {
  if (tapped) tapped();
}

void linkCard::refresh() {
  if (suggested)
    bg_->setColors("wizChoice", "primary", 2);
  else
    bg_->setColors("wizChoice", "wizRing", 1);
  bg_->setTint(focused_ ? "focus" : hovered_ ? "hover" : QString());
  bg_->update();
}

// ---- help mode ------------------------------------------------------------------------

void helpView::showHelp() { showHelpFor(std::nullopt, {}); }

void helpView::showHelpFor(const std::optional<base::Error>& err, std::function<void()> back) {
  guiOnly();
  if (back) helpBacks.push_back(std::move(back));
  if (!w.helpOpen) opener = w.window() ? w.window()->focusWidget() : nullptr;
  w.helpOpen = true;
  helpPage(err);
  w.helpChrome();
}

void helpView::closeHelp() {
  guiOnly();
  if (!w.helpOpen) return;
  std::vector<std::function<void()>> backs = std::move(helpBacks);
  helpBacks.clear();
  w.helpOpen = false;
  helpErr.reset();
  helpText.clear();
  helpSay = nullptr;
  if (helpBody) {
    helpBody->hide();
    helpBody->deleteLater();
    helpBody = nullptr;
  }
  w.pageChrome();
  for (const std::function<void()>& b : backs) b();
}

report::helpState helpView::helpFacts(const std::optional<base::Error>& err) const {
  report::helpState s;
  s.game = w.opt.Cfg.game.name;
  s.pins = w.pinsText();
  int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool deck = hostinfo::thisHost.target == "steamos" && hostinfo::IsDeck();
  s.computer = report::computerFacts(w.doctor, hostinfo::thisHost.platform, deck, cores, ready::sizeText);
  s.path = report::pathLine(*w.st);
  s.checked = w.env ? w.env->Checked : 0;
  s.err = err;
  s.page = w.pageTitle();
  s.onDone = w.cur == pDone;
  s.building = w.building;
  auto now = runner::Clock::now();
  if (w.buildStart) s.sinceStart = now - *w.buildStart;
  if (!w.building && w.buildStart && w.buildEnd) s.took = *w.buildEnd - *w.buildStart;
  s.buildErr = w.buildErr;
  s.results = w.results;
  s.prog = w.prog;
  s.primaryTarget = w.st->Target;
  if (w.buildTail) s.buildTail = lastLines(w.buildTail(), report::tailLines);
  s.readyErr = w.checksErr;
  if (readyTail) s.readyTail = lastLines(readyTail(), report::tailLines);
  return s;
}

QWidget* helpView::helpPage(const std::optional<base::Error>& err) {
  guiOnly();
  const report::helpState facts = helpFacts(err);
  // Made for the first report, not at the start: it reads the host's names.
  if (!w.scrub) w.scrub = std::make_shared<const report::scrubber>(report::hostScrubber());
  const report::helpText rep = report::helpReport(facts, *w.scrub);
  const std::string body = rep.body;

  // The log folder: the failed build's logs when it left any, else the
  // wizard's own log.
  std::filesystem::path folder = w.logFile();
  if (auto f = report::lastFailure(w.building, w.buildErr, w.prog, facts.buildTail)) {
    std::optional<std::filesystem::path> game =
        w.env ? std::optional<std::filesystem::path>(w.env->Game) : std::nullopt;
    if (std::filesystem::path d = report::failedLogDir(f, w.buildErr, w.prog, game); !d.empty()) folder = d;
  }

  // Small text in "placeholder" that wraps anywhere, since a message may
  // carry a long path.
  auto* say = new kit::pathLabel({.colorName = "placeholder", .sizeName = "wizSmall"});
  say->setObjectName("helpSay");
  say->hide();
  QPointer<kit::pathLabel> sayP(say);
  std::function<void(const std::string&)> sayFn = [sayP](const std::string& text) {
    if (!sayP) return;
    sayP->SetText(qs(text));
    sayP->show();
  };

  QPushButton* copy = kit::highButton("Copy report", kit::stockIcon("contentCopy", "foreground"), [body, sayFn] {
    toClipboard(body);
    sayFn(std::string(copiedText));
  });
  copy->setObjectName("copyReport");
  QPushButton* save = kit::button(QString::fromUtf8("Save as a file\u2026"), kit::stockIcon("documentSave", "foreground"),
                                  [this, body, sayFn] { saveReport(body, sayFn); });
  save->setObjectName("saveReport");
  QPushButton* logs = kit::button("Open the log folder", kit::stockIcon("folderOpen", "foreground"),
                                  [this, folder] { w.openFolder(folder); });
  logs->setObjectName("openLogs");
  kit::setImportance(logs, kit::importance::low);
  QWidget* buttons = kit::leftRow({copy, save, logs});

  kit::panel* reportCard = kit::card({reportText(qs(body))});
  reportCard->setObjectName("reportCard");

  auto* ok = new kit::iconView(kit::stockIcon("confirm", "success"), 20);
  ok->setFixedSize(20, 20);
  kit::quietText* privacyText = kit::smallText(
      "No game files. Your home folder is shortened to ~ and your user and computer names are replaced. Read it "
      "before you post: nothing is sent until you do.");
  privacyText->setObjectName("privacy");
  QWidget* privacy = kit::hrow({{ok, 0}, {privacyText, 1}});

  std::vector<QWidget*> L;
  QLabel* intro = kit::para(
      "Whoever helps you needs the technical side. This report has all of it, so you don't have to know what it "
      "means.");
  intro->setObjectName("helpIntro");
  L.push_back(intro);
  L.push_back(helpStep(1, "Copy the report"));
  L.push_back(reportCard);
  L.push_back(privacy);
  L.push_back(buttons);
  L.push_back(say);
  L.push_back(helpStep(2, "Post it where it helps"));

  const std::vector<report::helpLink> links = report::helpLinks(w.opt.Cfg, report::gameTrouble(facts));
  if (links.empty()) {
    QLabel* none = kit::para(
        "This game has no public page for reports: copy or save the report and send it to whoever helps you.");
    none->setObjectName("noLinks");
    L.push_back(none);
  } else {
    const report::linkPlan plan = report::linkAddresses(links, rep.title, body);
    if (!plan.warning.empty()) {
      QWidget* warn = blockedLine(qs(plan.warning));
      warn->setObjectName("tooLong");
      L.push_back(warn);
    }
    auto* grid = new QWidget;
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setHorizontalSpacing(2 * kit::themeGap());
    for (std::size_t i = 0; i < links.size(); ++i) {
      std::string url = plan.urls[i];
      std::function<void()> tap;
      if (plan.copyFirst)
        tap = [this, body, url, sayFn, copied = plan.copied] {
          toClipboard(body);
          sayFn(copied);
          w.openLink(url);
        };
      else
        tap = [this, url] { w.openLink(url); };
      auto* c = new linkCard(qs(links[i].title), qs(links[i].sub), links[i].suggested, std::move(tap));
      c->setObjectName("linkCard");
      gl->addWidget(c, 0, static_cast<int>(i));
      gl->setColumnStretch(static_cast<int>(i), 1);
    }
    L.push_back(grid);
    kit::quietText* hint = hintText(qs(plan.hint));
    hint->setObjectName("linkHint");
    L.push_back(hint);
  }

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  // A little room between the content and the scroll bar.
  col->setContentsMargins(0, 0, 10, 0);
  col->setSpacing(kit::themeGap());
  for (QWidget* x : L) col->addWidget(x);

  auto* scroll = new QScrollArea;
  scroll->setObjectName("helpPage");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inner);

  helpErr = err;
  helpText = body;
  helpSay = sayFn;
  logDir = folder;
  // The page is built anew each time; the old one goes once no signal of
  // it runs, and the frame shows the new one in its place.
  if (QScrollArea* old = helpBody) {
    old->hide();
    old->deleteLater();
  }
  helpBody = scroll;
  return scroll;
}

// ---- saving the report ------------------------------------------------------------------

void helpView::saveReport(const std::string& text, std::function<void(const std::string&)> say) {
  guiOnly();
  w.pickSave(std::string(report::saveTitle), report::saveName(w.opt.Cfg.game.slug),
             [this, text, say = std::move(say)](const std::string& path) {
               if (path.empty()) return;
               // The report may have been built again while the dialog was
               // open: an open help page's latest one is written and answers.
               std::string written = w.helpOpen ? helpText : text;
               std::function<void(const std::string&)> tell = w.helpOpen ? helpSay : say;
               report::saveOutcome o = report::saveReport(path, written);
               if (!o.ok) w.Logf("{}", o.log);
               if (tell) tell(o.say);
             });
}

namespace {

// A save dialog over the window whose answer goes to `done` once: the path
// chosen, in the system's spelling, or "" when the player cancelled.
void askSave(QFileDialog* d, std::function<void(const std::string&)> done) {
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAcceptMode(QFileDialog::AcceptSave);
  d->setFileMode(QFileDialog::AnyFile);
  QObject::connect(d, &QFileDialog::finished, d, [d, done = std::move(done)](int result) {
    QString path = result == QDialog::Accepted ? d->selectedFiles().value(0) : QString();
    if (done) done(path.isEmpty() ? std::string() : QDir::toNativeSeparators(path).toStdString());
  });
  showOver(d);
}

}  // namespace

void helpView::pickFile(const std::string& title, const std::string& name,
                        std::function<void(const std::string&)> done) {
  guiOnly();
  if (w.opt.NoDialog) {
    toolkitSave(name, std::move(done));
    return;
  }
  // The system's own dialog, shown without holding the window's loop: Qt
  // runs a native dialog that is not modal on a thread of its own and
  // answers here, and shows its own dialog where the system has none.
  auto* d = new QFileDialog(w.window(), qs(title));
  d->selectFile(qs(name));
  askSave(d, std::move(done));
}

void helpView::toolkitSave(const std::string& name, std::function<void(const std::string&)> done) {
  guiOnly();
  auto* d = new QFileDialog(w.window());
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  // The home folder to start in, when it can be listed.
  std::filesystem::path home = base::pathFrom(hostinfo::homeDir());
  std::error_code ec;
  if (!home.empty() && (std::filesystem::directory_iterator(home, ec), !ec)) d->setDirectory(qs(base::pathText(home)));
  d->selectFile(qs(name));
  askSave(d, std::move(done));
}

// ---- the Done page's help card ------------------------------------------------------------

QWidget* helpView::helpCard() {
  auto* icon = new kit::iconView(kit::stockIcon("help", "primary"), 24);
  icon->setFixedSize(28, 28);
  QWidget* text = kit::vbox({kit::heading("Stuck? Send a help report"),
                             kit::smallText("One report holds what went wrong and where. Never your game files.")},
                            0);
  QPushButton* make = kit::button("Make a help report", kit::strokeIcon{}, [this] { showHelp(); });
  make->setObjectName("makeHelpReport");
  kit::panel* p = kit::newPanel(kit::hrow({{icon, 0}, {text, 1}, {make, 0}}, 10), "wizCard", "wizRing");
  p->setObjectName("helpCard");
  return p;
}

}  // namespace screens
