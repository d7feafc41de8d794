// The parts view: rows, headers, states, status lines, bars and each
// part's log with its failure excerpt.
#include "screens/parts.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "base/text.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "report/failure.h"
#include "report/parts.h"
#include "screens/threads.h"

namespace screens {

using namespace kit;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A line the player can tap as a whole: the press and the release both
// inside it make one tap. (A kit-wide tappable row would replace it.)
class tapLine : public QWidget {
 public:
  std::function<void()> tapped;
  tapLine() { setCursor(Qt::PointingHandCursor); }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    e->accept();
    if (tapped) tapped();
  }
};

int inlineSize() { return int(currentTheme().size(QStringLiteral("inlineIcon"))); }

// The build log's own look: small monospace.
QFont monoFont(const QWidget* w) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(int(themeSize(w, QStringLiteral("wizSmall"))));
  return f;
}

// Lines [from, size) of any list of lines, as one text.
template <typename L>
QString joined(const L& lines, size_t from) {
  QString out;
  for (size_t i = from; i < lines.size(); ++i) {
    if (i > from) out += QLatin1Char('\n');
    out += QString::fromUtf8(lines[i].data(), qsizetype(lines[i].size()));
  }
  return out;
}

constexpr size_t shownLines = 500;

void scrollToEnd(QScrollArea* s) {
  // The label's new size is laid out first; then its end is in reach.
  QPointer<QScrollArea> p(s);
  QTimer::singleShot(0, s, [p] {
    if (p) p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
  });
}

// A platform's name as the view's headers show it.
QString platformName(const QString& g) {
  const wording& names = platformNames();
  auto it = names.find(g);
  return it != names.end() ? it->second : g;
}

// The part a row's buttons belong to, for assistive technology, which
// hears every row's "Log" and "Copy" alike: its name, and its platform
// where the view groups the parts by platform.
QString rowOf(const runner::Part& p) {
  QString n = partName(p.Name);
  return p.Group.empty() ? n : n + ", " + platformName(qs(p.Group));
}

void setToggle(QPushButton* b, bool open) {
  b->setText(open ? "Hide log" : "Log");
  b->setIcon(stockIcon(open ? "arrowDropUp" : "arrowDropDown", "foreground").icon());
}

}  // namespace

QString partName(const std::string& name) {
  QString n = qs(name);
  const wording& labels = stageLabels();
  if (auto it = labels.find(n); it != labels.end()) return it->second;
  if (!n.isEmpty()) n[0] = n[0].toUpper();
  return n;
}

const std::map<std::string, QString>& partIcons() {
  static const std::map<std::string, QString> icons{
      {"import", "download"}, {"enhance hud", "photo"}, {"textures", "photo"}, {"setup", "settings"},
      {"generate", "code"},   {"build", "hammer"},      {"package", "package"},
  };
  return icons;
}
const QString kOtherPart = QStringLiteral("list-check");

QString partIcon(const std::string& name) {
  auto it = partIcons().find(name);
  return it != partIcons().end() ? it->second : kOtherPart;
}

QString partStateIcon(runner::PartState s) {
  switch (s) {
    case runner::PartRunning: return {};  // a spinner instead
    case runner::PartDone: return "circle-check";
    case runner::PartFailed: return "circle-x";
    case runner::PartSkipped: return "circle-minus";
    case runner::PartStopped: return "player-stop";
    case runner::PartWaiting: break;
  }
  return "circle-dashed";
}

QString partColor(runner::PartState s) {
  switch (s) {
    case runner::PartRunning: return "primary";
    case runner::PartDone: return "success";
    case runner::PartFailed: return "error";
    case runner::PartStopped: return "warning";
    case runner::PartSkipped:
    case runner::PartWaiting: break;
  }
  return "placeholder";
}

// ---- partRow ------------------------------------------------------------------------

bool partRow::isOpen() const { return detail && !detail->isHidden(); }

void partRow::setOpen(partsView& v, bool want) {
  // A part without lines has nothing to show: its log stays shut.
  if (want && seq <= 0) return;
  v.open[name] = want;
  if (want) {
    fill();
    detail->show();
    scrollToEnd(scroll);
  } else {
    detail->hide();
  }
  setToggle(toggle, want);
  obj->updateGeometry();
}

void partRow::fill() {
  if (!stale) return;
  size_t from = lines.size() > shownLines ? lines.size() - shownLines : 0;
  log->setText(joined(lines, from));
  log->adjustSize();
  stale = false;
}

void partRow::setState(runner::PartState s) {
  if (act) {
    act->Stop();
    act->hide();
    act->deleteLater();
    act = nullptr;
  }
  if (s == runner::PartRunning) {
    act = new spinner(inlineSize(), "primary");
    state->layout()->addWidget(act);
    act->Start();
    stateIcon->hide();
  } else {
    stateIcon->setIcon(tablerIcon(partStateIcon(s), partColor(s)));
    stateIcon->show();
  }
  status->SetColor(partColor(s));
  shown = s;
  fresh = false;
}

