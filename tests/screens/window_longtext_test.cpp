// Texts from outside the program (the host check's commands and blockers,
// the game config's option labels, hints, links and data folders, an
// error's text) wrap inside their page: none makes a page wider than its
// view, none is cut, and a command on a button is shown whole. Set
// LONGTEXT_SHOTS to a folder to keep pictures of the pages in both themes.
#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "kit/palette.h"
#include "ready/errors.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;
namespace fs = std::filesystem;
using strings = std::vector<std::string>;

// A realistic package command of 100 characters, a 300-character word and
// a 130-character label.
const std::string command100 =
    "sudo apt install -y nsis mingw-w64 libsdl2-dev libpng-dev libopenal-dev libvulkan-dev libxrandr2-dev";
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  while (out.size() < n) out += s;
  return out.substr(0, n);
}
const std::string word300 = repeat("unbrokentoolchainname", 300);
const std::string label130 = repeat("Sharper heads-up display, menus and fonts drawn again at four times the size ", 130);

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

gamecfg::Config longOptions() {
  const std::string json = R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "velocitune", "app": "Velocitune"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1.4.0", "commit": "abc"},
    "targets": ["windows", "steamos", "macos"],
    "options": [
      {"key": "hud", "label": )" + quoted(label130) + R"(, "kind": "bool", "default": false, "flag": "--hud-pack",
       "hint": )" + quoted("Needs " + word300) + R"(, "font_hint": )" + quoted(label130) + R"(,
       "hint_link": {"text": )" + quoted(label130) + R"(, "url": "https://example.org/font"}},
      {"key": "scale", "label": )" + quoted(label130) + R"(, "kind": "range", "min": 1, "max": 4, "default": 1,
       "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"},
       "labels": {"1": )" + quoted(word300) + R"(, "2": )" + quoted(label130) + R"(, "4": )" + quoted(label130) + R"(}},
      {"key": "filter", "label": )" + quoted(label130) + R"(, "kind": "choice", "values": ["none", "linear"],
       "default": "linear", "flag": "--filter"}]})";
  auto c = gamecfg::Parse(json);
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : gamecfg::Config{};
}

// The built-in test config with a data folder of one long word on every
// platform, as the saves lines show it.
gamecfg::Config longData() {
  gamecfg::Config c = wtest::config();
  for (const std::string& t : c.targets) c.data[t] = "~/Games/" + word300;
  return c;
}

runner::Doctor doctorWith(std::map<std::string, strings> blockers, strings lines = {}) {
  runner::Doctor d;
  d.Blockers = std::move(blockers);
  d.Lines = std::move(lines);
  return d;
}

void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Nothing shown in the scroll area reaches past its view on the right, and
// nothing that wraps is given less height than its lines need.
void expectInside(QScrollArea* s, const std::string& where) {
  SCOPED_TRACE(where);
  QWidget* page = s->widget();
  const int width = s->viewport()->width();
  EXPECT_LE(page->width(), width);
  for (QWidget* x : page->findChildren<QWidget*>()) {
    if (!x->isVisibleTo(page)) continue;
    const std::string name = x->metaObject()->className() + std::string(" ") + x->objectName().toStdString();
    EXPECT_LE(x->mapTo(page, QPoint(x->width(), 0)).x(), width) << name;
    if (x->hasHeightForWidth() && !x->inherits("QScrollArea")) {
      EXPECT_GE(x->height(), x->heightForWidth(x->width())) << name << " is cut";
    }
  }
  // What the focus does when it moves to a widget: the view never moves sideways.
  for (QWidget* x : page->findChildren<QWidget*>()) {
    if (!x->isVisibleTo(page) || !(x->focusPolicy() & Qt::TabFocus)) continue;
    s->ensureWidgetVisible(x);
    EXPECT_EQ(s->horizontalScrollBar()->value(), 0) << x->objectName().toStdString();
  }
  s->verticalScrollBar()->setValue(0);
}

