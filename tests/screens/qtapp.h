// The one QApplication of the screens test binary. Qt allows a single
// application object per process, and every test file here shares it: the
// first test that needs widgets makes it, later calls find it in place.
#pragma once

#include <QApplication>
#include <QCoreApplication>

inline QApplication* ensureApp() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "test_screens";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}
