// Cancellation scopes: the shared state, the end with its callbacks, and one
// timer thread for all deadlines.
#include "base/scope.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace base {

const Error errCanceled("canceled");
const Error errDeadlineExceeded("deadline exceeded");

struct Scope::Registration::State {
  // Guards the fields that change after creation. It is not recursive, so `end` and callbacks must
  // be called without it.
  std::mutex mu;
  std::condition_variable cv;
  bool ended = false;
  std::optional<Error> cause;
  std::optional<Clock::time_point> deadline;  // the one that applies (own or inherited)
  // The child keeps its parent alive, while the parent's callback holds the child weakly, so the
  // two form no cycle.
  std::shared_ptr<State> parent;
  // Removes the callback from the parent when this state is destroyed. Being declared after
  // `parent`, it is destroyed while the parent still exists.
  Registration parentReg;
  // Starts at 1 because id 0 marks an empty registration.
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, std::function<void()>> callbacks;

  void end(const Error& why) {
    std::map<std::uint64_t, std::function<void()>> fns;
    {
      std::lock_guard lock(mu);
      // The first end wins: later calls change neither the cause nor run anything again.
      if (ended) return;
      ended = true;
      cause = why;
      // Callbacks are taken out under the lock but run after it is released, so they may use this
      // scope or drop registrations without deadlock. The map's order makes them run in the order
      // they were registered.
      fns.swap(callbacks);
    }
    cv.notify_all();
    for (auto& [id, fn] : fns)
      if (fn) fn();
  }

  // A deadline that has passed ends the scope even before the timer thread
  // gets to it, so that `done()` right after the deadline is exact.
  bool checkEnded() {
    std::optional<Clock::time_point> d;
    {
      std::lock_guard lock(mu);
      if (ended) return true;
      // The deadline is copied so the lock can be released before `end` takes it again.
      d = deadline;
    }
    if (d && Clock::now() >= *d) {
      end(errDeadlineExceeded);
      return true;
    }
    return false;
  }
};

namespace {

// One thread for every deadline of the program. It is never joined: it lives
// as long as the program and holds only weak references to scopes.
class DeadlineTimer {
 public:
  using State = Scope::Registration::State;

  static DeadlineTimer& get() {
    static DeadlineTimer* timer = new DeadlineTimer;  // never destroyed: the thread may outlive main
    return *timer;
  }

