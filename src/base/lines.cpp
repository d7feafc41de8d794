// The line scan and splitter of lines.h.
#include "base/lines.h"

#include <utility>

namespace base {

LineScan scanLines(std::string_view data, bool atEOF) {
  std::size_t i = data.find_first_of("\r\n");
  if (i == std::string_view::npos) {
    if (atEOF && !data.empty()) return {data.size(), data};
    return {};
  }
  if (data[i] == '\r') {
    if (i + 1 < data.size()) {
      if (data[i + 1] == '\n') return {i + 2, data.substr(0, i)};
    } else if (!atEOF) {
      return {};  // the next byte decides between "\r\n" and a lone "\r"
    }
  }
  return {i + 1, data.substr(0, i)};
}

LineSplitter::LineSplitter(std::function<void(std::string_view)> onLine, std::size_t maxLine)
    : onLine_(std::move(onLine)), maxLine_(maxLine) {}

void LineSplitter::write(std::string_view chunk) {
  if (overflowed_ || finished_ || chunk.empty()) return;
  pending_.append(chunk);
  drain(false);
}

void LineSplitter::finish() {
  if (finished_) return;
  if (!overflowed_) drain(true);
  finished_ = true;
  pending_.clear();
}

void LineSplitter::drain(bool atEOF) {
  // A long line that comes in small writes is searched for its end only in
  // what is new, not from its start at every write.
  if (!atEOF && pending_.find_first_of("\r\n", scanned_) == std::string::npos) {
    scanned_ = pending_.size();
    if (pending_.size() > maxLine_) {
      overflowed_ = true;
      pending_.clear();
      pending_.shrink_to_fit();
    }
    return;
  }
  std::string_view rest(pending_);
  while (!rest.empty()) {
    LineScan s = scanLines(rest, atEOF);
    if (!s.line) break;
    if (s.line->size() > maxLine_) {
      overflowed_ = true;
      break;
    }
    if (onLine_) onLine_(*s.line);
    rest.remove_prefix(s.advance);
  }
  if (!overflowed_) {
    // What is left has no line ending yet; a "\r" at its end still waits.
    std::size_t text = rest.size();
    if (text > 0 && rest.back() == '\r') --text;
    if (text > maxLine_) overflowed_ = true;
  }
  if (overflowed_) {
    pending_.clear();
    pending_.shrink_to_fit();
    return;
  }
  pending_.erase(0, pending_.size() - rest.size());
  scanned_ = !pending_.empty() && pending_.back() == '\r' ? pending_.size() - 1 : pending_.size();
}

}  // namespace base
