// The Done page: a card per ready bundle, where a stopped build stopped, the
// finished parts, and the way back or on.
#include "screens/done.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <chrono>

#include <fmt/format.h>

#include "base/files.h"
#include "base/scope.h"
#include "base/text.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/notice.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "ready/update.h"
#include "report/done.h"
#include "report/launch.h"
#include "report/result.h"
#include "screens/frame.h"
#include "screens/updatebits.h"
#include "kit/taprow.h"
#include "screens/wizard.h"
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

// A quiet hint line under a card's text.
quietText* hint(const QString& text) {
  auto* q = new quietText(QStringLiteral("placeholder"), QStringLiteral("helperText"), false);
  q->setWordWrap(true);
  q->SetText(text);
  return q;
}

// A bold line that wraps (bold() does not).
QLabel* boldPara(const QString& text) {
  QLabel* l = para(text);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Selectable monospace text that breaks a line anywhere once no blank is
// left to break at, so a long path or compiler line never widens the page.
// (A label breaks only between words.)
pathLabel* monoWrap(const QString& text) {
  auto* t = new pathLabel({.wordsFirst = true, .mono = true});
  t->SetText(text);
  return t;
}

// What the build said: the bold head and the excerpt's lines.
QWidget* saidBlock(const std::vector<std::string>& lines) {
  auto* text = monoWrap(qs(base::join(lines, "\n")));
  text->setObjectName("said");
  return vbox({bold(qs(report::saidHeadText)), text});
}

}  // namespace

page Wizard::donePage() {
  done.host = std::string(hostTarget());
  done.launch = report::shellStart;

  done.inner = new QWidget;
  done.doneBox = new QVBoxLayout(done.inner);
  // A little room between the content and the scroll bar.
  done.doneBox->setContentsMargins(0, 0, 10, 0);
  done.doneBox->setSpacing(2 * themeGap());

  done.diskLabel = para("");
  done.diskLabel->setObjectName("diskLabel");
  done.freeBtn = new QPushButton("Free space");
  done.freeBtn->setObjectName("freeBtn");
  QObject::connect(done.freeBtn, &QPushButton::clicked, this, [this] { freeSpace(); });
  done.diskRow = new QWidget(done.inner);
  {
    auto* l = new QHBoxLayout(done.diskRow);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(done.diskLabel, 1);
    l->addWidget(done.freeBtn, 0, Qt::AlignTop);
  }
  done.diskRow->hide();

  done.doneParts = std::make_unique<partsView>([this](size_t i) { return partLines(i); });
  done.doneParts->box->setObjectName("doneParts");
  done.doneParts->box->setParent(done.inner);
  done.doneParts->box->hide();

  done.scroll = new QScrollArea;
  done.scroll->setObjectName("donePage");
  done.scroll->setWidgetResizable(true);
  done.scroll->setFrameShape(QFrame::NoFrame);
  done.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  done.scroll->setWidget(done.inner);

  page p;
  p.title = "Done";
  p.obj = done.scroll;
  p.next = "Quit";
  return p;
}

