// Host facts of Windows: the known folders, the program's path, free space
// through GetDiskFreeSpaceExW (looked up once, by name) and volume names.
#include "hostinfo/hostinfo.h"

#include <windows.h>

#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"

namespace hostinfo {
namespace {

using GetDiskFreeSpaceExWFn = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Looked up at the first call from any thread, once.
GetDiskFreeSpaceExWFn diskFreeSpace() {
  static std::once_flag once;
  static GetDiskFreeSpaceExWFn fn = nullptr;
  // Concurrent first callers wait here until fn is set. A failed lookup leaves it null for good,
  // and Free then reports an error each time.
  std::call_once(once, [] {
    // The handle is borrowed from the loaded module; one from LoadLibraryW is never freed, so fn
    // stays valid.
    HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
    if (!k32) k32 = LoadLibraryW(L"kernel32.dll");
    if (k32) fn = reinterpret_cast<GetDiskFreeSpaceExWFn>(
                 reinterpret_cast<void*>(GetProcAddress(k32, "GetDiskFreeSpaceExW")));
  });
  return fn;
}

std::string lastError() { return std::system_category().message(static_cast<int>(GetLastError())); }

}  // namespace

std::string homeDir() { return envValue("USERPROFILE"); }

std::string userConfigDir() { return envValue("APPDATA"); }

base::Result<fs::path> programPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return base::fail(fmt::format("the program's own path: {}", lastError()));
    // A result equal to the buffer size means the path was cut, so only a smaller n ends the loop.
    // A path of 300 characters fails at 260 and fits at 520.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  std::error_code ec;
  fs::path p = fs::canonical(fs::path(buf), ec);
  // Failing to resolve links is no error here: the path as Windows reported it is still returned.
  if (ec) return fs::path(buf);
  return p;
}

base::Result<uint64_t> Free(const fs::path& path) {
  auto anc = existing(path);
  if (!anc) return std::unexpected(anc.error());
  auto fn = diskFreeSpace();
  if (!fn) return base::fail("GetDiskFreeSpaceExW is not available");
  ULARGE_INTEGER avail{}, total{}, freeAll{};
  if (!fn(anc->c_str(), &avail, &total, &freeAll))
    return base::fail(fmt::format("GetDiskFreeSpaceExW {}: {}", base::pathText(*anc), lastError()));
  // avail is what the calling user may use, which a quota can make smaller than freeAll.
  return static_cast<uint64_t>(avail.QuadPart);
}

// Works from names, not from a device number as on POSIX. Making the paths absolute gives a
// relative one its drive. False also covers a path that could not be resolved, so it does not
// prove that the volumes differ.
bool SameVolume(const fs::path& a, const fs::path& b) {
  auto x = existing(a), y = existing(b);
  if (!x || !y) return false;
  std::error_code ec;
  fs::path ax = fs::absolute(*x, ec);
  if (ec) return false;
  fs::path ay = fs::absolute(*y, ec);
  if (ec) return false;
  return sameVolumeName(volumeName(base::pathText(ax), PathRules::windows),
                        volumeName(base::pathText(ay), PathRules::windows));
}

bool IsDeck() { return false; }

}  // namespace hostinfo
