// The page frame: header (game, sub line, status chip, help, steps, title)
// and footer (Back, Next or Cancel, credits, version), and the window they
// sit in.
#include "screens/frame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/chip.h"
#include "kit/pill.h"
#include "model/banner.h"
#include "ready/update.h"
#include "kit/credits.h"
#include "kit/icons.h"
#include "kit/keys.h"
#include "screens/mainwindow.h"
#include "kit/outline.h"
#include "kit/palette.h"
#include "kit/text.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/stepper.h"
#include "kit/tip.h"
#include "screens/dialogs.h"
#include "ready/targets.h"
#include "screens/threads.h"
#include "screens/pagekit.h"
#include "screens/wizard.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The chip while getting ready runs: the first look it shows, on the first Next.
const char* const readyingText = "Getting your computer ready\u2026";

QWidget* padded(QWidget* inner, int top, int bottom, int left, int right) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(left, top, right, bottom);
  l->setSpacing(0);
  l->addWidget(inner);
  return w;
}

// The padding a text box of the toolkit holds above and below its text.
int boxPadding(const QWidget* w) { return static_cast<int>(themeSize(w, "innerPadding")); }

}  // namespace

// ---- small widget functions ------------------------------------------------------------



std::pair<int, int> creditsFit(int w, int h) {
  QSize s = creditsSize(QSize(w, h));
  return {s.width(), s.height()};
}

// ---- the controller's frame ---------------------------------------------------------------

std::string stepLabel(int i) {
  switch (i) {
    case pGame: return "Your game";
    case pPlatforms: return "Platforms";
    case pOptions: return "Options";
    case pReview: return "Review";
    case pDevice: return "Device";
    case pChanges: return "Changes";
    default: return "";
  }
}

size_t Wizard::wantedTargets() const { return st->Builds().size(); }

QWidget* Wizard::header() {
  auto* top = new QWidget;
  auto* col = new QVBoxLayout(top);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The header row: icon, name and sub line on the left; chip and help right.
  auto* rowW = new QWidget;
  auto* row = new QHBoxLayout(rowW);
  row->setContentsMargins(16, 10, 16, 10);
  QIcon appIcon = app ? app->windowIcon() : QIcon();
  appTile = appIcon.isNull() ? iconTile(stockIcon("computer", "foreground"), 32) : iconTile(appIcon, 32);
  appTile->setObjectName("appTile");
  row->addWidget(appTile, 0, Qt::AlignVCenter);
  auto* names = new QWidget;
  auto* namesCol = new QVBoxLayout(names);
  namesCol->setContentsMargins(0, 0, 0, 0);
  // The sub line overlaps the name's text box by 6 units. A text box here
  // is the text alone, while the toolkit's boxes hold "innerPadding" above
  // and below it: two such boxes 6 units into each other leave
  // 2 × innerPadding − 6 between the two texts.
  namesCol->setSpacing(std::max(0, 2 * boxPadding(names) - 6));
  quietText* game = newQuiet("foreground", "text", true);
  game->setWrap(true);
  game->SetText(qs(opt.Cfg.game.name));
  game->setObjectName("gameName");
  namesCol->addWidget(game);
  headSub = smallText("");
  headSub->setObjectName("headSub");
  namesCol->addWidget(headSub);
  row->addWidget(names, 1, Qt::AlignVCenter);
  headRow = row;  // the chip joins it, before help, once the window is up
  help = new QPushButton("Get help");
  help->setIcon(stockIcon("help", "foreground").icon());
  setImportance(help, importance::low);
  QObject::connect(help, &QPushButton::clicked, this, [this] { helpV.showHelp(); });
  row->addWidget(help, 0, Qt::AlignVCenter);
  col->addWidget(rowW);

  if (opt.Source) {
    std::string banner = model::SourceBanner(opt.Source->Commit, opt.Source->Dirty, opt.Source->Local.Path);
    col->addWidget(padded(blockedLine(qs(banner)), 0, 6, 16, 16));
  }
  col->addWidget(rule());

  auto* lower = new QWidget;
  auto* lowerCol = new QVBoxLayout(lower);
  lowerCol->setContentsMargins(22, 12, 22, 0);
  headLower = lowerCol;  // the steps join it, first, once the window is up
  lowerCol->addSpacing(6);
  title = new kit::wrapLabel;
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setObjectName("pageTitle");
  lowerCol->addWidget(title);
  col->addWidget(lower);
  return top;
}

