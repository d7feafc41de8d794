// Tickets: one current number per kind of request, shared with the tasks
// that hold its tickets, and the answer's delivery on the GUI thread.
#include "screens/tickets.h"

#include <map>
#include <mutex>

#include "screens/threads.h"

namespace screens {

// What a desk and its tickets share: the desk may go (with its owner) while
// a task still holds a ticket.
struct ticket::desk {
  mutable std::mutex mu;
  std::map<int, uint64_t> latest;  ///< the current ticket's number per kind; none when retired
  uint64_t taken = 0;              ///< numbers are never handed out twice, across kinds
  uint64_t retiredUpTo = 0;        ///< the last number handed out before the last `retire()`

  [[nodiscard]] bool current(int kind, uint64_t number, bool lasting) const {
    std::lock_guard l(mu);
    if (lasting) return number > retiredUpTo;
    auto at = latest.find(kind);
    return at != latest.end() && at->second == number;
  }
};

bool ticket::current() const { return desk_ && desk_->current(kind_, number_, lasting_); }

void ticket::answer(std::function<void()> fn) const {
  if (!desk_) return;
  // Tested on the GUI thread, where tickets are taken and retired, so an
  // answer cannot slip in between a retire and what follows it there. It
  // comes after the paints already waiting: a page change is drawn before
  // an answer that lands at the same moment redraws a page.
  afterPaints(owner_, [t = *this, fn = std::move(fn)] {
    if (t.current()) fn();
  });
}

void ticket::answerNow(const std::function<void()>& fn) const {
  guiOnly();
  if (owner_ && current()) fn();
}

tickets::tickets(QObject& owner) : desk_(std::make_shared<ticket::desk>()), owner_(&owner) { startAfterPaints(); }

tickets::~tickets() { retire(); }

ticket tickets::take(int kind) {
  guiOnly();
  std::lock_guard l(desk_->mu);
  uint64_t n = ++desk_->taken;
  desk_->latest[kind] = n;
  return ticket(desk_, owner_, kind, n, false);
}

ticket tickets::lasting() {
  guiOnly();
  std::lock_guard l(desk_->mu);
  return ticket(desk_, owner_, 0, ++desk_->taken, true);
}

void tickets::retire() {
  guiOnly();
  std::lock_guard l(desk_->mu);
  desk_->latest.clear();
  desk_->retiredUpTo = desk_->taken;
}

void tickets::retire(int kind) {
  guiOnly();
  std::lock_guard l(desk_->mu);
  desk_->latest.erase(kind);
}

}  // namespace screens
