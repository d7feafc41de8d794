// Tickets for background answers: a late answer (its request overtaken,
// retired, or its owner gone) is dropped by the mechanism itself, not by a
// comparison each page writes by hand.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

namespace screens {

class tickets;

/// One request's ticket, handed out by `tickets::take` when the request
/// starts. A task holds a copy and may use it from any thread: `answer`
/// runs the answer on the GUI thread, and only while the ticket is still
/// current there (no newer ticket of its kind, not retired) and its owner
/// still lives. A default ticket is never current.
class ticket {
 public:
  ticket() = default;

  /// Whether no newer ticket of this kind was taken and none was retired
  /// since this one; any thread. A task may test it to skip work whose
  /// answer would be dropped; `answer` tests it again on the GUI thread.
  [[nodiscard]] bool current() const;

  /// Runs `fn` on the GUI thread later, without waiting, when the ticket is
  /// still current then and its owner lives; else `fn` is dropped. Safe to
  /// call from any thread. `fn` may use its owner's members: it never runs
  /// after the owner has gone.
  void answer(std::function<void()> fn) const;

  /// Runs `fn` at once when the ticket is still current and its owner
  /// lives; else `fn` is dropped. GUI thread only: for a callback that
  /// already runs there (a timer's), where `answer` would add a round trip.
  void answerNow(const std::function<void()>& fn) const;

 private:
  friend class tickets;
  struct desk;
  ticket(std::shared_ptr<desk> d, QPointer<QObject> owner, int kind, uint64_t number, bool lasting)
      : desk_(std::move(d)), owner_(std::move(owner)), kind_(kind), number_(number), lasting_(lasting) {}
  std::shared_ptr<desk> desk_;
  QPointer<QObject> owner_;
  int kind_ = 0;
  uint64_t number_ = 0;
  bool lasting_ = false;  ///< of no kind: no newer ticket overtakes it
};

/// Hands out the tickets of one owner (a page): one current ticket per kind
/// of request. Taking a ticket makes every earlier one of its kind late;
/// `retire` makes the owner's tickets late all at once (start over, leaving
/// the page), and so does the owner's end. GUI thread only, except what the
/// tickets themselves do.
///
///   enum ask : int { askPlan, askFont };
///   tickets asks{*this};                         // a member of the page
///
///   void gamePage::askPlan() {
///     ticket t = asks.take(askPlan);             // the previous plan request is late now
///     auto show = [this](plan p) { ... };        // GUI thread only: runs through the ticket
///     std::thread([t, show, in = inputs()] {     // copies only: no member is read here
///       plan p = work(in);
///       t.answer([show, p] { show(p); });        // dropped when late or the page is gone
///     }).detach();
///   }
///   void gamePage::reset() { asks.retire(); }    // every answer under way is dropped
class tickets {
 public:
  /// `owner` is the object whose members the answers use (the page); the
  /// tickets are best a member of it.
  explicit tickets(QObject& owner);
  /// Retires every ticket: an answer still under way is dropped.
  ~tickets();
  tickets(const tickets&) = delete;
  tickets& operator=(const tickets&) = delete;

  /// A new current ticket of `kind`; the earlier ticket of that kind is late.
  [[nodiscard]] ticket take(int kind = 0);
  /// A ticket of no kind, for an answer that is always applied (it has no
  /// generation) but must not outlive its owner: no ticket taken later
  /// makes it late; `retire()` and the owner's end do, `retire(kind)` not.
  [[nodiscard]] ticket lasting();
  /// Makes every ticket handed out so far late, of all kinds, the lasting
  /// ones too.
  void retire();
  /// Makes the tickets of one kind late.
  void retire(int kind);

 private:
  std::shared_ptr<ticket::desk> desk_;
  QPointer<QObject> owner_;
};

}  // namespace screens
