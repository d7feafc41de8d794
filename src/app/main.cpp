// The program's entry: hands the command line to run() and exits with its code.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "app/startup.h"

namespace {

// The arguments after the program's name, in UTF-8 on every host.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> out;
  int n = 0;
  LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!w) return out;
  for (int i = 1; i < n; ++i) {
    int len = WideCharToMultiByte(CP_UTF8, 0, w[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(len > 0 ? len - 1 : 0, '\0');
    if (len > 1) WideCharToMultiByte(CP_UTF8, 0, w[i], -1, s.data(), len, nullptr, nullptr);
    out.push_back(std::move(s));
  }
  LocalFree(w);
  return out;
#else
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

// On a Linux host without a display Qt aborts the process with advice to
// reinstall it; say what is missing instead, before Qt is started.
int window(const app::StartOptions& opts, std::ostream& err) {
#if !defined(_WIN32) && !defined(__APPLE__)
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    err << "wizard: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): start it in a "
           "desktop session, or use --dry to print what a build would run\n";
    return 1;
  }
#endif
  return app::showWindow(opts, err);
}

}  // namespace

int main(int argc, char** argv) {
  return app::run(arguments(argc, argv), std::cout, std::cerr, window);
}