void Wizard::fillDone() {
  const std::vector<runner::Part> snap = done.parts ? done.parts() : std::vector<runner::Part>{};
  report::doneInputs in;
  in.shown = report::doneResults(results, buildErr, prog, st->Target);
  in.buildErr = buildErr;
  in.prog = prog;
  if (buildTail) in.tail = buildTail();
  in.partsSay = report::failedPartSays(snap);
  in.update = st->Update();
  in.names = table(platformNames());
  in.data = cfg->data;
  in.game = cfg->game.name;
  const report::doneText t = report::doneTexts(in);

  std::vector<QWidget*> L;
  auto backRow = [this] {
    QPushButton* backB = button("Back to review", stockIcon("arrowBack", "foreground"), [this] { show(pReview); });
    backB->setObjectName("backToReview");
    QPushButton* again = highButton("Try again", stockIcon("viewRefresh", "foreground"), [this] { show(pBuild); });
    again->setObjectName("tryAgain");
    return leftRow({backB, again});
  };

  if (!t.ends.empty()) {
    QLabel* head = boldPara(qs(t.endsHead));
    head->setObjectName("endsHead");
    L.push_back(head);
    for (const std::string& e : t.ends) {
      QLabel* l = para(qs(e));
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
      strokeIcon ic = platformIcon(qs(c.target));
      ic.color = "primary";
      auto* icon = new iconView(ic, 24);
      icon->setFixedSize(28, 28);
      quietText* title = heading(qs(c.title));
      title->setObjectName("cardTitle");
      items.push_back(hrow({{icon, 0}, {title, 1}}, 10));
    }
    auto* path = monoWrap(qs(c.bundle));
    path->setObjectName("bundlePath");
    items.push_back(path);
    const kit::wording& how = c.patch ? updateHowTo() : installSteps();
    if (auto it = how.find(qs(c.target)); it != how.end()) {
      QLabel* l = para(it->second);
      l->setObjectName("applyText");
      items.push_back(l);
    }
    {
      std::string bundle = c.bundle;
      QPushButton* open =
          button("Open the folder", stockIcon("folderOpen", "foreground"), [this, bundle] {
            fs::path b = base::pathFrom(bundle);
            if (!b.has_filename()) b = b.parent_path();
            openPath(b.parent_path());
          });
      open->setObjectName("openFolder");
      auto* buttons = new QWidget;
      auto* bl = new QHBoxLayout(buttons);
      bl->setContentsMargins(0, 0, 0, 0);
      bl->addWidget(open);
      if (c.install) {
        std::string target = c.target;
        QPushButton* install = highButton("Install now", stockIcon("download", "foreground"),
                                          [this, target, bundle] { installNow(target, bundle); });
        install->setObjectName("installNow");
        bl->addWidget(install);
      }
      bl->addStretch(1);
      items.push_back(buttons);
    }
    // The update bundle's notes on a device with another version come with
    // the update card (`updateDone`).
    if (!c.saves.empty()) {
      quietText* s = hint(qs(c.saves));
      s->setObjectName("savesHint");
      items.push_back(s);
    }
    panel* p = card(items);
    p->setObjectName("resultCard");
    L.push_back(p);
  }

  if (t.disk) L.push_back(done.diskRow);

  if (t.stop == report::doneStop::canceled) {
    QLabel* head = boldPara(qs(t.stopHead));
    head->setObjectName("stopHead");
    L.push_back(head);
    doneChecklist(L, snap);
    L.push_back(backRow());
    L.push_back(para(qs(report::againText)));
  } else if (t.stop == report::doneStop::failed) {
    // Plain text: the step's name comes from the build's output.
    quietText* head = heading(qs(t.stopHead));
    head->SetColor("error");
    head->setObjectName("stopHead");
    L.push_back(head);
    doneChecklist(L, snap);
    if (!t.said.empty()) L.push_back(saidBlock(t.said));
    if (QWidget* h = helpV.helpCard()) L.push_back(h);
    L.push_back(backRow());
    L.push_back(para(qs(report::againText)));
    if (!t.diskNote.empty()) {
      QLabel* d = para(qs(t.diskNote));
      d->setObjectName("diskNote");
      L.push_back(d);
    } else if (in.update) {
      std::vector<QWidget*> u = updateRefused(t.refused);
      L.insert(L.end(), u.begin(), u.end());
    }
  }

  notice* n = noticeBox(qs(t.notice[0]), qs(t.notice[1]), qs(t.notice[2]));
  n->setObjectName("closingNotice");
  L.push_back(spaced(n));

  // Replace the page's content; the disk row and the parts are kept for
  // the next fill.
  releaseKept(done.inner, {done.diskRow, done.doneParts->box});
  refillBox(done.doneBox, {done.diskRow, done.doneParts->box}, L);
  if (t.disk) showDisk();

  pages[pDone].title = t.title;
  if (cur == pDone) setTitle(*this, t.title, false);

  // A build has ended: an open help page follows the new state, once the
  // end has been handled (the Done page may come to the front after this).
  if (helpOpen)
    onGui(QPointer<QObject>(this), [this] {
      if (!helpOpen) return;
      helpV.helpPage(helpV.helpErr);
      helpChrome();
    });
}

void Wizard::doneChecklist(std::vector<QWidget*>& L, const std::vector<runner::Part>& parts) {
  if (parts.empty()) return;
  // The parts' times stand still at the build's end.
  done.doneParts->show(parts, true, buildEnd.value_or(runner::Clock::now()));
  L.push_back(done.doneParts->box);
}

