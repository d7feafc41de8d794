// The log pane: bounded lines, batching from many threads, the Fail tone.
#include "kit/logpane.h"
#include "kit/palette.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace kit;

namespace {

// Records scheduled redraws instead of running them, so a test decides when
// the 100 ms have passed.
struct fakeAfter {
  std::mutex mu;
  std::vector<std::pair<int, std::function<void()>>> calls;
  void install(logPane& p) {
    // The hook takes the lock because the pane may call it from whichever thread appends a line.
    // Nothing runs here: the delay and the callback are only stored, in the order they came.
    p.after = [this](int ms, std::function<void()> fn) {
      std::lock_guard l(mu);
      calls.emplace_back(ms, std::move(fn));
    };
  }
  size_t count() {
    std::lock_guard l(mu);
    return calls.size();
  }
  void runAll() {
    // The list is swapped out under the lock and run after it is released. A callback that
    // scheduled again while the lock was held would wait for itself, as this mutex is not
    // recursive. The swap also brings count() back to zero, so later counts show only new redraws.
    std::vector<std::pair<int, std::function<void()>>> c;
    {
      std::lock_guard l(mu);
      c.swap(calls);
    }
    for (auto& [ms, fn] : c) fn();
  }
};

} // namespace

TEST(KitLogPane, KeepsTheNewest5000AndTails) {
  ensureApp();
  logPane p;
  fakeAfter a;
  a.install(p);
  EXPECT_TRUE(p.Tail(120).isEmpty());
  // One line more than the pane keeps, so exactly the oldest, "1", is dropped and "2" becomes the
  // first.
  for (int i = 1; i <= 5001; ++i) p.Append(QString::number(i));
  QStringList all = p.all().split('\n');
  ASSERT_EQ(all.size(), 5000);
  EXPECT_EQ(all.first(), "2");
  EXPECT_EQ(all.last(), "5001");
  QStringList tail = p.Tail(120);
  ASSERT_EQ(tail.size(), 120);
  // The newest 120 of the lines up to 5001 start at 5001 - 120 + 1 = 4882.
  EXPECT_EQ(tail.first(), "4882");
  EXPECT_EQ(tail.last(), "5001");
  EXPECT_EQ(p.Tail(99999).size(), 5000);
  // No redraw has run yet, so all 5001 appends share the one already scheduled.
  EXPECT_EQ(a.count(), 1u);
}

TEST(KitLogPane, ManyThreadsCostOneRedraw) {
  ensureApp();
  // Atomic, since the callback may run on several appending threads at once. The total is complete
  // right after the joins, before any event is processed.
  std::atomic<int> teed{0};
  logPane p([&](const QString&) { ++teed; });
  fakeAfter a;
  a.install(p);
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&p, t] {
      for (int i = 0; i < 2500; ++i) p.Append(QStringLiteral("t%1 line %2").arg(t).arg(i));
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(teed.load(), 10000);
  ASSERT_EQ(a.count(), 1u);
  // The threads have joined, so the list is read here without the lock.
  EXPECT_EQ(a.calls[0].first, 100);
  a.runAll();
  EXPECT_EQ(p.flushes(), 1);
  QString newest = p.Tail(1).value(0);
  EXPECT_EQ(p.last()->Text(), newest);
  QStringList shown = p.text()->toPlainText().split('\n');
  // Of the 10000 lines appended the pane keeps 5000, and the opened view shows only the newest 500
  // of those.
  EXPECT_EQ(shown.size(), 500);
  EXPECT_EQ(shown.last(), newest);
  EXPECT_EQ(shown, p.Tail(500));
  // The next line arms a new redraw.
  p.Append("again");
  EXPECT_EQ(a.count(), 1u);
}

// Redraw after redraw the opened view takes only the new lines, yet always
// shows exactly the newest 500, one block each: batches of every size, empty
// lines (also as the very first one) and clears in between.
TEST(KitLogPane, ViewFollowsTheNewestLinesBatchByBatch) {
  ensureApp();
  logPane p;
  fakeAfter a;
  a.install(p);
  p.setOpen(true);
  // Each number is how many lines to append before a redraw, 0 adds none and -1 clears. The sizes
  // cross the limits closely: 1 + 0 + 3 + 499 gives 503 lines, three over the view's 500, and 6000
  // is more than the pane stores. After the second-last clear, 0, 1, 250 and 250 give 501, one
  // over.
  const int batches[] = {1, 0, 3, 499, 1, 500, 2, 777, 120, 6000, 1, -1, 0, 1, 250, 250, 251, -1, 5};
  int n = 0;
  for (int b : batches) {
    if (b < 0) {
      p.Clear();
    } else {
      // The counter runs on through all batches, so the very first line (0) is empty and so is
      // each seventh after it.
      for (int i = 0; i < b; ++i, ++n) p.Append(n % 7 == 0 ? QString() : QStringLiteral("line %1").arg(n));
    }
    a.runAll();
    const QStringList want = p.Tail(500);
    EXPECT_EQ(p.text()->toPlainText(), want.join('\n')) << "after a batch of " << b;
    // An empty text document still has one block while Tail gives no lines, so the counts are
    // compared only when there is something to show.
    if (!want.isEmpty()) {
      EXPECT_EQ(p.text()->blockCount(), want.size()) << "after a batch of " << b;
    }
  }
}

