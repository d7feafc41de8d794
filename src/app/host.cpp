// This build's host constants.
#include "app/host.h"

namespace app {

Host windowsHost() { return {"windows", "windows-amd64", "windows-amd64", "windows", hostinfo::PathRules::windows}; }

Host thisHost() {
#if defined(_WIN32)
  return windowsHost();
#elif defined(__APPLE__) && defined(__aarch64__)
  // The pins key says "darwin" where the other names say "macos"; the two must not be swapped in
  // lookups.
  return {"macos", "macos-arm64", "darwin-arm64", "macos", hostinfo::PathRules::posix};
#elif defined(__APPLE__)
  return {"macos", "macos-amd64", "darwin-amd64", "macos", hostinfo::PathRules::posix};
#else
  // Any system that is neither Windows nor Apple lands here, whatever its processor.
  return {"steamos", "linux-amd64", "linux-amd64", "linux", hostinfo::PathRules::posix};
#endif
}

}  // namespace app