QWidget* Wizard::bottom() {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(rule());

  auto* rows = new QWidget;
  auto* stack = new QStackedLayout(rows);
  stack->setStackingMode(QStackedLayout::StackAll);
  rows->setContentsMargins(16, 8, 16, 0);

  navRow = new QWidget;
  auto* nav = new QHBoxLayout(navRow);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->addWidget(back);
  nav->addStretch(1);
  QPushButton* heart = new QPushButton(QString::fromUtf8("\u2665\uFE0F Open-source"));
  credits = heart;
  credits->setObjectName("credits");
  QObject::connect(credits, &QPushButton::clicked, this, [this] {
    std::vector<creditEntry> list;
    for (const gamecfg::Credit& c : opt.Cfg.CreditList())
      list.push_back({qs(c.name), qs(c.role), qs(c.license), qs(c.url)});
    QDialog* d = creditsDialog(win, list, [this](const QUrl& u) { openLink(u.toString().toStdString()); });
    creditsD = d;
    fitDialogs(win->size());
    showOver(d);
  });
  nav->addWidget(newOutlineButton(credits));
  nav->addStretch(1);
  auto* right = new QWidget;
  auto* rightStack = new QStackedLayout(right);
  rightStack->setStackingMode(QStackedLayout::StackAll);
  rightStack->addWidget(nextObj);
  cancelBtn = new QPushButton("Cancel");
  cancelBtn->setObjectName("cancelBuild");
  QObject::connect(cancelBtn, &QPushButton::clicked, this, [this] {
    if (building) build.stopDialog()->open();
  });
  cancelBtn->hide();
  rightStack->addWidget(cancelBtn);
  nav->addWidget(right);
  stack->addWidget(navRow);

  QPushButton* leave = new QPushButton("Back");
  leave->setIcon(stockIcon("arrowBack", "foreground").icon());
  QObject::connect(leave, &QPushButton::clicked, this, [this] { helpV.closeHelp(); });
  // Escape leaves help as Escape leaves a dialog; it works while the
  // button shows.
  leave->setShortcut(QKeySequence(Qt::Key_Escape));
  helpNav = leftRow({leave});
  helpNav->hide();
  stack->addWidget(helpNav);
  col->addWidget(rows);

  footer = newQuiet("placeholder", "helperText", false);
  footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  footer->setElide(true);
  footer->setObjectName("versionLine");
  std::string line = opt.Cfg.release.dev ? fmt::format("Build wizard {} (developer build)", opt.Version)
                                         : fmt::format("Build wizard {}", opt.Version);
  footer->SetText(qs(line));
  // The version line's box moves up by twice the theme's padding, into the
  // gap of one padding that parts it from the row above; its text keeps the
  // box's inner padding (see the header's names), and the box has nothing
  // below it.
  const int pad = static_cast<int>(themeSize(w, "padding"));
  col->addWidget(padded(footer, std::max(0, pad + boxPadding(w) - 2 * pad), boxPadding(w), 0, 16));
  return w;
}

void Wizard::setAppIcon(const QIcon& icon) {
  guiOnly();
  if (icon.isNull()) return;
  // A window's icon goes to the display whole, as a property of the window
  // (a quarter of a megabyte for this one, converted first): given before
  // the window is shown, it holds the showing up. It follows the first
  // paint instead, before the rest that waits for it. The application takes
  // it only once the window has its own: a window made while the application
  // has an icon is sent that icon, and its own again right after.
  auto give = [this, icon] {
    if (win) win->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
  };
  if (win && !win->hasPainted())
    win->painted = [give, then = std::move(win->painted)] {
      give();
      if (then) then();
    };
  else
    give();
  if (!appTile || !appTile->parentWidget()) return;
  QWidget* tile = iconTile(icon, 32);
  tile->setObjectName("appTile");
  delete appTile->parentWidget()->layout()->replaceWidget(appTile, tile);
  delete appTile;
  appTile = tile;
}

