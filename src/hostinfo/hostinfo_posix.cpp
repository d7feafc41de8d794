// Host facts of Linux and macOS: home and configuration folders, the
// program's path, free space, volumes and the Steam Deck test.
#include "hostinfo/hostinfo.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"

namespace hostinfo {

// Asks the system afresh at each call, through environment variables, stat calls and small system
// files. The folder getters answer a missing variable with an empty string, while programPath and
// Free return an error text. Free and SameVolume pass their paths through existing() first and
// measure what it returns, not the path they were given.
std::string homeDir() { return envValue("HOME"); }

std::string userConfigDir() {
#if defined(__APPLE__)
  std::string home = homeDir();
  return home.empty() ? "" : home + "/Library/Application Support";
#else
  std::string xdg = envValue("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG rules ask: "conf" falls through to $HOME/.config.
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  std::string home = homeDir();
  return home.empty() ? "" : home + "/.config";
#endif
}

base::Result<fs::path> programPath() {
  std::error_code ec;
#if defined(__APPLE__)
  uint32_t size = 0;
  // Without a buffer the call only stores the size needed, so the second call fits.
  _NSGetExecutablePath(nullptr, &size);
  std::string buf(size, '\0');
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return base::fail("the program's path is too long");
  // Cuts at the first NUL, as the padding would otherwise become part of the path.
  buf.resize(std::strlen(buf.c_str()));
  fs::path p = fs::canonical(buf, ec);
#else
  fs::path p = fs::canonical("/proc/self/exe", ec);
#endif
  if (ec) return base::fail(fmt::format("the program's own path: {}", ec.message()));
  return p;
}

base::Result<uint64_t> Free(const fs::path& path) {
  auto anc = existing(path);
  if (!anc) return std::unexpected(anc.error());
  struct statvfs st{};
  if (statvfs(anc->c_str(), &st) != 0)
    return base::fail(fmt::format("statvfs {}: {}", base::pathText(*anc), std::strerror(errno)));
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
  // before multiplying, as the product can pass 32 bits.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

bool SameVolume(const fs::path& a, const fs::path& b) {
  auto x = existing(a), y = existing(b);
  if (!x || !y) return false;
  struct stat sa{}, sb{};
  if (stat(x->c_str(), &sa) != 0 || stat(y->c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev;
}

bool IsDeck() {
#if defined(__linux__)
  auto line = [](const char* path) {
    std::ifstream f(path);
    std::string s;
    std::getline(f, s);
    return std::string(base::trim(s));
  };
  // An unreadable file leaves the line empty, which fails this test.
  if (line("/sys/devices/virtual/dmi/id/sys_vendor") != "Valve") return false;
  std::string product = line("/sys/devices/virtual/dmi/id/product_name");
  return product == "Jupiter" || product == "Galileo";
#else
  return false;
#endif
}

}  // namespace hostinfo
