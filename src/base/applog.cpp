// The log file: one entry per line, opened and closed for each entry.
#include "base/applog.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/text.h"

namespace base {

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
  std::string line = logLine(local, base::validUTF8(message));
  std::ofstream f(file(), std::ios::out | std::ios::app | std::ios::binary);
  if (!f) return;
  f.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace base
