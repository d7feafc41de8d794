// Cancellation scopes: a tree of "keep working?" flags with deadlines and a
// recorded cause, which child processes and HTTP transfers obey. No
// third-party code here, so this part also builds for Windows with mingw-w64.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"

namespace base {

/// The cause of a scope ended by `cancel()`: "canceled".
extern const Error errCanceled;
/// The cause of a scope whose deadline passed: "deadline exceeded".
extern const Error errDeadlineExceeded;

/// A cancellation scope. A `Scope` is a cheap handle: copies share one state,
/// so a task can take a copy and the owner can still cancel it.
///
/// A scope ends once, for good, with a cause: `cancel()` (errCanceled, or a
/// cause of the caller's), its deadline passing (errDeadlineExceeded), or its
/// parent ending (the parent's cause). Ending a scope ends all its children;
/// a child ending never touches its parent.
///
///   base::Scope app;                                  // a root, lives as long as the program
///   base::Scope plan = app.withTimeout(std::chrono::seconds(300));
///   std::jthread t([plan] {
///     while (!plan.done()) { ... }                   // polling
///     if (auto st = plan.check(); !st) return;        // st.error() is the cause
///   });
///   auto reg = plan.onDone([] { /* kill something */ });  // or a callback
///   plan.wait();                                      // blocks until it ends
///   app.cancel();                                     // ends app, plan and every other child
///   base::is(*plan.cause(), base::errCanceled);       // true
///
/// Thread safety: every member may be called from any thread at any time.
class Scope {
 public:
  using Clock = std::chrono::steady_clock;

  /// A new root scope: no parent, no deadline; it ends only by `cancel()`.
  Scope();

  /// A child that ends when this scope ends (with its cause) or by its own
  /// `cancel()`.
  [[nodiscard]] Scope child() const;
  /// A child that also ends with errDeadlineExceeded at `deadline` (the
  /// earlier of this deadline and an inherited one counts).
  [[nodiscard]] Scope withDeadline(Clock::time_point deadline) const;
  /// `withDeadline(now + timeout)`.
  [[nodiscard]] Scope withTimeout(Clock::duration timeout) const;

  /// Ends the scope with errCanceled. Does nothing when it has ended already
  /// (the first cause stays).
  void cancel() const;
  /// Ends the scope with `cause` (kept as the recorded cause).
  void cancel(const Error& cause) const;

  /// True once the scope has ended.
  [[nodiscard]] bool done() const;
  /// The recorded cause once ended, else nullopt.
  [[nodiscard]] std::optional<Error> cause() const;
  /// Success while the scope goes on, else the cause as the error.
  [[nodiscard]] Status check() const;
  /// The deadline that applies to this scope (its own or an ancestor's).
  [[nodiscard]] std::optional<Clock::time_point> deadline() const;

  /// Blocks until the scope has ended.
  void wait() const;
  /// Blocks until the scope has ended or `timeout` passed; true when ended.
  bool waitFor(Clock::duration timeout) const;

  /// Removes a callback from its scope when destroyed (or on `reset()`).
  /// Removal does not wait for a callback that is running right now on
  /// another thread, so a callback must hold (shared) what it touches.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();
    void reset();

    struct State;  // opaque: the scope's shared state

   private:
    friend class Scope;
    Registration(std::weak_ptr<State> scope, std::uint64_t id);
    std::weak_ptr<State> scope_;
    std::uint64_t id_ = 0;
  };

  /// Calls `fn` once when the scope ends: at once on this thread when it has
  /// ended already, else on the thread that ends it (a `cancel()` caller, the
  /// parent's ender, or the deadline timer's thread). Keep `fn` short and
  /// non-blocking; it must not call back into the returned Registration.
  [[nodiscard]] Registration onDone(std::function<void()> fn) const;

 private:
  using State = Registration::State;
  explicit Scope(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

/// Tasks that are stopped together: each works under the group's scope and
/// holds a `hold` while it runs; `stop()` ends the scope (and with it the
/// processes and transfers that obey it), and `waitFor` waits until every
/// hold is gone. A cheap handle: copies share one group.
///
///   base::taskGroup runs;
///   std::thread([runs] {
///     base::taskGroup::hold h = runs.enter();
///     work(runs.scope());
///   }).detach();
///   runs.stop();                           // ends the work under the scope
///   runs.waitFor(std::chrono::seconds(5));  // true once every task let go
///
/// Thread safety: every member may be called from any thread at any time.
class taskGroup {
 public:
  taskGroup();

  /// Held by a task while it works; its end lets go. Moving hands it on.
  class hold {
   public:
    hold() = default;
    hold(hold&& other) noexcept;
    hold& operator=(hold&& other) noexcept;
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;
    ~hold();

    struct State;  // opaque: the group's count

   private:
    friend class taskGroup;
    explicit hold(std::shared_ptr<State> group) : group_(std::move(group)) {}
    void leave();
    std::shared_ptr<State> group_;
  };

  /// The scope the group's tasks work under.
  [[nodiscard]] Scope scope() const { return scope_; }
  /// Counts a task in until the hold ends.
  [[nodiscard]] hold enter() const;
  /// Ends the scope (for good: a task that comes later finds it ended).
  void stop() const { scope_.cancel(); }
  /// Whether no task holds the group now.
  [[nodiscard]] bool idle() const;
  /// Blocks until no task holds the group or `timeout` passed; true when none does.
  bool waitFor(Scope::Clock::duration timeout) const;

 private:
  std::shared_ptr<hold::State> count_;
  Scope scope_;
};

}  // namespace base