  void add(Scope::Clock::time_point when, std::weak_ptr<State> s) {
    {
      std::lock_guard lock(mu_);
      due_.emplace(when, std::move(s));
      // The thread starts with the first deadline; the check under the lock ensures there is only
      // one.
      if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
      }
    }
    // The new deadline may come before the one the thread is sleeping towards, so it has to look
    // again.
    cv_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (due_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = due_.begin();
      if (Scope::Clock::now() < first->first) {
        // After any wake-up the loop starts over with the earliest entry, which may have changed
        // meanwhile.
        cv_.wait_until(lock, first->first);
        continue;
      }
      std::weak_ptr<State> w = std::move(first->second);
      due_.erase(first);
      // `end` runs callbacks that may call `add`, which needs this lock.
      lock.unlock();
      // If the scope is already gone, its entry is simply dropped. One cancelled earlier ignores
      // the second end.
      if (auto s = w.lock()) s->end(errDeadlineExceeded);
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Scope::Clock::time_point, std::weak_ptr<State>> due_;
  bool started_ = false;
};

}  // namespace

Scope::Registration::Registration(std::weak_ptr<State> scope, std::uint64_t id)
    : scope_(std::move(scope)), id_(id) {}

// Clearing the source's id turns its destructor into a no-op, so the callback stays registered.
Scope::Registration::Registration(Registration&& other) noexcept
    : scope_(std::move(other.scope_)), id_(std::exchange(other.id_, 0)) {}

Scope::Registration& Scope::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    scope_ = std::move(other.scope_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Scope::Registration::~Registration() { reset(); }

void Scope::Registration::reset() {
  if (id_ == 0) return;
  if (auto s = scope_.lock()) {
    std::function<void()> dropped;  // destroyed outside the lock
    std::lock_guard lock(s->mu);
    // Once `end` has taken the callbacks nothing is found here. A reset therefore does not wait
    // for a callback that is already running.
    auto it = s->callbacks.find(id_);
    if (it != s->callbacks.end()) {
      dropped = std::move(it->second);
      s->callbacks.erase(it);
    }
  }
  scope_.reset();
  id_ = 0;
}

Scope::Scope() : state_(std::make_shared<State>()) {}

Scope::Scope(std::shared_ptr<State> state) : state_(std::move(state)) {}

Scope Scope::child() const {
  auto c = std::make_shared<State>();
  c->parent = state_;
  {
    std::lock_guard lock(state_->mu);
    // An inherited deadline is only recorded. No timer is set for it, because the parent's end
    // reaches the child through the callback below.
    c->deadline = state_->deadline;
  }
  std::weak_ptr<State> weak = c;
  std::shared_ptr<State> parent = state_;
  // The parent's callback holds the child only weakly: a child nobody uses
  // any more goes away and takes its registration with it.
  c->parentReg = Scope(state_).onDone([weak] {
    if (auto s = weak.lock()) {
      std::optional<Error> why;
      {
        std::lock_guard lock(s->parent->mu);
        // The child takes over the parent's cause, so a parent's expired deadline is not reported
        // as a plain cancel. Locking the parent works here because `end` released its lock before
        // running callbacks.
        why = s->parent->cause;
      }
      s->end(why ? *why : errCanceled);
    }
  });
  return Scope(std::move(c));
}

Scope Scope::withDeadline(Clock::time_point deadline) const {
  Scope c = child();
  bool arm = false;
  {
    std::lock_guard lock(c.state_->mu);
    // A deadline can only be brought forward: with 5 seconds left on the parent, asking for 30
    // leaves 5 and sets no timer.
    if (!c.state_->deadline || deadline < *c.state_->deadline) {
      c.state_->deadline = deadline;
      arm = !c.state_->ended;
    }
  }
  // Acted on after the lock is released, since `end` takes the same one. A deadline already past
  // ends the scope before it is returned.
  if (arm) {
    if (Clock::now() >= deadline)
      c.state_->end(errDeadlineExceeded);
    else
      DeadlineTimer::get().add(deadline, c.state_);
  }
  return c;
}

Scope Scope::withTimeout(Clock::duration timeout) const { return withDeadline(Clock::now() + timeout); }

void Scope::cancel() const { state_->end(errCanceled); }

void Scope::cancel(const Error& cause) const { state_->end(cause); }

bool Scope::done() const { return state_->checkEnded(); }

std::optional<Error> Scope::cause() const {
  state_->checkEnded();
  std::lock_guard lock(state_->mu);
  return state_->cause;
}

Status Scope::check() const {
  if (auto c = cause()) return fail(*c);
  return {};
}

std::optional<Scope::Clock::time_point> Scope::deadline() const {
  std::lock_guard lock(state_->mu);
  return state_->deadline;
}

void Scope::wait() const {
  std::unique_lock lock(state_->mu);
  // Does not look at the deadline itself; the timer thread ends the scope and wakes this wait.
  state_->cv.wait(lock, [&] { return state_->ended; });
}

bool Scope::waitFor(Clock::duration timeout) const {
  std::unique_lock lock(state_->mu);
  // True if the scope has ended, false if the timeout came first.
  return state_->cv.wait_for(lock, timeout, [&] { return state_->ended; });
}

Scope::Registration Scope::onDone(std::function<void()> fn) const {
  state_->checkEnded();
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state_->mu);
    // Checking and adding under one lock leaves no gap in which the scope could end and miss the
    // callback.
    if (!state_->ended) {
      id = state_->nextId++;
      state_->callbacks.emplace(id, std::move(fn));
    }
  }
  // The scope had already ended, so `fn` was not moved away and runs here, on the caller's thread,
  // before the return.
  if (id == 0) {
    if (fn) fn();
    return {};
  }
  return Registration(state_, id);
}

// ---- task groups ----------------------------------------------------------

struct taskGroup::hold::State {
  std::mutex mu;
  std::condition_variable cv;
  int held = 0;
};

// The count is shared with the holds, so a hold may outlive its group.
taskGroup::taskGroup() : count_(std::make_shared<hold::State>()) {}

taskGroup::hold taskGroup::enter() const {
  std::lock_guard lock(count_->mu);
  ++count_->held;
  return hold(count_);
}

bool taskGroup::idle() const {
  std::lock_guard lock(count_->mu);
  return count_->held == 0;
}

bool taskGroup::waitFor(Scope::Clock::duration timeout) const {
  std::unique_lock lock(count_->mu);
  return count_->cv.wait_for(lock, timeout, [this] { return count_->held == 0; });
}

// The moved-from pointer is null, so the source's `leave` does nothing and the hold is counted
// once.
taskGroup::hold::hold(hold&& other) noexcept : group_(std::move(other.group_)) {}

taskGroup::hold& taskGroup::hold::operator=(hold&& other) noexcept {
  if (this != &other) {
    leave();
    group_ = std::move(other.group_);
  }
  return *this;
}

taskGroup::hold::~hold() { leave(); }

void taskGroup::hold::leave() {
  if (!group_) return;
  {
    std::lock_guard lock(group_->mu);
    --group_->held;
  }
  // `group_` is released only after the notify, which keeps the condition variable alive even if
  // the group itself has gone.
  group_->cv.notify_all();
  group_.reset();
}

}  // namespace base
