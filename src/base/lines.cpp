// The line scan and splitter of lines.h. Line ends are found with memchr
// (one pass over each byte for "\n", and for "\r" only up to the next "\n"),
// and lines are handed out of the written chunk itself: only a line that a
// write cuts in two is copied, to be joined with its rest.
#include "base/lines.h"

#include <cstring>
#include <utility>

namespace base {
namespace {

// Finds line ends in one piece of data, from left to right.
class endFinder {
 public:
  explicit endFinder(std::string_view d) : d_(d), lf_(0), lfValid_(false) {}
  /// The position of the first "\r" or "\n" at or after `from`, or the size.
  std::size_t next(std::size_t from) {
    if (!lfValid_ || lf_ < from) {
      const void* p = from < d_.size() ? std::memchr(d_.data() + from, '\n', d_.size() - from) : nullptr;
      lf_ = p ? std::size_t(static_cast<const char*>(p) - d_.data()) : d_.size();
      lfValid_ = true;
    }
    // A "\r" counts only before the next "\n", so this search is bounded by
    // the line and never runs ahead over the rest of the data.
    if (lf_ <= from) return lf_;
    const void* c = std::memchr(d_.data() + from, '\r', lf_ - from);
    return c ? std::size_t(static_cast<const char*>(c) - d_.data()) : lf_;
  }

 private:
  std::string_view d_;
  std::size_t lf_;
  bool lfValid_;
};

}  // namespace

LineScan scanLines(std::string_view data, bool atEOF) {
  std::size_t i = endFinder(data).next(0);
  if (i == data.size()) {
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

void LineSplitter::overflow() {
  overflowed_ = true;
  pending_.clear();
  pending_.shrink_to_fit();
}

void LineSplitter::deliver(std::string_view line) {
  if (onLine_) onLine_(line);
}

void LineSplitter::write(std::string_view chunk) {
  if (overflowed_ || finished_ || chunk.empty()) return;
  endFinder ends(chunk);
  std::size_t pos = 0;
  const std::size_t n = chunk.size();

  // The line that an earlier write left open.
  if (!pending_.empty()) {
    if (pending_.back() == '\r') {
      // A "\r" that ended the last write: this first byte decides whether
      // it was a "\r\n"; either way the line before it is complete.
      pending_.pop_back();
      deliver(pending_);
      pending_.clear();
      pos = chunk[0] == '\n' ? 1 : 0;
    } else {
      std::size_t e = ends.next(0);
      if (pending_.size() + e > maxLine_) return overflow();
      pending_.append(chunk.substr(0, e));
      if (e == n) return;  // still no ending
      if (chunk[e] == '\r' && e + 1 == n) {
        pending_.push_back('\r');
        return;
      }
      deliver(pending_);
      pending_.clear();
      pos = e + (chunk[e] == '\r' && chunk[e + 1] == '\n' ? 2 : 1);
    }
  }

  // Whole lines straight out of the chunk.
  while (pos < n) {
    std::size_t e = ends.next(pos);
    if (e - pos > maxLine_) return overflow();
    if (e == n) {
      pending_.assign(chunk.substr(pos));
      return;
    }
    if (chunk[e] == '\r') {
      if (e + 1 == n) {
        pending_.assign(chunk.substr(pos));  // the text and its "\r"
        return;
      }
      deliver(chunk.substr(pos, e - pos));
      pos = e + (chunk[e + 1] == '\n' ? 2 : 1);
    } else {
      deliver(chunk.substr(pos, e - pos));
      pos = e + 1;
    }
  }
}

void LineSplitter::finish() {
  if (finished_) return;
  finished_ = true;
  if (overflowed_) return;
  // At the end of input the open text is the last line; a "\r" at its end
  // was its ending.
  if (!pending_.empty()) {
    if (pending_.back() == '\r') pending_.pop_back();
    deliver(pending_);
  }
  pending_.clear();
  pending_.shrink_to_fit();
}

}  // namespace base
