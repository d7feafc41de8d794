// The line writer and the download notes.
#include "ready/lines.h"

#include <fmt/format.h>

namespace ready {

// Bytes gather in one locked buffer until a CR or LF ends a line, and the download note keeps a
// shared percentage to hold back repeats.
size_t lineWriter::Write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  buf_.append(bytes);
  size_t start = 0;
  for (;;) {
    size_t end = buf_.find_first_of("\r\n", start);
    if (end == std::string::npos) break;
    // With "ab" CR LF "cd", "ab" is said, the empty piece between CR and LF is skipped, and "cd"
    // stays buffered.
    if (end > start) line_(buf_.substr(start, end - start));
    start = end + 1;
  }
  buf_.erase(0, start);
  return bytes.size();
}

void lineWriter::Flush() {
  std::lock_guard lock(mu_);
  if (buf_.empty()) return;
  std::string rest = std::move(buf_);
  buf_.clear();
  line_(rest);
}

base::ByteSink lineWriter::sink() {
  // shared_from_this needs a shared_ptr owner, which LogWriter provides.
  return [self = shared_from_this()](std::string_view bytes) { self->Write(bytes); };
}

std::shared_ptr<lineWriter> LogWriter(Say line) { return std::make_shared<lineWriter>(std::move(line)); }

fetch::Progress downloadNote(std::string name, Say say) {
  // Shared, so a copy of the callback keeps counting from the same place.
  auto last = std::make_shared<int64_t>(-1);
  return [name = std::move(name), say = std::move(say), last](int64_t done, int64_t total) {
    if (total <= 0) return;
    int64_t p = done * 100 / total;
    // Starting at -1, 24% says nothing since -1 / 25 is 0; 25% speaks.
    if (p / 25 != *last / 25 || (done == total && p != *last)) {
      say(fmt::format("  {}: {}% of {:.1f} MB", name, p, static_cast<double>(total) / 1e6));
      *last = p;
    }
  };
}

}  // namespace ready
