// The Done page: a card per ready bundle, where a stopped build stopped, the
// finished parts, the way back or on, and the build folder's size line with
// "Free space".
#include "screens/done.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <chrono>

#include <fmt/format.h>

#include "base/files.h"
#include "base/scope.h"
#include "base/text.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/notice.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "kit/taprow.h"
#include "ready/disk.h"
#include "ready/update.h"
#include "report/done.h"
#include "report/launch.h"
#include "report/result.h"
#include "screens/changes.h"
#include "screens/help.h"
#include "screens/dialogs.h"
#include "screens/pagekit.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

report::targetTable table(const kit::wording& w) {
  report::targetTable t;
  for (const auto& [k, v] : w) t[k.toStdString()] = v.toStdString();
  return t;
}

// A bold line that wraps (bold() does not).
QLabel* boldPara(const QString& text) {
  QLabel* l = kit::para(text);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Selectable monospace text that breaks a line anywhere once no blank is
// left to break at, so a long path or compiler line never widens the page.
// (A label breaks only between words.)
kit::pathLabel* monoWrap(const QString& text) {
  auto* t = new kit::pathLabel({.wordsFirst = true, .mono = true});
  t->SetText(text);
  return t;
}

// What the build said: the bold head and the excerpt's lines.
QWidget* saidBlock(const std::vector<std::string>& lines) {
  auto* text = monoWrap(qs(base::join(lines, "\n")));
  text->setObjectName("said");
  return kit::vbox({kit::bold(qs(report::saidHeadText)), text});
}

// "Open the folder" of a bundle: the folder that holds it.
QPushButton* openButton(core& w, const std::string& bundle) {
  QPushButton* open = kit::button("Open the folder", kit::stockIcon("folderOpen", "foreground"), [&w, bundle] {
    std::filesystem::path b = base::pathFrom(bundle);
    if (!b.has_filename()) b = b.parent_path();
    w.openPath(b.parent_path());
  });
  open->setObjectName("openFolder");
  return open;
}

}  // namespace

page& doneView::donePage() {
  host = std::string(hostinfo::thisHost.target);
  launch = report::shellStart;

  inner = new QWidget;
  doneBox = new QVBoxLayout(inner);
  // A little room between the content and the scroll bar.
  doneBox->setContentsMargins(0, 0, 10, 0);
  doneBox->setSpacing(2 * kit::themeGap());

  diskLabel = kit::para("");
  diskLabel->setObjectName("diskLabel");
  freeBtn = new QPushButton("Free space");
  freeBtn->setObjectName("freeBtn");
  QObject::connect(freeBtn, &QPushButton::clicked, freeBtn, [this] { freeSpace(); });
  diskRow = new QWidget(inner);
  {
    auto* l = new QHBoxLayout(diskRow);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(diskLabel, 1);
    l->addWidget(freeBtn, 0, Qt::AlignTop);
  }
  diskRow->hide();

  doneParts = std::make_unique<partsView>([this](size_t i) { return w.partLines(i); });
  doneParts->box->setObjectName("doneParts");
  doneParts->box->setParent(inner);
  doneParts->box->hide();

  scroll = new QScrollArea;
  scroll->setObjectName("donePage");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inner);

  title = "Done";
  obj = scroll;
  return *this;
}