// The chip and the steps, hidden on Welcome, are made once the window is up
// (or with the later pages), rather than styled and laid out before it is
// shown. Hidden, they take no room: the header looks the same before.
void Wizard::laterChrome() {
  guiOnly();
  if (chipW || !headRow || !headLower) return;
  chipW = newChip();
  chipW->setObjectName("chip");
  chipW->hide();
  headRow->insertWidget(headRow->indexOf(help), chipW, 0, Qt::AlignVCenter);
  stepRow = new QWidget;
  stepRow->hide();
  auto* sr = new QHBoxLayout(stepRow);
  sr->setContentsMargins(0, 0, 0, 0);
  steps = newStepper();
  sr->addWidget(steps, 1);
  step = newQuiet("placeholder", "wizSmall", false);
  step->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  step->setObjectName("stepText");
  sr->addWidget(step, 0, Qt::AlignBottom);
  headLower->insertWidget(0, stepRow);
  showSteps(cur);
  showChip();
}

void Wizard::showSteps(int i) {
  if (!steps) return;
  QStringList labels;
  int pos = -1;
  for (int p : order()) {
    std::string l = stepLabel(p);
    if (l.empty()) continue;
    if (p == i) pos = static_cast<int>(labels.size());
    labels.push_back(qs(l));
  }
  if (pos < 0) {
    stepRow->hide();
    step->SetText("");
    // Once the window is up, the road's steps are made while hidden
    // (Welcome has none), so the first page with steps only shows them.
    if (win && win->isVisible() && steps->names != labels) steps->set(labels, 0);
    return;
  }
  steps->set(labels, pos);
  step->SetText(qs(fmt::format("Step {} of {}", pos + 1, labels.size())));
  stepRow->show();
}

void Wizard::showHeadSub() {
  const char* text = "Build wizard";
  if (cur != pWelcome) {
    if (st->Path == "update")
      text = "Play \u00b7 Update build";
    else if (!st->Path.empty())
      text = "Play \u00b7 Fresh build";
  }
  headSub->SetText(QString::fromUtf8(text));
}

void Wizard::showChip() {
  guiOnly();
  if (!chipW) return;
  if (checking) {
    chipW->set(pill::running, QString::fromUtf8(readyingText));
    return;
  }
  bool hasFix = checksErr && platforms.fixFirst().has_value();
  if (checksErr && !hasFix) {
    chipW->set(pill::bad, "Getting ready stopped");
    return;
  }
  if (hasFix || (doctor && okTargets().size() < wantedTargets())) {
    chipW->set(pill::warn, "One thing needs you");
    return;
  }
  if (doctor) {
    chipW->set(pill::ok, "Your computer is ready");
    return;
  }
  chipW->set(pill::neutral, "");
}




namespace {

// The title's font, big (Welcome's) or not. A new font lays the header out
// again: it is set only when the size changes.
void titleFont(Wizard& w, bool big) {
  QFont f = w.title->font();
  const int px = static_cast<int>(themeSize(w.title, big ? "wizHeadingBig" : "wizHeading"));
  if (!f.bold() || f.pixelSize() != px) {
    f.setBold(true);
    f.setPixelSize(px);
    w.title->setFont(f);
  }
}

}  // namespace

void setTitle(Wizard& w, const std::string& text, bool big) {
  w.title->setText(qs(text));
  titleFont(w, big);
  w.title->update();
}




void hideTip(Wizard& w) {
  if (w.tips) w.tips->hide(nullptr);
}

// ---- help mode's frame ------------------------------------------------------------

namespace {

// The help area holds `only` alone, or nothing: an older help page on its
// way out leaves at once rather than once it is deleted.
void holdOnly(QStackedWidget* area, QWidget* only) {
  for (int i = area->count() - 1; i >= 0; --i)
    if (QWidget* old = area->widget(i); old != only) area->removeWidget(old);
  if (!only) return;
  if (area->indexOf(only) < 0) area->addWidget(only);
  area->setCurrentWidget(only);
}

}  // namespace