void Wizard::installNow(const std::string& target, const std::string& bundle) {
  // Only a Windows bundle is installed from here; the other platforms'
  // bundles are installed on their own devices.
  if (target != "windows") return;
  auto program = report::installProgram(target, base::pathFrom(bundle), out, done.host);
  if (!program) {
    errorBox(program.error());
    return;
  }
  Logf("install: starting {}", base::pathText(*program));
  auto launch = done.launch;
  fs::path p = *program;
  QPointer<QObject> guard(this);
  async([launch, p, guard, this] {
    base::Status ok = launch ? launch(p) : base::fail("start " + base::pathText(p) + ": no way to start it");
    if (ok) return;
    base::Error err = ok.error();
    onGui(guard, [this, err] {
      if (base::is(err, base::errCanceled)) {
        Logf("install: {}", err.message());
        return;
      }
      errorBox(err);
    });
  });
}

// ---- the update card ------------------------------------------------------------------

std::vector<QWidget*> Wizard::updateDone(const std::string& target, const std::string& bundle) {
  std::vector<QWidget*> L;
  const std::optional<runner::PlanBase> base = changes.changesBase();
  const std::string device = wordFor(deviceNames(), target).toStdString();
  {
    auto* icon = new iconView(stockIcon("confirm", "success"), 44);
    icon->setFixedSize(44, 44);
    QLabel* line = para(qs(ready::updateFor(device, base ? &*base : nullptr, plan ? &*plan : nullptr)));
    line->setObjectName("updateFor");
    auto* text = new QWidget;
    auto* tl = new QVBoxLayout(text);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addStretch(1);
    tl->addWidget(line);
    tl->addStretch(1);
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(10);
    hl->addWidget(icon, 0, Qt::AlignVCenter);
    hl->addWidget(text, 1);
    L.push_back(head);
  }

  std::vector<QWidget*> items;
  quietText* title = heading("Put it on the device");
  title->setObjectName("cardTitle");
  items.push_back(title);
  if (auto it = updateSteps().find(qs(target)); it != updateSteps().end()) {
    int n = 0;
    for (const QString& md : {it->second.first, it->second.second}) {
      panel* num = badge(pillPlain, QString::number(++n));
      num->setObjectName("stepNumber");
      // The steps are the wizard's own Markdown.
      auto* text = new QLabel;
      text->setTextFormat(Qt::MarkdownText);
      text->setText(md);
      text->setWordWrap(true);
      text->setObjectName("updateStep");
      auto* step = new QWidget;
      auto* sl = new QHBoxLayout(step);
      sl->setContentsMargins(0, 0, 0, 0);
      sl->setSpacing(10);
      sl->addWidget(num, 0, Qt::AlignVCenter);
      sl->addWidget(text, 1);
      items.push_back(step);
    }
  }
  auto* path = monoWrap(qs(bundle));
  path->setObjectName("bundlePath");
  items.push_back(path);
  {
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    if (target == "windows" && baseIsInstall()) {
      QPushButton* apply = highButton("Apply on this computer", stockIcon("download", "foreground"),
                                      [this, target, bundle] { installNow(target, bundle); });
      apply->setObjectName("applyHere");
      bl->addWidget(apply);
    }
    QPushButton* open = button("Open the folder", stockIcon("folderOpen", "foreground"), [this, bundle] {
      fs::path b = base::pathFrom(bundle);
      if (!b.has_filename()) b = b.parent_path();
      openPath(b.parent_path());
    });
    open->setObjectName("openFolder");
    bl->addWidget(open);
    bl->addStretch(1);
    items.push_back(buttons);
  }
  panel* c = card(items);
  c->setObjectName("updateCard");
  L.push_back(c);

  QWidget* refuses =
      stateLine(2, "If the device has another version, the update refuses and changes nothing. Make a Fresh build then.");
  refuses->setObjectName("refusesNote");
  L.push_back(refuses);
  if (const std::string note = changes.overrideNote(); !note.empty()) {
    QWidget* n = stateLine(3, breakable(qs(note)));
    n->setObjectName("overrideNote");
    L.push_back(n);
  }
  if (auto d = cfg->data.find(target); d != cfg->data.end() && !d->second.empty()) {
    quietText* s = hint(qs(fmt::format("Saves and settings live in {} on the computer you install it on.", d->second)));
    s->setObjectName("savesHint");
    L.push_back(s);
  }
  return L;
}

std::vector<QWidget*> Wizard::updateRefused(const std::string& code) {
  if (code.empty() || code == "disk") return {};
  QLabel* l = para("This update cannot be made for that build. A Fresh build makes the complete installer.");
  l->setObjectName("refusedText");
  return {l, leftRow({freshButton(*this, true)})};
}

}  // namespace screens