void doneView::fillDone() {
  const std::vector<runner::Part> snap = parts ? parts() : std::vector<runner::Part>{};
  report::doneInputs in;
  in.shown = report::doneResults(w.results, w.buildErr, w.prog, w.st->Target);
  in.buildErr = w.buildErr;
  in.prog = w.prog;
  if (w.buildTail) in.tail = w.buildTail();
  in.partsSay = report::failedPartSays(snap);
  in.update = w.st->Update();
  in.names = table(kit::platformNames());
  in.data = w.cfg->data;
  in.game = w.cfg->game.name;
  const report::doneText t = report::doneTexts(in);

  std::vector<QWidget*> L;
  auto backRow = [this] {
    QPushButton* backB =
        kit::button("Back to review", kit::stockIcon("arrowBack", "foreground"), [this] { w.show(pReview); });
    backB->setObjectName("backToReview");
    QPushButton* again =
        kit::highButton("Try again", kit::stockIcon("viewRefresh", "foreground"), [this] { w.show(pBuild); });
    again->setObjectName("tryAgain");
    return kit::leftRow({backB, again});
  };

  if (!t.ends.empty()) {
    QLabel* head = boldPara(qs(t.endsHead));
    head->setObjectName("endsHead");
    L.push_back(head);
    for (const std::string& e : t.ends) {
      QLabel* l = kit::para(qs(e));
      l->setObjectName("platformEnd");
      L.push_back(l);
    }
  }

  for (const report::doneCard& c : t.cards) {
    if (t.updateCard) {
      std::vector<QWidget*> u = updateDone(c.target, c.bundle);
      if (!u.empty()) {
        L.insert(L.end(), u.begin(), u.end());
        continue;
      }
      // Until the update card lands, an update bundle gets the plain card.
    }
    std::vector<QWidget*> items;
    {
      kit::strokeIcon ic = kit::platformIcon(qs(c.target));
      ic.color = "primary";
      auto* icon = new kit::iconView(ic, 24);
      icon->setFixedSize(28, 28);
      kit::quietText* title = kit::heading(qs(c.title));
      title->setObjectName("cardTitle");
      items.push_back(kit::hrow({{icon, 0}, {title, 1}}, 10));
    }
    auto* path = monoWrap(qs(c.bundle));
    path->setObjectName("bundlePath");
    items.push_back(path);
    const kit::wording& how = c.patch ? kit::updateHowTo() : kit::installSteps();
    if (auto it = how.find(qs(c.target)); it != how.end()) {
      QLabel* l = kit::para(it->second);
      l->setObjectName("applyText");
      items.push_back(l);
    }
    {
      std::string bundle = c.bundle;
      auto* buttons = new QWidget;
      auto* bl = new QHBoxLayout(buttons);
      bl->setContentsMargins(0, 0, 0, 0);
      QPushButton* open = openButton(w, bundle);
      open->setAccessibleDescription(qs(c.title));  // each platform's card has one
      bl->addWidget(open);
      if (c.install) {
        std::string target = c.target;
        QPushButton* install = kit::highButton("Install now", kit::stockIcon("download", "foreground"),
                                               [this, target, bundle] { installNow(target, bundle); });
        install->setObjectName("installNow");
        install->setAccessibleDescription(qs(c.title));
        bl->addWidget(install);
      }
      bl->addStretch(1);
      items.push_back(buttons);
    }
    // The update bundle's notes on a device with another version come with
    // the update card (`updateDone`).
    if (!c.saves.empty()) {
      kit::quietText* s = hintText(qs(c.saves));
      s->setObjectName("savesHint");
      items.push_back(s);
    }
    kit::panel* p = kit::card(items);
    p->setObjectName("resultCard");
    L.push_back(p);
  }

  if (t.disk) L.push_back(diskRow);

  if (t.stop == report::doneStop::canceled) {
    QLabel* head = boldPara(qs(t.stopHead));
    head->setObjectName("stopHead");
    L.push_back(head);
    doneChecklist(L, snap);
    L.push_back(backRow());
    L.push_back(kit::para(qs(report::againText)));
  } else if (t.stop == report::doneStop::failed) {
    // Plain text: the step's name comes from the build's output.
    kit::quietText* head = kit::heading(qs(t.stopHead));
    head->SetColor("error");
    head->setObjectName("stopHead");
    L.push_back(head);
    doneChecklist(L, snap);
    if (!t.said.empty()) L.push_back(saidBlock(t.said));
    if (QWidget* h = help.helpCard()) L.push_back(h);
    L.push_back(backRow());
    L.push_back(kit::para(qs(report::againText)));
    if (!t.diskNote.empty()) {
      QLabel* d = kit::para(qs(t.diskNote));
      d->setObjectName("diskNote");
      L.push_back(d);
    } else if (in.update) {
      std::vector<QWidget*> u = updateRefused(t.refused);
      L.insert(L.end(), u.begin(), u.end());
    }
  }

  kit::notice* n = kit::noticeBox(qs(t.notice[0]), qs(t.notice[1]), qs(t.notice[2]));
  n->setObjectName("closingNotice");
  L.push_back(kit::spaced(n));

  // Replace the page's content; the disk row and the parts are kept for
  // the next fill.
  releaseKept(inner, {diskRow, doneParts->box});
  refillBox(doneBox, {diskRow, doneParts->box}, L);
  if (t.disk) showDisk();

  w.retitle(pDone, t.title);

  // A build has ended: an open help page follows the new state.
  w.renewHelp();
}