void Wizard::helpChrome() {
  guiOnly();
  hideTip(*this);
  holdOnly(helpView, helpV.helpBody);
  pageArea->hide();
  body->hide();
  helpView->show();
  navRow->hide();
  helpNav->show();
  help->setEnabled(false);
  // The focus goes to the help page's first control, and stays where the
  // player moved it within the page while the page beneath changes.
  if (QWidget* f = win->focusWidget(); !f || !helpView->isAncestorOf(f)) kit::focusFirst(helpView);
  bool plain = helpV.helpErr || (!building && !buildErr && cur != pBuild && cur != pDone);
  setTitle(*this, plain ? "Get help" : "Get help with this build", false);
  if (stepRow) stepRow->hide();
}

void Wizard::pageChrome() {
  guiOnly();
  holdOnly(helpView, nullptr);
  helpView->hide();
  helpNav->hide();
  navRow->show();
  body->show();
  pageArea->show();
  help->setEnabled(true);
  render(cur);
  // Back to the control that opened help, or, when it has gone from view
  // (the page changed beneath), to the page's first.
  QWidget* opener = helpV.opener;
  if (opener && opener->window() == win && opener->isVisible() && opener->isEnabled())
    opener->setFocus(Qt::OtherFocusReason);
  else
    focusPage();
}

std::string Wizard::pageTitle() const { return pages[static_cast<size_t>(cur)]->title; }

QWidget* Wizard::window() { return win; }

void Wizard::laterPages() {
  guiOnly();
  laterChrome();
  welcome.folderRows();
  if (pages.size() != 1) return;
  // One by one: a page built may ask for the pages, which are then under
  // way and not built again.
  pages.push_back(&checks.checksPage());
  pages.push_back(&game.dumpPage());
  pages.push_back(&platforms.targetPage());
  pages.push_back(&options.optionsPage());
  pages.push_back(&review.summaryPage(tips));
  pages.push_back(&build.buildPage());
  pages.push_back(&done.donePage());
  pages.push_back(&device.basePage());
  pages.push_back(&changes.changesPage());
  for (size_t i = 1; i < pages.size(); ++i)
    if (pages[i]->obj) body->addWidget(pages[i]->obj);
}


void settleLayouts() {
  // Each layout's request asks its parent's in turn, up to the window, as
  // a request posted anew that the round under way leaves to the next:
  // rounds run until one finds none waiting.
  struct requests : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      n += e->type() == QEvent::LayoutRequest;
      return false;
    }
  } seen;
  QCoreApplication::instance()->installEventFilter(&seen);
  for (int round = 0, before = -1; before != seen.n && round < 32; ++round) {
    before = seen.n;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  QCoreApplication::instance()->removeEventFilter(&seen);
}

layoutHold::layoutHold(QWidget* from) {
  for (QWidget* w = from; w; w = w->parentWidget()) {
    if (QLayout* l = w->layout(); l && l->isEnabled()) {
      l->setEnabled(false);
      held_.emplace_back(l);
    }
    if (w->isWindow()) break;
  }
}

layoutHold::~layoutHold() {
  // What was asked of them meanwhile waits as their layout requests.
  for (const QPointer<QLayout>& l : held_)
    if (l) l->setEnabled(true);
}

bool drawOffscreen(QStackedWidget* stack, QWidget* page, QSize size, QImage* canvas) {
  if (!stack || !page || page == stack->currentWidget() || page->parentWidget() != stack) return false;
  if (size.isEmpty()) return false;
  // A widget shown for its first time has its parents' layouts worked out
  // again as it shows, which a page's first visit would pay for in its
  // click: the widgets that will show with the page are shown now, as a
  // visit leaves them.
  for (QWidget* c : page->findChildren<QWidget*>())
    if (!c->isWindow() && !c->isHidden() && !c->testAttribute(Qt::WA_WState_ExplicitShowHide)) c->show();
  page->setGeometry(QRect(QPoint(0, 0), size));
  QImage own;
  if (!canvas) canvas = &own;
  // Opaque and at the window's pixel ratio, as the window's own drawing
  // is, so what is made for the drawing (glyphs, icons) is what the
  // window will use.
  const qreal dpr = stack->devicePixelRatioF();
  const QSize px = (QSizeF(size) * dpr).toSize();
  if (canvas->size() != px || canvas->devicePixelRatio() != dpr || canvas->format() != QImage::Format_RGB32) {
    *canvas = QImage(px, QImage::Format_RGB32);
    canvas->setDevicePixelRatio(dpr);
  }
  // The pages are clear: what shows through them is the window's own
  // background.
  canvas->fill(stack->window()->palette().color(QPalette::Window));
  page->render(canvas);
  // The icons the page shows only in some states, or on rows not yet seen.
  prepareIcons(page);
  return true;
}

