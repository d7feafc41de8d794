// The one QApplication of the screens test binary. Qt allows a single
// application object per process, and every test file here shares it: the
// first test that needs widgets makes it, later calls find it in place.
#pragma once

#include <QApplication>
#include <QCoreApplication>

inline void ensureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "kit-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}