void doneView::doneChecklist(std::vector<QWidget*>& L, const std::vector<runner::Part>& parts) {
  if (parts.empty()) return;
  // The parts' times stand still at the build's end.
  doneParts->show(parts, true, w.buildEnd.value_or(runner::Clock::now()));
  L.push_back(doneParts->box);
}

void doneView::installNow(const std::string& target, const std::string& bundle) {
  // Only a Windows bundle is installed from here; the other platforms'
  // bundles are installed on their own devices.
  if (target != "windows") return;
  auto program = report::installProgram(target, base::pathFrom(bundle), w.out, host);
  if (!program) {
    w.errorBox(program.error());
    return;
  }
  w.Logf("install: starting {}", base::pathText(*program));
  auto start = launch;
  std::filesystem::path p = *program;
  // A refusal is reported on this page's window, so it goes with the page.
  const ticket t = asks.lasting();
  auto failed = [this](const base::Error& err) {  // GUI thread only, through the ticket
    if (base::is(err, base::errCanceled)) {
      w.Logf("install: {}", err.message());
      return;
    }
    w.errorBox(err);
  };
  w.async([start, p, t, failed] {
    base::Status ok = start ? start(p) : base::fail("start " + base::pathText(p) + ": no way to start it");
    if (ok) return;
    t.answer([failed, err = ok.error()] { failed(err); });
  });
}

// ---- the update card ------------------------------------------------------------------

std::vector<QWidget*> doneView::updateDone(const std::string& target, const std::string& bundle) {
  std::vector<QWidget*> L;
  const std::optional<runner::PlanBase> base = changes.changesBase();
  const std::string device = wordFor(kit::deviceNames(), target).toStdString();
  {
    auto* icon = new kit::iconView(kit::stockIcon("confirm", "success"), 44);
    icon->setFixedSize(44, 44);
    QLabel* line = kit::para(qs(ready::updateFor(device, base ? &*base : nullptr, w.plan ? &*w.plan : nullptr)));
    line->setObjectName("updateFor");
    // The line fills the row's height and centres its text itself; the
    // icon, of a fixed size, is centred beside it.
    L.push_back(kit::hrow({{icon, 0}, {line, 1}}, 10, Qt::Alignment()));
  }

  std::vector<QWidget*> items;
  kit::quietText* title = kit::heading("Put it on the device");
  title->setObjectName("cardTitle");
  items.push_back(title);
  if (auto it = kit::updateSteps().find(qs(target)); it != kit::updateSteps().end()) {
    int n = 0;
    for (const QString& md : {it->second.first, it->second.second}) {
      kit::panel* num = kit::badge(kit::pill::plain, QString::number(++n));
      num->setObjectName("stepNumber");
      // The steps are the wizard's own Markdown.
      auto* text = new QLabel;
      text->setTextFormat(Qt::MarkdownText);
      text->setText(md);
      text->setWordWrap(true);
      text->setObjectName("updateStep");
      items.push_back(kit::hrow({{num, 0}, {text, 1}}, 10));
    }
  }
  auto* path = monoWrap(qs(bundle));
  path->setObjectName("bundlePath");
  items.push_back(path);
  {
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    if (target == "windows" && w.baseIsInstall()) {
      QPushButton* apply = kit::highButton("Apply on this computer", kit::stockIcon("download", "foreground"),
                                           [this, target, bundle] { installNow(target, bundle); });
      apply->setObjectName("applyHere");
      bl->addWidget(apply);
    }
    bl->addWidget(openButton(w, bundle));
    bl->addStretch(1);
    items.push_back(buttons);
  }
  kit::panel* c = kit::card(items);
  c->setObjectName("updateCard");
  L.push_back(c);

  QWidget* refuses = kit::stateLine(
      kit::lineState::info, "If the device has another version, the update refuses and changes nothing. Make a Fresh build then.");
  refuses->setObjectName("refusesNote");
  L.push_back(refuses);
  if (const std::string note = changes.overrideNote(); !note.empty()) {
    QWidget* n = kit::stateLine(kit::lineState::warning, breakable(qs(note)));
    n->setObjectName("overrideNote");
    L.push_back(n);
  }
  if (auto d = w.cfg->data.find(target); d != w.cfg->data.end() && !d->second.empty()) {
    kit::quietText* s =
        hintText(qs(fmt::format("Saves and settings live in {} on the computer you install it on.", d->second)));
    s->setObjectName("savesHint");
    L.push_back(s);
  }
  return L;
}

