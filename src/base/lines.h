// Cutting a byte stream into lines at "\n", "\r\n" or a lone "\r", across
// writes, with a size limit. No third-party code here (builds with mingw-w64).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace base {

/// One step of the line scan over `data`: how many bytes to advance and the
/// line found (without its ending), or no line (ask for more data).
/// A line ends at "\n", at "\r\n" or at a lone "\r"; a "\r" that is the last
/// byte while more may come waits for the next byte. At the end of input the
/// rest (if any) is the last line.
///
///   scanLines("a\r\nb", false)  -> {3, "a"}
///   scanLines("b", false)       -> {0, nullopt}
///   scanLines("b", true)        -> {1, "b"}
struct LineScan {
  std::size_t advance = 0;
  std::optional<std::string_view> line;
};
[[nodiscard]] LineScan scanLines(std::string_view data, bool atEOF);

/// Feeds written chunks through `scanLines` and hands each complete line to
/// the callback, in order; empty lines too. A line (its text without the
/// ending) may be at most `maxLine` bytes; a longer one ends the delivery for
/// good: it and everything after it is dropped (`overflowed()` turns true).
///
///   base::LineSplitter s([&](std::string_view l) { lines.push_back(std::string(l)); });
///   s.write("a\r");  s.write("\nb\rc");  s.finish();     // a, b, c
///
/// Not thread-safe: one writer at a time.
class LineSplitter {
 public:
  static constexpr std::size_t defaultMaxLine = std::size_t(1) << 20;  // 1 MiB

  explicit LineSplitter(std::function<void(std::string_view)> onLine,
                        std::size_t maxLine = defaultMaxLine);

  void write(std::string_view chunk);
  /// End of input: delivers the last line when it had no ending.
  void finish();
  /// True once a line longer than the limit ended the delivery.
  [[nodiscard]] bool overflowed() const { return overflowed_; }

 private:
  void deliver(std::string_view line);
  void overflow();
  std::function<void(std::string_view)> onLine_;
  std::size_t maxLine_;
  // The text of a line that a write cut off (with its "\r" when that was the
  // last byte, since the next byte decides between "\r\n" and a lone "\r").
  std::string pending_;
  bool overflowed_ = false;
  bool finished_ = false;
};

}  // namespace base