void partRow::update(partsView& v, bool ended, runner::Time now, const runner::Part& p) {
  if (fresh || p.State != shown) setState(p.State);

  std::string text = report::partStatus(ended, now, p);
  if (auto it = v.notes.find(p.Name); it != v.notes.end() && !it->second.empty() &&
                                      (p.State == runner::PartRunning || (p.State == runner::PartWaiting && !ended)))
    text += " \u00b7 " + it->second;
  status->SetText(qs(text));

  if (p.State == runner::PartRunning) {
    bar->show();
    if (p.Pct < 0) {
      if (!bar->Pulse()) {
        bar->SetValue(0);
        bar->StartPulse();
      }
    } else {
      bar->StopPulse();
      bar->SetValue(p.Pct / 100.0);
    }
  } else if (!bar->isHidden()) {
    bar->StopPulse();
    bar->hide();
  }

  toggle->setEnabled(p.Seq > 0);

  if (p.Seq != seq) {
    seq = p.Seq;
    lines.assign(p.Lines.begin(), p.Lines.end());
    stale = true;
    if (isOpen()) {
      fill();
      scrollToEnd(scroll);
    }
  }
  // An open log of a rebuilt row (or of the stage that took the
  // placeholder's place) opens once the row has lines to show.
  if (!isOpen()) {
    auto it = v.open.find(name);
    if (it != v.open.end() && it->second) setOpen(v, true);
  }

  if (p.State == runner::PartFailed && p.Seq != saySeq) {
    saySeq = p.Seq;
    size_t n = p.Lines.size();
    size_t from = n > size_t(report::tailLines) ? n - size_t(report::tailLines) : 0;
    std::vector<std::string> tail;
    tail.reserve(n - from);
    for (size_t i = from; i < n; ++i) tail.push_back(p.Lines[i]);
    std::vector<std::string> ex = report::failureExcerpt(tail);
    if (!ex.empty()) {
      if (!saidT) {
        auto* col = static_cast<QVBoxLayout*>(said->layout());
        col->addWidget(kit::bold("What the build said:"));
        // A compiler line with a long path wraps inside the row, at blanks
        // where it can and anywhere else where it must: it is read whole
        // and never widens the page.
        saidT = new kit::pathLabel({.wordsFirst = true, .mono = true, .sizeName = QStringLiteral("wizSmall")});
        saidT->setObjectName("partExcerpt");
        col->addWidget(saidT);
      }
      saidT->SetText(qs(base::join(ex, "\n")));
      said->show();
    }
  }
  if (p.State == runner::PartFailed && !autoOpened) {
    autoOpened = true;
    setOpen(v, true);
  }
}

// ---- partsView -----------------------------------------------------------------------

partsView::partsView(std::function<std::string(size_t)> copy) : copyPart(std::move(copy)) {
  box = new QWidget;
  box->setObjectName("partsBox");
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // Each kind's icon drawn once, as a row draws it: a build's rows are made
  // as it starts, and a kind met there first rendered its icon in the
  // Building page's first paint.
  static bool drawn = false;
  if (!drawn) {
    drawn = true;
    std::vector<QString> names{kOtherPart};
    for (const auto& [part, icon] : partIcons()) names.push_back(icon);
    for (const QString& n : names) iconView(tablerIcon(n, "foreground"), inlineSize()).prepare();
  }
}

void partsView::show(const std::vector<runner::Part>& parts, bool ended, runner::Time now) {
  std::vector<std::string> keys = report::partKeys(parts);
  if (rows.empty() || keys != names) {
    report::carryPlan(open, names, keys);
    build(parts, keys);
  }
  for (size_t i = 0; i < rows.size() && i < parts.size(); ++i) rows[i]->update(*this, ended, now, parts[i]);
}

void partsView::reset() {
  stop();
  rows.clear();
  names.clear();
  open.clear();
  clearBox();
}

void partsView::stop() {
  for (auto& r : rows) {
    if (r->act) r->act->Stop();
    r->bar->StopPulse();
  }
}

void partsView::clearBox() {
  QLayout* col = box->layout();
  while (QLayoutItem* it = col->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      // Later, never now: a tap inside the old row may be what runs.
      w->hide();
      deleteAfterPaints(w);
    }
    delete it;
  }
}

void partsView::build(const std::vector<runner::Part>& parts, const std::vector<std::string>& keys) {
  stop();
  rows.clear();
  names.clear();
  clearBox();

  int nameWidth = 0;
  {
    QLabel probe;
    probe.setTextFormat(Qt::PlainText);
    probe.ensurePolished();
    for (const auto& p : parts) {
      probe.setText(partName(p.Name));
      nameWidth = std::max(nameWidth, probe.minimumSizeHint().width());
    }
  }

  auto* col = static_cast<QVBoxLayout*>(box->layout());
  std::string group;
  for (size_t i = 0; i < parts.size(); ++i) {
    const runner::Part& p = parts[i];
    if (!p.Group.empty() && p.Group != group) {
      QString g = qs(p.Group);
      auto* head = new QWidget;
      head->setObjectName("partsHeader");
      auto* hl = new QHBoxLayout(head);
      hl->setContentsMargins(0, i == 0 ? 0 : 10, 0, 4);
      hl->addWidget(new iconView(platformIcon(g), inlineSize()));
      hl->addWidget(kit::bold(platformName(g)), 1);
      col->addWidget(head);
    }
    group = p.Group;
    auto row = newRow(i, p, keys[i], nameWidth);
    rows.push_back(row);
    names.push_back(keys[i]);
    col->addWidget(row->obj);
  }
  box->updateGeometry();
}

