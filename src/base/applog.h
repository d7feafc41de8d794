// The wizard's one log file, wizard.log in the settings folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace base {

/// One entry as written: "YYYY-MM-DD HH:MM:SS message\n" in local time.
///
///   logLine(tm, "checks: uv: ok") == "2026-03-07 09:05:01 checks: uv: ok\n"
[[nodiscard]] std::string logLine(const std::tm& local, std::string_view message);

/// The log writer. Every entry opens the file, appends one whole line and
/// closes it again under the lock, so entries from several threads never
/// interleave and a folder removed while the program runs is made again.
/// Failures lose that entry and nothing else: an entry that does not fit on
/// a full disk is taken back off, so the file always ends in a whole line.
/// The log never reports itself.
class appLog {
 public:
  explicit appLog(std::filesystem::path dir) : dir_(std::move(dir)) {}

  /// The path of wizard.log.
  [[nodiscard]] std::filesystem::path file() const { return dir_ / "wizard.log"; }

  /// Appends one entry stamped with the current local time; bytes that are
  /// not UTF-8 are written as U+FFFD.
  void write(std::string_view message);

 private:
  std::filesystem::path dir_;
  std::mutex mu_;
};

}  // namespace base
