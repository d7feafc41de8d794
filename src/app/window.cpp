// The window part of start-up: the GUI application and the wizard's window.
#include <ostream>
#include <thread>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#ifdef WIZARD_DBUS
#include <QDBusConnection>
#endif

#if !defined(_WIN32) && !defined(__APPLE__)
#include <dlfcn.h>
#endif

#include "app/startup.h"
#include "kit/icons.h"
#include "screens/wizard.h"

using namespace kit;  // the window is built from the kit's widgets

// The icon's resource lives in a static library, so it is pulled in by hand
// (outside any namespace, as Qt's macro requires).
static void initIcon() { Q_INIT_RESOURCE(icon); }

namespace app {

namespace {

// Loads the system's font configuration and its cache of fonts, the larger
// part of what Qt's font database costs on its first use. It needs no Qt, so
// it can run while the application itself is being set up. The library is
// the one Qt's GUI module was linked with, found among those already loaded;
// where there is none, Qt does all the work itself later.
void loadFontConfig() {
#if !defined(_WIN32) && !defined(__APPLE__)
  using initFn = int (*)();
  if (auto init = reinterpret_cast<initFn>(dlsym(RTLD_DEFAULT, "FcInit"))) (void)init();
#endif
}

}  // namespace

int showWindow(const StartOptions& s, std::ostream&) {
  // Qt is given no arguments of the player's: the command line was read already.
  static int argc = 1;
  static char name[] = "wizard";
  static char* argv[] = {name, nullptr};
  std::jthread fontConfig(loadFontConfig);
  QApplication qapp(argc, argv);
#ifdef WIZARD_DBUS
  // Qt's accessibility bridge opens the session bus at the window's first
  // text and waits for it. Opened here on a thread of its own, while the
  // window is built, the bridge finds it open.
  std::jthread bus([] { (void)QDBusConnection::sessionBus(); });
#endif
  // The system's fonts are read on a thread of their own while the icon is
  // read and the window built: Qt's font database serves any thread, and
  // the window's first text then finds it ready. It waits for the font
  // configuration first: loaded twice at once, it would be loaded in full
  // by both.
  std::jthread fonts([&fontConfig] {
    fontConfig.join();
    (void)QFontDatabase::families();
    // A font measured here has the system asked for the families that
    // stand in for the window's font where it lacks a character. Those
    // are kept for every thread; the font itself stays with this one.
    (void)QFontMetrics(QGuiApplication::font()).height();
  });
  // The window's icon is decoded on another, while the window is built.
  initIcon();
  QImage iconImage;
  std::jthread icon([&iconImage] { iconImage = kit::pngImage(QStringLiteral(":/icon.png")); });

  screens::Options o;
  o.Cfg = s.Cfg;
  o.Pins = s.Pins;
  o.Version = s.Version;
  o.Root = s.Root;
  o.DevGame = s.DevGame;
  o.NoDialog = s.NoDialog;
  o.NoUpdateCheck = s.NoUpdateCheck;
  if (s.Source) o.Source = screens::Source{s.Source->Local, s.Source->Commit, s.Source->Dirty};
  o.Update = s.Update;
  o.PatchFrom = s.PatchFrom;
  o.LatePages = true;

  std::unique_ptr<screens::Wizard> w = screens::New(&qapp, std::move(o));
  icon.join();
  if (!iconImage.isNull()) w->setAppIcon(QIcon(QPixmap::fromImage(std::move(iconImage))));
  w->Show();
  return 0;
}

}  // namespace app