QScrollArea* scrollOf(QWidget* pageObj) {
  if (auto* s = qobject_cast<QScrollArea*>(pageObj)) return s;
  return pageObj->findChild<QScrollArea*>();
}

TEST_F(window, LongOutsideTextsNeverWidenAPage) {
  struct row {
    std::string name;
    gamecfg::Config cfg;
    int page;
    std::optional<runner::Doctor> doctor;
    std::optional<base::Error> err;
    bool openChecks = false;  // "What was checked" and every row's details open
  };
  const gamecfg::Config plain = wtest::config();
  const std::vector<row> rows = {
      {"a long fix command in the ready notice", plain, pPlatforms,
       doctorWith({{"windows", {"makensis: " + command100}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}}),
       std::nullopt},
      {"a long word in the blockers on the cards", plain, pPlatforms,
       doctorWith({{"windows", {}}, {"steamos", {"needs " + word300}}, {"macos", {"toolkit: " + word300}}}),
       std::nullopt},
      {"the checks view with a long command and a long word", plain, pPlatforms,
       doctorWith({{"windows", {"makensis: " + command100, "toolkit: " + word300}},
                   {"steamos", {}},
                   {"macos", {"needs " + word300}}},
                  {"warning: " + word300, "warning: " + command100}),
       std::nullopt, true},
      {"getting ready stopped over a long path", plain, pPlatforms, std::nullopt,
       ready::OverlapError::make("/home/player/" + word300, "/home/player/" + word300 + "/saves"), true},
      {"long option labels, hints and links", longOptions(), pOptions,
       doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {}}}), std::nullopt},
      {"a long data folder in the saves line", longData(), pReview,
       doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {}}}), std::nullopt},
  };
  const char* shots = std::getenv("LONGTEXT_SHOTS");
  for (size_t i = 0; i < rows.size(); ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.name);
    Options o = wtest::options();
    o.Cfg = r.cfg;
    Wizard& z = make(o);
    z.welcome.setPath("fresh");
    z.doctor = r.doctor;
    z.checksErr = r.err;
    if (r.doctor || r.err) z.checks.showChecks(r.err);
    z.win->show();
    const QSize size = z.win->size();
    z.show(r.page);
    settle();
    if (r.openChecks) {
      if (auto* head = z.win->findChild<QToolButton*>("checkedHead")) head->click();
      settle();
      for (QWidget* r : z.checks.checksRows->findChildren<QWidget*>("checkRow"))
        if (auto* details = r->findChild<QWidget*>("rowDetails"); details && details->isHidden())
          r->findChild<QAbstractButton*>("rowMore")->click();
      settle();
    }
    for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
      kit::forceVariant(v);
      settle();
      EXPECT_EQ(z.win->size(), size);
      QScrollArea* page = scrollOf(z.pages[r.page]->obj);
      ASSERT_NE(page, nullptr);
      expectInside(page, "the page");
      if (r.openChecks) expectInside(z.checks.checksView, "the checks view");
      if (shots) {
        QDir().mkpath(shots);
        const std::string name = std::string(shots) + "/longtext-" + std::to_string(i) + "-" +
                                 (v == kit::variant::light ? "light" : "dark");
        // The page a view's height at a time, and at its foot the checks'
        // rows the same way.
        auto grabSteps = [&](QScrollArea* view, const std::string& what) {
          QScrollBar* bar = view->verticalScrollBar();
          for (int at = 0, n = 0;; at += view->viewport()->height(), ++n) {
            bar->setValue(at);
            z.win->grab().save(QString::fromStdString(name + what + std::to_string(n) + ".png"));
            if (at >= bar->maximum()) break;
          }
        };
        grabSteps(page, "-page");
        if (r.openChecks) grabSteps(z.checks.checksView, "-rows");
        z.checks.checksView->verticalScrollBar()->setValue(0);
        page->verticalScrollBar()->setValue(0);
      }
    }
    kit::forceVariant(std::nullopt);
  }
}

}  // namespace
