// The build's checklist of parts, moved along by every output line.
#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace runner {

/// The clock of parts' start and end times; a zero time means "not yet".
using Clock = std::chrono::system_clock;
using Time = Clock::time_point;

/// A part's state; the numbers are stable.
enum PartState : int {
  PartWaiting = 0,  ///< not started
  PartRunning = 1,
  PartDone = 2,
  PartFailed = 3,   ///< its command failed while it ran
  PartSkipped = 4,  ///< not needed: its command ended without it, or a later stage began
  PartStopped = 5,  ///< stopped by the player
};

/// The most recent lines of a log, oldest first, at most `limit` of them: a
/// ring, so a new line over the limit takes the place of the oldest without
/// moving the others, in a string whose room is reused. Reads like a
/// constant vector of strings:
///
///   runner::RecentLines l(2);
///   l.push_back("a"); l.push_back("b"); l.push_back("c");
///   l.size() == 2; l.front() == "b"; l == std::vector<std::string>{"b", "c"};
///   std::vector<std::string> copy = l;
class RecentLines {
 public:
  using value_type = std::string;
  class const_iterator;
  using iterator = const_iterator;

  /// How many lines a part keeps.
  static constexpr std::size_t partLimit = 2000;

  RecentLines() = default;
  explicit RecentLines(std::size_t limit) : limit_(limit ? limit : 1) {}
  /// The newest `limit` of the given lines.
  RecentLines(std::vector<std::string> lines, std::size_t limit = partLimit);
  RecentLines(std::initializer_list<std::string> lines) : RecentLines(std::vector<std::string>(lines)) {}

  /// Adds a line at the end; over the limit, the oldest is dropped.
  void push_back(std::string_view line);
  void clear();
  [[nodiscard]] std::size_t size() const { return slots_.size(); }
  [[nodiscard]] bool empty() const { return slots_.empty(); }
  [[nodiscard]] std::size_t limit() const { return limit_; }
  /// Line i, counted from the oldest.
  [[nodiscard]] const std::string& operator[](std::size_t i) const {
    std::size_t j = head_ + i;
    return slots_[j < slots_.size() ? j : j - slots_.size()];
  }
  [[nodiscard]] const std::string& front() const { return (*this)[0]; }
  [[nodiscard]] const std::string& back() const { return (*this)[size() - 1]; }
  [[nodiscard]] const_iterator begin() const;
  [[nodiscard]] const_iterator end() const;
  /// The newest n lines (all when fewer), with the same limit.
  [[nodiscard]] RecentLines last(std::size_t n) const;
  operator std::vector<std::string>() const { return {begin(), end()}; }

  friend bool operator==(const RecentLines& a, const RecentLines& b);
  friend bool operator==(const RecentLines& a, const std::vector<std::string>& b);

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    const_iterator(const RecentLines* l, std::size_t i) : l_(l), i_(difference_type(i)) {}
    reference operator*() const { return (*l_)[std::size_t(i_)]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return (*l_)[std::size_t(i_ + n)]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { auto t = *this; ++i_; return t; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { auto t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.i_ - b.i_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const RecentLines* l_ = nullptr;
    difference_type i_ = 0;
  };

 private:
  std::size_t limit_ = partLimit;
  std::vector<std::string> slots_;  // grows to the limit, then is reused in turn
  std::size_t head_ = 0;            // the slot of the oldest line
};

inline RecentLines::const_iterator RecentLines::begin() const { return {this, 0}; }
inline RecentLines::const_iterator RecentLines::end() const { return {this, size()}; }

/// One entry of the checklist: a build command, or one stage of it.
struct Part {
  std::string Name;  ///< stage name, the command's name, or "plan" before a package step's plan
  std::string Group;  ///< the target it is shown under, or empty
  PartState State = PartWaiting;
  std::string Step;  ///< label of the step it is on
  int Pct = -1;      ///< that step's percentage, -1 when none
  std::string Count;  ///< "done/total" of that step, or empty
  Time Start{};
  Time End{};
  RecentLines Lines;  ///< its most recent output lines, at most 2000
  long long Seq = 0;               ///< lines ever added (a change counter for views)
  int cmd = 0;                     ///< index of its build command

  /// How long it ran: zero before it started, fixed once it ended, else
  /// growing with `now`.
  [[nodiscard]] Clock::duration Took(Time now) const;
};

/// The parts of a whole build, across all its commands:
///
///   auto cl = runner::NewGroupedChecklist({{"import", dump}, {"package", "windows", ...}}, {});
///   cl.StartCommand(0, now);   // "import" runs
///   cl.Feed(line, now);        // for every output line
///   cl.EndCommand(proc.Wait(), cancelled, now);
///
/// It has no lock: the build guards it with one, and `Fraction` writes the
/// floor, so it too is called under that lock.
struct Checklist {
  std::vector<std::shared_ptr<Part>> Parts;
  int cur = -1;  ///< index of the current part; -1 before the first command
  int cmd = -1;  ///< index of the current command; -1 before the first command
  double floor = 0;

  /// Command j starts: its first part runs.
  void StartCommand(int j, Time t);
  /// One output line; true when the list changed shape (a part was added,
  /// renamed or replaced).
  bool Feed(std::string_view line, Time t);
  /// The current command ended: stopped when `cancelled`, failed when
  /// `result` holds an error, otherwise done (its unreached parts become
  /// skipped).
  void EndCommand(const base::Status& result, bool cancelled, Time t);
  /// The player stopped the build before or between commands.
  void Stop(Time t);
  /// Copies of every part, each holding only its last 500 lines.
  [[nodiscard]] std::vector<Part> Snapshot() const;
  /// The overall completed fraction, 0 to 1, never lower than before.
  double Fraction();

  // Steps of the above.
  void add(std::string_view line);
  void start(int index, Time t);
  void finish(PartState state, Time t);
  bool stage(std::string_view name, Time t);
  void replacePlan(const std::vector<std::string>& names);
};

/// A checklist with one waiting part per command ("plan" for a package
/// command, else its `CommandName`); `groups` are matched by position.
[[nodiscard]] Checklist NewGroupedChecklist(const std::vector<std::vector<std::string>>& commands,
                                            const std::vector<std::string>& groups);

}  // namespace runner