std::shared_ptr<partRow> partsView::newRow(size_t index, const runner::Part& p, const std::string& key,
                                           int nameWidth) {
  auto row = std::make_shared<partRow>();
  std::weak_ptr<partRow> weak = row;
  row->name = key;
  row->index = index;
  partsView* view = this;
  auto toggle = [weak, view] {
    if (auto r = weak.lock()) r->setOpen(*view, !r->isOpen());
  };

  row->obj = new QWidget;
  row->obj->setObjectName("partRow");
  auto* outer = new QVBoxLayout(row->obj);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* line = new tapLine;
  line->tapped = toggle;
  row->line = line;
  auto* hl = new QHBoxLayout(line);
  hl->setContentsMargins(0, 6, 0, 6);
  hl->setSpacing(themeGap() + 2);
  const int icon = inlineSize();
  hl->addWidget(new iconView(tablerIcon(partIcon(p.Name), "foreground"), icon));
  row->nameL = new QLabel(partName(p.Name));
  row->nameL->setTextFormat(Qt::PlainText);
  row->nameL->setObjectName("partName");
  row->nameL->setFixedWidth(nameWidth);
  hl->addWidget(row->nameL);
  row->stateIcon = new iconView(strokeIcon{}, icon);
  row->state = hbox({row->stateIcon});
  row->state->setFixedSize(icon, icon);
  hl->addWidget(row->state);
  row->status = newQuiet("placeholder", "", false);
  row->status->setElide(true);
  row->status->setObjectName("partStatus");
  hl->addWidget(row->status, 1);
  row->toggle = new QPushButton;
  row->toggle->setObjectName("partLog");
  row->toggle->setAccessibleDescription(rowOf(p));
  row->toggle->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
  setImportance(row->toggle, importance::low);
  setToggle(row->toggle, false);
  row->toggle->setEnabled(false);
  QObject::connect(row->toggle, &QPushButton::clicked, row->toggle, toggle);
  hl->addWidget(row->toggle);
  outer->addWidget(line);

  row->bar = newThinBar(0);
  row->bar->hide();
  outer->addWidget(row->bar);

  row->detail = new QWidget;
  row->detail->setObjectName("partDetail");
  auto* dl = new QVBoxLayout(row->detail);
  dl->setContentsMargins(2 * themeGap() + icon, 0, 0, themeGap());
  row->said = new QWidget;
  auto* said = new QVBoxLayout(row->said);
  said->setContentsMargins(0, 0, 0, 0);
  row->said->hide();
  dl->addWidget(row->said);
  row->log = new QLabel;
  row->log->setObjectName("partLogText");
  row->log->setTextFormat(Qt::PlainText);
  row->log->setWordWrap(false);
  row->log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  row->log->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  row->log->setFont(monoFont(row->log));
  row->log->setContentsMargins(8, 6, 8, 6);
  row->scroll = new QScrollArea;
  row->scroll->setWidget(row->log);
  row->scroll->setWidgetResizable(true);
  row->scroll->setFrameShape(QFrame::NoFrame);
  row->scroll->setMinimumHeight(160);
  row->scroll->setMaximumHeight(220);
  // Named as its button reads, with its row, as the row's buttons are.
  row->scroll->setAccessibleName("Log");
  row->scroll->setAccessibleDescription(rowOf(p));
  // A well like the build log's, so the part's lines read apart from the
  // excerpt above them.
  panel* well = newPanel(row->scroll, QStringLiteral("wizPre"), QStringLiteral("wizRing"));
  well->radius = 6;
  well->setPad(1, 1);
  dl->addWidget(well);
  auto* copyRow = new QHBoxLayout;
  copyRow->addStretch(1);
  auto* copy = new QPushButton("Copy");
  copy->setObjectName("partCopy");
  copy->setAccessibleDescription(rowOf(p));
  copy->setIcon(stockIcon("contentCopy", "foreground").icon());
  setImportance(copy, importance::low);
  QObject::connect(copy, &QPushButton::clicked, copy, [weak, view] {
    auto r = weak.lock();
    if (!r || !view->copyPart) return;
    QGuiApplication::clipboard()->setText(qs(view->copyPart(r->index)));
  });
  copyRow->addWidget(copy);
  dl->addLayout(copyRow);
  row->detail->hide();
  outer->addWidget(row->detail);
  outer->addWidget(rule());

  row->fresh = true;
  row->saySeq = -1;
  // A log open before the rebuild opens again in `update`, once the row
  // holds its lines.
  return row;
}

}  // namespace screens