TEST(KitLogPane, RealTimerBatchesAtMostOncePer100ms) {
  ensureApp();
  logPane p;
  QElapsedTimer clock;
  clock.start();
  // Joined at once, so this thread handles no events while the lines arrive and no redraw can run
  // until the wait below.
  std::thread([&p] {
    for (int i = 0; i < 10000; ++i) p.Append(QStringLiteral("line %1").arg(i));
  }).join();
  QElapsedTimer since;
  since.start();
  QTest::qWait(20);
  // A busy machine may stretch the 20 ms wait past the delay, and then a redraw would be
  // legitimate, so the check is skipped.
  if (since.elapsed() < 90) {
    EXPECT_EQ(p.flushes(), 0) << "no redraw before 100 ms";
  }
  QTRY_COMPARE_WITH_TIMEOUT(p.flushes(), 1, 2000);
  // The clock started before the first line. The bound is 95 and not 100 to allow for a timer that
  // fires slightly early.
  EXPECT_GE(clock.elapsed(), 95);
  EXPECT_EQ(p.last()->Text(), "line 9999");
  QTest::qWait(250);
  EXPECT_EQ(p.flushes(), 1);
}

TEST(KitLogPane, FailColoursExactlyItsOwnLine) {
  ensureApp();
  // In each round one thread fails a line while another appends one, started
  // together: whichever line ends up newest, the collapsed view is "error"
  // exactly when that line was the failed one.
  logPane p;
  fakeAfter a;
  a.install(p);
  constexpr int rounds = 20000;
  // Two waits make a round: the first releases both threads together, the second holds them until
  // both lines are in, so the redraw never runs in the middle of an append.
  std::barrier sync(2);
  std::thread other([&] {
    for (int r = 0; r < rounds; ++r) {
      sync.arrive_and_wait();
      p.Append(QStringLiteral("ok %1").arg(r));
      sync.arrive_and_wait();
    }
  });
  int wrong = 0;
  for (int r = 0; r < rounds; ++r) {
    sync.arrive_and_wait();
    p.Fail(QStringLiteral("fail %1").arg(r));
    sync.arrive_and_wait();
    a.runAll();
    const bool failed = p.last()->Text().startsWith("fail");
    // Mismatches are counted and checked once at the end, which avoids up to 20000 separate
    // failure messages.
    if (p.last()->colorName() != (failed ? "error" : "placeholder")) ++wrong;
  }
  other.join();
  EXPECT_EQ(wrong, 0);
}

TEST(KitLogPane, ToneBlanksAndClear) {
  ensureApp();
  logPane p;
  fakeAfter a;
  a.install(p);
  p.Fail("boom");
  a.runAll();
  EXPECT_EQ(p.last()->colorName(), "error");
  EXPECT_EQ(p.last()->Text(), "boom");
  p.Append("next");
  a.runAll();
  EXPECT_EQ(p.last()->colorName(), "placeholder");

  // A line of only blanks shows as empty in the collapsed view, while the opened view keeps its
  // exact characters.
  p.Append("   \t ");
  a.runAll();
  EXPECT_EQ(p.last()->Text(), "");
  EXPECT_TRUE(p.text()->toPlainText().endsWith("\n   \t "));

  p.Append("x");
  ASSERT_EQ(a.count(), 1u);
  p.Clear();
  EXPECT_EQ(a.count(), 1u) << "a scheduled redraw covers the clear";
  a.runAll();
  EXPECT_EQ(p.last()->Text(), "");
  EXPECT_EQ(p.text()->toPlainText(), "");
  EXPECT_TRUE(p.Tail(5).isEmpty());
}

TEST(KitLogPane, OpenCloseAndCopy) {
  ensureApp();
  logPane p;
  int relaid = 0;
  p.relayout = [&] { ++relaid; };
  p.show();
  EXPECT_FALSE(p.collapsed()->isHidden());
  EXPECT_TRUE(p.expanded()->isHidden());
  p.showBtn()->click();
  EXPECT_TRUE(p.isOpen());
  EXPECT_TRUE(p.collapsed()->isHidden());
  EXPECT_FALSE(p.expanded()->isHidden());
  EXPECT_GE(p.scroll()->minimumHeight(), 180);
  p.hideBtn()->click();
  EXPECT_FALSE(p.isOpen());
  // One call for opening and one for closing; show() itself asks for none.
  EXPECT_EQ(relaid, 2);
  EXPECT_EQ(p.showBtn()->text(), "Details");
  EXPECT_EQ(p.hideBtn()->text(), "Hide details");
  EXPECT_EQ(p.copyBtn()->text(), "Copy");
}