namespace {

// The pages not in front, made ready to show one by one once the window is
// on screen: each styled, laid out at the page area's size and drawn once
// off screen (which also fills the text and icon caches), so that a page's
// first visit only shows it. One page per turn of the event loop, so a
// click in between is not kept waiting; the page in front is left alone.
void drawAhead(QPointer<QStackedWidget> stack, std::shared_ptr<std::vector<std::pair<QPointer<QWidget>, QSize>>> todo,
                std::shared_ptr<QImage> canvas, std::shared_ptr<std::vector<QFont>> fonts) {
  if (!stack) return;
  while (!todo->empty()) {
    auto [next, size] = todo->front();
    todo->erase(todo->begin());
    if (!drawOffscreen(stack, next, size, canvas.get())) continue;
    QTimer::singleShot(0, stack, [stack, todo, canvas, fonts] { drawAhead(stack, todo, canvas, fonts); });
    return;
  }
  // Much of what a page shows is made when it is first shown, from what the
  // player chose: its glyphs are made now, in every font the window uses,
  // one font per turn of the event loop.
  if (!fonts->empty()) {
    kit::makeGlyphs({fonts->back()}, stack->devicePixelRatioF());
    fonts->pop_back();
    QTimer::singleShot(0, stack, [stack, todo, canvas, fonts] { drawAhead(stack, todo, canvas, fonts); });
    return;
  }
  // Done: what the building and the drawing used and freed goes back to the
  // system, rather than staying with the process for good.
  canvas.reset();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Every font the window's texts are drawn in, each once: those of its
// widgets, and the title's on the pages after Welcome.
std::shared_ptr<std::vector<QFont>> windowFonts(Wizard& w) {
  auto fonts = std::make_shared<std::vector<QFont>>();
  QSet<QString> keys;
  auto add = [&](const QFont& f) {
    if (!keys.contains(f.key())) {
      keys.insert(f.key());
      fonts->push_back(f);
    }
  };
  for (const QWidget* c : w.win->findChildren<QWidget*>()) add(c->font());
  QFont title = w.title->font();
  title.setBold(true);
  title.setPixelSize(static_cast<int>(themeSize(w.title, "wizHeading")));
  add(title);
  return fonts;
}

// The page area's stack. Every page scrolls on its own, so the stack takes
// the height the window gives it: its height does not follow its width.
// Without this the window's layout asked every page, shown or not, for its
// height at the current width on each page change.
class pageStack : public QStackedWidget {
 public:
  bool hasHeightForWidth() const override { return false; }
  // The stack's least size is its pages' largest: Qt asks every page for it
  // at every layout of the window, and a scrolling page answers from its
  // scroll bars' style, the same each time. Kept while every page scrolls,
  // until a page comes or goes or the style or font changes.
  QSize minimumSizeHint() const override {
    if (least_.isValid()) return least_;
    const QSize s = QStackedWidget::minimumSizeHint();
    bool scrolling = true;
    for (int i = 0; i < count() && scrolling; ++i) scrolling = qobject_cast<QAbstractScrollArea*>(widget(i));
    if (scrolling) least_ = s;
    return s;
  }

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
      case QEvent::StyleChange:
      case QEvent::FontChange:
      case QEvent::LayoutDirectionChange:
        least_ = QSize();
        break;
      default:
        break;
    }
    return QStackedWidget::event(e);
  }

 private:
  mutable QSize least_;
};

