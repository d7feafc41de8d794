// Cutting a tool's output into log lines, and saying a download's progress
// in quarters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/process.h"
#include "fetch/fetch.h"

namespace ready {

/// Says one line of text (a progress line, a log line).
using Say = std::function<void(const std::string&)>;
/// Reports steps done of steps in all.
using Step = std::function<void(int64_t done, int64_t total)>;

/// A writer that cuts a byte stream into lines at CR or LF and hands each
/// non-empty line to its callback, under its own lock (so lines from two
/// writing threads never interleave, and the callback never runs twice at
/// once). A CR LF pair gives one line; empty lines are dropped.
///
///   auto w = ready::LogWriter([&](const std::string& l) { say("  " + l); });
///   git.ErrLog = w->sink();
///   ...                      // the tool runs and ends
///   w->Flush();              // its last line, when it had no line break
class lineWriter : public std::enable_shared_from_this<lineWriter> {
 public:
  explicit lineWriter(Say line) : line_(std::move(line)) {}

  /// Takes all the bytes (always all written, never an error). Bytes after
  /// the last line break wait in the buffer for the next call.
  size_t Write(std::string_view bytes);
  /// Once the output has ended: says what is left without a line break, if
  /// anything, and empties the buffer.
  void Flush();
  /// The writer as a byte sink (it keeps the writer alive).
  [[nodiscard]] base::ByteSink sink();

 private:
  std::mutex mu_;
  std::string buf_;
  Say line_;
};

/// A new lineWriter with that callback.
[[nodiscard]] std::shared_ptr<lineWriter> LogWriter(Say line);

/// A download-progress callback for `fetch::Install` and `fetch::Entry`
/// that says "  NAME: P% of T MB" at most once a quarter (25, 50, 75, 100)
/// and once more when the download completes; nothing when the total is
/// not known.
[[nodiscard]] fetch::Progress downloadNote(std::string name, Say say);

}  // namespace ready
