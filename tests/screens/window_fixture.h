// Shared set-up of the window tests: one QApplication, a private home and
// configuration folder per test, a small game config, and helpers that
// build the controller with its hooks replaced.
#pragma once

#include "../fixtures/qtapp.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostinfo/hostinfo.h"
#include "kit/icons.h"
#include "screens/mainwindow.h"
#include "screens/wizard.h"

namespace wtest {

namespace fs = std::filesystem;

inline QApplication* application() { return ensureApp(); }

inline gamecfg::Config config() {
  gamecfg::Config c;
  c.schema = 1;
  c.game = {"Velocitune", "velocitune", "Velocitune", "Velocitune"};
  c.release = {"https://github.com/example/velocitune", "v1.4.0", "0123456789abcdef0123456789abcdef01234567", false};
  c.cli = {"v0.9.0", "", ""};
  c.toolkit = {"v2.1.0", "", ""};
  c.targets = {"windows", "steamos", "macos"};
  return c;
}

inline screens::Options options() {
  screens::Options o;
  o.Cfg = config();
  o.Version = "v2026.11.3";
  return o;
}

inline std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

/// A gate a background task waits at until the test opens it.
struct gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  void wait() {
    std::unique_lock l(mu);
    cv.wait(l, [this] { return open; });
  }
  void release() {
    {
      std::lock_guard l(mu);
      open = true;
    }
    cv.notify_all();
  }
};

/// Pumps the GUI loop until `done` holds or two seconds have passed.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::steady_clock::duration limit = std::chrono::seconds(2)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return true;
}

/// Runs a background task as the program does, on a thread of its own, and
/// waits for it. A task that touches the controller breaks the thread rule
/// there and stops the test, where run on this thread it would pass unseen;
/// its answers still come through the event loop.
inline void runTask(const std::function<void()>& fn) { std::thread(fn).join(); }

/// Waits up to a minute: for requests that start Python through the fake uv.
inline bool waitLong(const std::function<bool()>& done) { return waitFor(done, std::chrono::seconds(60)); }

/// Watches for a part of the window shown before it had a parent: Qt opens
/// such a widget as a window of its own, which flashes on the screen until
/// the part is put in its page.
struct strayWindows : QObject {
  std::vector<std::string> found;
  std::set<QObject*> opened;  // shown as windows while they had no parent
  strayWindows() { qApp->installEventFilter(this); }
  ~strayWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    if (e->type() == QEvent::Show && w->isWindow() && !w->parentWidget()) opened.insert(o);
    if (e->type() == QEvent::ParentChange && !w->isWindow() && opened.erase(o))
      found.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
    if (e->type() == QEvent::Destroy) opened.erase(o);
    return false;
  }
};

/// A page put in place of one of the window's: it shows that page's title
/// and content, and answers what its test sets.
struct standInPage : screens::page {
  explicit standInPage(const screens::page& real) {
    title = real.title;
    obj = real.obj;
  }
  std::function<void()> onEnter, onLeave;
  std::function<bool()> isReady;
  void enter() override {
    if (onEnter) onEnter();
  }
  void leave() override {
    if (onLeave) onLeave();
  }
  bool ready() const override { return !isReady || isReady(); }
};

/// Each test gets its own home, configuration and data folders, so the
/// settings file and the log are the test's alone.
class window : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    strays = std::make_unique<strayWindows>();
    ASSERT_TRUE(tmp.isValid());
    home = fs::path(tmp.path().toStdString());
    setenv("HOME", (home / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    fs::create_directories(home / "home");
  }
  void TearDown() override {
    if (w && w->win) w->win->closeNow();
    w.reset();
    for (auto& k : kept)
      if (k && k->win) k->win->closeNow();
    kept.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(strays->found, std::vector<std::string>{}) << "parts shown before they had a parent";
    strays.reset();
  }

  /// Builds the controller; the hooks that reach the outside are replaced
  /// so nothing leaves the test: tasks run at once (`runTask`) unless a
  /// test says otherwise, and the release lookup answers "no".
  screens::Wizard& make(screens::Options o = options()) {
    if (w && w->win) w->win->closeNow();
    w.reset();
    w = screens::New(application(), std::move(o));
    w->async = [](std::function<void()> fn) { runTask(fn); };
    w->readyGo = [](std::function<void()> fn) { runTask(fn); };
    latestCalls = std::make_shared<std::atomic<int>>(0);
    w->latest = [calls = latestCalls] {
      ++*calls;
      return std::pair<std::optional<update::Release>, std::string>{std::nullopt, "latest is v1.4.0, this is v1.4.0"};
    };
    return *w;
  }

  /// Puts a stand-in in place of page `i` of `z`, for the rest of the test.
  standInPage& standIn(screens::Wizard& z, int i) {
    standIns.push_back(std::make_unique<standInPage>(*z.pages[size_t(i)]));
    z.pages[size_t(i)] = standIns.back().get();
    return *standIns.back();
  }

  /// Keeps the controller `make` built last alive beside the next one
  /// (`make` ends the one before it), until the test ends.
  void keep() { kept.push_back(std::move(w)); }

  fs::path settingsDir() const { return home / "config" / "velocitune-wizard"; }
  fs::path settingsFile() const { return settingsDir() / "settings.json"; }
  std::string logText() const { return readText(settingsDir() / "wizard.log"); }

  template <typename T>
  T* find(const char* name) const {
    return w->win->findChild<T*>(name);
  }

  /// The dialogs of the window that are open now.
  std::vector<QDialog*> openDialogs() const {
    std::vector<QDialog*> out;
    for (QDialog* d : w->win->findChildren<QDialog*>())
      if (d->isVisible()) out.push_back(d);
    return out;
  }

  std::vector<std::unique_ptr<standInPage>> standIns;  ///< outlive the controllers that hold them
  std::unique_ptr<strayWindows> strays;
  QTemporaryDir tmp;
  fs::path home;
  std::unique_ptr<screens::Wizard> w;
  std::vector<std::unique_ptr<screens::Wizard>> kept;
  /// How often the release lookup of the controller `make` built last ran.
  /// The lookup runs on a detached thread that may end after its test, so
  /// the count is shared with it and made anew for each controller.
  std::shared_ptr<std::atomic<int>> latestCalls = std::make_shared<std::atomic<int>>(0);
};

