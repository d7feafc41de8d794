// This build's host constants.
#include "ready/host.h"

namespace ready {

// Fixed host values are picked at compile time, while the program-name helper looks at the host it
// is given.
Host windowsHost() { return {"windows", "windows-amd64", "windows", hostinfo::PathRules::windows}; }

Host thisHost() {
#if defined(_WIN32)
  return windowsHost();
#elif defined(__APPLE__) && defined(__aarch64__)
  return {"macos", "darwin-arm64", "macos", hostinfo::PathRules::posix};
#elif defined(__APPLE__)
  return {"macos", "darwin-amd64", "macos", hostinfo::PathRules::posix};
#else
  // Any build that is neither Windows nor Apple lands here, whatever its processor.
  return {"steamos", "linux-amd64", "linux", hostinfo::PathRules::posix};
#endif
}

std::string exe(std::string_view name, const Host& host) {
  std::string s(name);
  if (host.windows()) s += ".exe";
  return s;
}

}  // namespace ready
