// What the frame asks of a page: its title and content, showing the state as
// it stands, entering and leaving it, Next's state and label, and forgetting
// its answers on start over.
#pragma once

#include <string>

class QWidget;

namespace screens {

/// One page of the wizard. A page class derives from it, builds its widgets
/// once (its builder sets `title` and `obj`) and answers what the frame asks.
/// Showing a page runs, in order: `leave` of the page in front (when it is
/// another), `showState`, `enter`; Next then follows `ready` and `nextLabel`.
///
///   class fooView : public page {
///    public:
///     page& fooPage();            // makes the widgets, sets title and obj
///     void showState() override;       // the widgets for w.st as it stands
///     void enter() override;      // the requests the page starts
///     bool ready() const override;
///   };
class page {
 public:
  page() = default;
  page(const page&) = delete;
  page& operator=(const page&) = delete;

  /// The heading shown above the page.
  std::string title;
  /// The page's content; none until the page is built.
  QWidget* obj = nullptr;

  /// Makes the widgets show the state as it stands. It asks nothing of the
  /// outside world and keeps every widget whose content did not change, so
  /// a second call with the same state changes nothing. Runs each time the
  /// page is shown, and ahead of that while the page before it is in front.
  virtual void showState() {}
  /// Runs each time the page is shown, after `showState`: the requests the page
  /// starts (plans, checks, the build). Showing the page in front again runs
  /// it again.
  virtual void enter() {}
  /// Runs when another page is shown while this one is in front.
  virtual void leave() {}
  /// Whether Next is enabled on this page.
  [[nodiscard]] virtual bool ready() const { return true; }
  /// Next's label on this page; empty: "Start" on Welcome, else "Next".
  [[nodiscard]] virtual std::string nextLabel() const { return {}; }
  /// Start over: the page forgets the answers and choices it holds.
  virtual void reset() {}

 protected:
  ~page() = default;
};

}  // namespace screens