std::vector<QWidget*> doneView::updateRefused(const std::string& code) {
  if (code.empty() || code == "disk") return {};
  QLabel* l = kit::para("This update cannot be made for that build. A Fresh build makes the complete installer.");
  l->setObjectName("refusedText");
  return {l, kit::leftRow({freshButton(w, true)})};
}

// ---- the build folder's size and freeing space ----------------------------------------------

void doneView::measure(const ticket& t, std::optional<int64_t> freed) {
  auto size = w.treeSize;
  std::filesystem::path dir = w.root;
  auto shown = [this, freed](uint64_t bytes) {  // GUI thread only, through the ticket
    if (!diskLabel) return;
    diskLabel->setText(qs(freed ? ready::diskFreed(*freed, bytes) : ready::diskSize(bytes)));
  };
  w.async([size, dir, t, shown] {
    uint64_t bytes = size ? size(dir) : 0;
    t.answer([shown, bytes] { shown(bytes); });
  });
}

void doneView::showDisk() {
  guiOnly();
  if (!diskLabel) return;
  const ticket t = asks.take(diskRun);
  diskLabel->setText(qs(ready::diskMeasuring));
  measure(t, std::nullopt);
}

void doneView::freeSpace() {
  guiOnly();
  auto* q = new QMessageBox(QMessageBox::Question, qs(ready::freeTitle), qs(ready::freeText),
                            QMessageBox::Yes | QMessageBox::No, w.window());
  q->setObjectName("freeConfirm");
  q->setAttribute(Qt::WA_DeleteOnClose);
  q->setTextFormat(Qt::PlainText);
  QObject::connect(q, &QMessageBox::finished, q, [this, q](int) {
    if (q->clickedButton() == q->button(QMessageBox::Yes)) runClean();
  });
  showOver(q);
}

void doneView::runClean() {
  guiOnly();
  if (!w.env) return;
  runner::Runner r = w.env->Runner;
  freeBtn->setEnabled(false);
  diskLabel->setText(qs(ready::diskFreeing));
  auto hook = w.cleanRun;
  // Every clean's answer is shown: a clean has no generation of its own.
  const ticket t = asks.lasting();
  auto answer = [this](const base::Result<int64_t>& freed) {  // GUI thread only, through the ticket
    freeBtn->setEnabled(true);
    if (!freed) {
      w.Logf("free space: {}", freed.error().message());
      diskLabel->setText(qs(ready::diskNotFreed));
      return;
    }
    w.Logf("free space: {} bytes", *freed);
    // A measure still under way counts what the clean deleted: drop it.
    measure(asks.take(diskRun), *freed);
  };
  w.async([hook, r, t, answer] {
    base::Result<int64_t> freed = hook ? hook(r) : base::Result<int64_t>(base::fail("no clean to run"));
    t.answer([answer, freed] { answer(freed); });
  });
}

}  // namespace screens
