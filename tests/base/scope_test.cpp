// Cancellation scopes: causes, parents and children, deadlines, callbacks.
#include "base/scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(Scope, CancelRecordsTheFirstCauseAndReachesChildrenOnly) {
  base::Scope root;
  base::Scope a = root.child();
  base::Scope b = a.child();
  base::Scope sibling = root.child();
  EXPECT_FALSE(root.done());
  EXPECT_TRUE(a.check());

  a.cancel();
  a.cancel(base::Error("second"));  // the first cause stays
  EXPECT_TRUE(a.done());
  EXPECT_TRUE(b.done());
  EXPECT_FALSE(root.done());
  EXPECT_FALSE(sibling.done());
  ASSERT_TRUE(b.cause());
  EXPECT_TRUE(base::is(*a.cause(), base::errCanceled));
  EXPECT_TRUE(base::is(*b.cause(), base::errCanceled));
  EXPECT_EQ(a.check().error().message(), "canceled");

  static const base::Error errQuit("quit");
  root.cancel(errQuit);
  EXPECT_TRUE(base::is(*sibling.cause(), errQuit));
  EXPECT_TRUE(base::is(*a.cause(), base::errCanceled));
  // A child of an ended scope starts ended.
  EXPECT_TRUE(base::is(*root.child().cause(), errQuit));
}

TEST(Scope, DeadlineEndsScopeAndChildrenAndWakesWaiters) {
  base::Scope root;
  auto start = base::Scope::Clock::now();
  base::Scope d = root.withTimeout(150ms);
  base::Scope inner = d.withTimeout(10s);  // the earlier deadline applies
  EXPECT_EQ(inner.deadline(), d.deadline());
  std::atomic<bool> called{false};
  auto reg = inner.onDone([&] { called = true; });
  EXPECT_FALSE(d.waitFor(10ms));
  inner.wait();
  auto took = base::Scope::Clock::now() - start;
  EXPECT_GE(took, 140ms);
  EXPECT_LT(took, 2s);
  for (int i = 0; i < 100 && !called; ++i) std::this_thread::sleep_for(10ms);  // runs on the timer thread
  EXPECT_TRUE(called);
  EXPECT_TRUE(base::is(*inner.cause(), base::errDeadlineExceeded));
  EXPECT_EQ(d.cause()->message(), "deadline exceeded");
  EXPECT_FALSE(root.done());

  base::Scope past = root.withDeadline(base::Scope::Clock::now() - 1s);
  EXPECT_TRUE(past.done());
}

TEST(Scope, CallbacksRunOnceAndCanBeRemoved) {
  base::Scope s;
  int a = 0, b = 0;
  auto ra = s.onDone([&] { ++a; });
  auto rb = s.onDone([&] { ++b; });
  rb.reset();
  s.cancel();
  s.cancel();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  int late = 0;
  auto rl = s.onDone([&] { ++late; });  // already ended: at once
  EXPECT_EQ(late, 1);
}

TEST(Scope, CancelFromAnotherThreadWakesWait) {
  base::Scope s;
  std::thread t([s] {
    std::this_thread::sleep_for(30ms);
    s.cancel();
  });
  s.wait();
  EXPECT_TRUE(s.done());
  t.join();
}

TEST(taskGroup, StopEndsTheScopeAndTheWaitLastsUntilEveryHoldIsGone) {
  base::taskGroup runs;
  EXPECT_TRUE(runs.idle());
  EXPECT_TRUE(runs.waitFor(0ms));
  base::taskGroup::hold a = runs.enter();
  std::optional<base::taskGroup::hold> b = runs.enter();
  base::taskGroup::hold handed = std::move(a);  // handed on: still one hold
  EXPECT_FALSE(runs.idle());

  base::Scope work = runs.scope().child();
  std::thread task([held = std::move(handed), work]() mutable {
    work.wait();  // until the group stops
    base::taskGroup::hold end = std::move(held);
  });
  EXPECT_FALSE(runs.waitFor(20ms));
  runs.stop();
  EXPECT_TRUE(base::is(*runs.scope().cause(), base::errCanceled));
  task.join();
  EXPECT_FALSE(runs.waitFor(20ms)) << "one hold is left";
  b.reset();
  EXPECT_TRUE(runs.waitFor(1s));
  EXPECT_TRUE(runs.idle());
}

}  // namespace
