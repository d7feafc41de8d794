// The log file: one entry per line, opened and closed for each entry.
#include "base/applog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "base/text.h"

namespace base {

namespace {

// Appends the entry whole or not at all, in one write, whose bytes land
// together at the end of the file. A write can stop part way (a full disk
// takes what fits); a second write for the rest would land at the end as it
// is by then, behind another program's entry, and split this one in two.
// So nothing more is written and what landed is cut off again: the file
// keeps ending in a whole line and the next entry starts on a line of its
// own. The cut is made only while nothing was appended behind the entry:
// another program's entry is never shortened to tidy up this one.
#ifdef _WIN32

void appendWhole(const std::filesystem::path& file, std::string_view entry) {
  // FILE_APPEND_DATA alone: every write goes to the end of the file as it is
  // then, as O_APPEND does, so entries of two programs never overwrite each
  // other.
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER before{};
  if (!GetFileSizeEx(h, &before)) {
    CloseHandle(h);
    return;
  }
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(entry.size(), 1u << 30));
  DWORD wrote = 0;
  if (!WriteFile(h, entry.data(), want, &wrote, nullptr)) wrote = 0;
  const std::size_t done = wrote;
  CloseHandle(h);
  if (done == 0 || done == entry.size()) return;
  // The append-only handle cannot shorten the file; one that can is opened
  // for the cut alone.
  HANDLE w = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (w == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER now{};
  if (GetFileSizeEx(w, &now) && now.QuadPart == before.QuadPart + static_cast<LONGLONG>(done) &&
      SetFilePointerEx(w, before, nullptr, FILE_BEGIN))
    SetEndOfFile(w);
  CloseHandle(w);
}

#else

void appendWhole(const std::filesystem::path& file, std::string_view entry) {
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t n = 0;
  do n = ::write(fd, entry.data(), entry.size());
  while (n < 0 && errno == EINTR);
  if (n > 0 && static_cast<std::size_t>(n) < entry.size()) {
    // The write left the offset at the end of what it put there.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (end >= n && ::fstat(fd, &st) == 0 && st.st_size == end) (void)::ftruncate(fd, end - n);
  }
  ::close(fd);
}

#endif

}  // namespace

std::string logLine(const std::tm& t, std::string_view message) {
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d} {}\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                     t.tm_hour, t.tm_min, t.tm_sec, message);
}

void appLog::write(std::string_view message) {
  std::lock_guard lock(mu_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return;
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &now) != 0) return;
#else
  if (!localtime_r(&now, &local)) return;
#endif
  // A failing step can print binary; the log stays a text file that grep
  // and an editor read, with U+FFFD where the bytes were not UTF-8.
  appendWhole(file(), logLine(local, base::validUTF8(message)));
}

}  // namespace base