// Holds the page stack at its own size: the stack is its child, sized to
// it, rather than an item of the window's layout. A page shown or hidden
// lays out its stack, and a stack laid out asks its parent's layout to lay
// out again, unless its size is fixed: in the window's layout every page
// change laid the whole window out anew. The holder stands in the layout in
// the stack's place and asks for what the stack would.
class pageHolder : public QWidget {
 public:
  explicit pageHolder(QStackedWidget* stack) : stack_(stack) {
    stack->setParent(this);
    setSizePolicy(stack->sizePolicy());
    stack->installEventFilter(this);
  }
  QSize sizeHint() const override { return stack_->sizeHint(); }
  QSize minimumSizeHint() const override { return stack_->minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override { stack_->setFixedSize(size()); }
  // A page come or gone, or a new style or font, can change the least size
  // of the stack, which its fixed size keeps from the window's layout.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == stack_) switch (e->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
          updateGeometry();
          break;
        default:
          break;
      }
    return QWidget::eventFilter(o, e);
  }

 private:
  QStackedWidget* stack_;
};

}  // namespace

void buildWindow(Wizard& w) {
  w.win = new mainWindow;
  w.win->setWindowTitle(QString::fromStdString(w.opt.Cfg.game.name + " build wizard"));

  w.body = new pageStack;
  w.helpView = new QStackedWidget;
  w.helpView->hide();

  w.back = new QPushButton("Back");
  w.back->setObjectName("back");
  paintWithAction(w.back);
  QObject::connect(w.back, &QPushButton::clicked, &w, [&w] { w.onBack(); });
  primaryParts np = primaryButton("Next", strokeIcon{}, [&w] { w.onNext(); });
  w.next = np.button;
  w.next->setObjectName("next");
  w.nextObj = np.obj;
  kit::windowKeys(w.win, {w.body, w.helpView}, w.next);
  // The tip layer lives on the window's content, an ancestor of every tip
  // item, so a bubble can be placed by the item's position in it.
  auto* content = new QWidget;
  w.tips = newTipLayer(content);

  w.pages.clear();
  w.pages.push_back(&w.welcome.welcomePage(w.tips));
  if (w.pages.front()->obj) w.body->addWidget(w.pages.front()->obj);
  if (w.opt.LatePages)
    w.win->painted = [&w] {
      w.laterPages();
      w.chipW->prepareLook(pill::running, QString::fromUtf8(readyingText));
      w.showSteps(w.cur);
      // The road's own pages first, in the order the player meets them,
      // each at the size it is shown at.
      auto todo = std::make_shared<std::vector<std::pair<QPointer<QWidget>, QSize>>>();
      auto add = [&w, &todo](int i) {
        QWidget* obj = w.pages[size_t(i)]->obj;
        if (obj && std::none_of(todo->begin(), todo->end(), [obj](const auto& t) { return t.first == obj; }))
          todo->push_back({obj, w.body->size()});
      };
      for (int i : w.order())
        if (i >= 0 && i < static_cast<int>(w.pages.size())) add(i);
      for (size_t i = 0; i < w.pages.size(); ++i) add(int(i));
      drawAhead(w.body, todo, std::make_shared<QImage>(), windowFonts(w));
      // The page after Welcome can now be readied for the state as it is.
      w.showNextSoon();
    };
  else
    w.laterPages();

  // The page area: the pages and the help page in one place, padded.
  auto* area = new QWidget;
  auto* areaStack = new QVBoxLayout(area);
  areaStack->setContentsMargins(22, 14, 22, 10);
  areaStack->setSpacing(0);
  // At least 720 wide with the pages or the help page in front.
  area->setMinimumWidth(720);
  auto* holder = new pageHolder(w.body);
  w.pageArea = holder;
  areaStack->addWidget(holder, 1);
  areaStack->addWidget(w.helpView, 1);

  auto* frame = new QWidget;
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(w.header());
  col->addWidget(area, 1);
  col->addWidget(w.bottom());
  w.frameW = frame;

  // The frame fills the content; the tip bubble is raised above it.
  auto* layers = new QVBoxLayout(content);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->addWidget(frame);
  w.win->setCentralWidget(content);
  w.win->resize(780, 640);
  if (!w.opt.LatePages) w.laterChrome();

  w.win->resized = [&w](QSize s) {
    hideTip(w);
    w.fitDialogs(s);
  };
  w.win->dropped = [&w](const std::vector<std::string>& paths) { w.onDrop(paths); };
  w.win->closeRequested = [&w] { w.onClose(); };
}

}  // namespace screens