// Counts the events of one type a widget gets, once installed as its filter.
//   wtest::eventCount paints(QEvent::Paint);  page->installEventFilter(&paints);
struct eventCount : QObject {
  explicit eventCount(QEvent::Type t) : type(t) {}
  QEvent::Type type;
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type) ++n;
    return false;
  }
};

/// What the window shows where `w` stands, at `w`'s size.
inline QImage shownOf(const QWidget* w) {
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
  return w->window()->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

/// `i`, an image of `area`, with each of `parts` (widgets within it) filled
/// black: what moves or draws itself between two images of it.
inline QImage blanked(QImage i, const QWidget* area, const std::vector<const QWidget*>& parts) {
  i = i.convertToFormat(QImage::Format_RGB32);
  QPainter p(&i);
  for (const QWidget* w : parts)
    if (w) p.fillRect(QRect(w->mapTo(area, QPoint(0, 0)), w->size()), Qt::black);
  return i;
}

/// The spinners showing within `in`: they turn between two images.
inline std::vector<const QWidget*> turning(const QWidget* in) {
  std::vector<const QWidget*> r;
  for (const kit::spinner* s : in->findChildren<kit::spinner*>())
    if (s->isVisible()) r.push_back(s);
  return r;
}

/// Reads a window's whole accessible tree as a screen reader does, after
/// every change a test makes: from the window down, each object's role,
/// name, description, state, extent and children. Like a reader it keeps
/// the objects of its last reading by their ids, with the number of children
/// each had, and first asks those again for their children by that number:
/// a reader counts an object's children and asks for them one by one in
/// separate calls, while the window goes on changing in between.
///   wtest::screenReader reader;
///   reader.read(z.win);  // after each click
struct screenReader {
  std::map<QAccessible::Id, int> seen;  ///< the last reading: id, its number of children
  int objects = 0;                      ///< how many the last reading met

  void read(QWidget* window) {
    for (const auto& [id, count] : seen) {
      QAccessibleInterface* o = QAccessible::accessibleInterface(id);
      if (!o || !o->isValid()) continue;  // gone since: a reader meets that too
      const int now = o->childCount();
      for (int i = 0; i < count; ++i) {
        QAccessibleInterface* c = o->child(i);
        if (i >= now)
          EXPECT_EQ(c, nullptr) << "child " << i << " of " << describe(o) << ", which has " << now << " now";
        else if (c)
          look(c);
      }
    }
    seen.clear();
    objects = 0;
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(top, nullptr);
    walk(top, 0);
  }

 private:
  static std::string describe(QAccessibleInterface* o) {
    const QObject* obj = o->object();
    if (!obj) return "an object without a QObject";
    return std::string(obj->metaObject()->className()) + " " + obj->objectName().toStdString() + " \"" +
           o->text(QAccessible::Name).toStdString() + "\"";
  }
  static void look(QAccessibleInterface* o) {
    (void)o->role();
    (void)o->text(QAccessible::Name);
    (void)o->text(QAccessible::Description);
    (void)o->state();
    (void)o->rect();
  }
  void walk(QAccessibleInterface* o, int depth) {
    if (depth > 80 || !o->isValid()) return;
    ++objects;
    look(o);
    const QAccessible::Id id = QAccessible::uniqueId(o);
    EXPECT_EQ(QAccessible::accessibleInterface(id), o) << describe(o) << " is not found by its id";
    const int n = o->childCount();
    seen[id] = n;
    for (int i = 0; i < n; ++i) {
      QAccessibleInterface* c = o->child(i);
      EXPECT_NE(c, nullptr) << "child " << i << " of " << n << " of " << describe(o);
      if (c) walk(c, depth + 1);
    }
  }
};

}  // namespace wtest
