// What a page that waits on getting ready hears of a check run.
#pragma once

namespace screens {

/// What a page that waits on getting ready hears of it, once it listens
/// (`checksPageView::listen`). Every call comes on the GUI thread, and each
/// page decides for itself what it redraws (most only while in front).
class readyWatcher {
 public:
  /// A check run has started: no answers stand.
  virtual void readyStarted() {}
  /// Getting ready is busy with something else now (the core's `readyWhat`).
  virtual void readyBusy() {}
  /// Getting ready's progress, from 0 to 1.
  virtual void readyProgress(double) {}
  /// The run has ended; its answers (or its error) are in the core.
  virtual void readyEnded() {}

 protected:
  ~readyWatcher() = default;
};

}  // namespace screens
