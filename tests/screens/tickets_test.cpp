// Tickets for background answers: an answer posted from a task reaches the
// GUI thread only while its ticket is current and its owner lives.
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "../fixtures/qtapp.h"
#include "screens/threads.h"
#include "screens/tickets.h"

namespace {

using screens::ticket;
using screens::tickets;

enum ask : int { askPlan, askFont };

struct page : QObject {
  tickets asks{*this};
};

struct delivery {
  bool ran = false;
  bool onGui = false;
};

// Posts an answer for `t` from a task thread; it runs (or not) once the GUI
// thread handles its posted events.
void postFromTask(const ticket& t, delivery& d) {
  std::thread([t, &d] {
    t.answer([&d] {
      d.ran = true;
      d.onGui = screens::onGuiThread();
    });
  }).join();
}

TEST(tickets, AnAnswerIsDeliveredOnlyWhileItsTicketIsCurrentWhenItArrives) {
  ensureApp();
  struct row {
    const char* what;
    std::function<void(page&)> between;  // what the GUI thread does after the answers were posted
    bool delivered;                      // the answer of a plan ticket
    bool lastingDelivered;               // the answer of a lasting ticket
  };
  const row rows[] = {
      {"nothing happened", [](page&) {}, true, true},
      {"the page retired its tickets", [](page& p) { p.asks.retire(); }, false, false},
      {"its kind was retired", [](page& p) { p.asks.retire(askPlan); }, false, true},
      {"another kind was retired", [](page& p) { p.asks.retire(askFont); }, true, true},
      {"a newer ticket of its kind", [](page& p) { (void)p.asks.take(askPlan); }, false, true},
      {"a newer ticket of another kind", [](page& p) { (void)p.asks.take(askFont); }, true, true},
      {"a newer lasting ticket", [](page& p) { (void)p.asks.lasting(); }, true, true},
      {"retired, then a new ticket of its kind",
       [](page& p) {
         p.asks.retire();
         (void)p.asks.take(askPlan);
         (void)p.asks.lasting();
       },
       false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    page p;
    ticket t = p.asks.take(askPlan);
    ticket l = p.asks.lasting();
    delivery d, dl;
    postFromTask(t, d);
    postFromTask(l, dl);
    r.between(p);
    // A task may ask before it starts work whose answer would be dropped.
    bool currentElsewhere = false, lastingElsewhere = false;
    std::thread([t, l, &currentElsewhere, &lastingElsewhere] {
      currentElsewhere = t.current();
      lastingElsewhere = l.current();
    }).join();
    EXPECT_EQ(currentElsewhere, r.delivered);
    EXPECT_EQ(lastingElsewhere, r.lastingDelivered);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(d.ran, r.delivered);
    EXPECT_EQ(dl.ran, r.lastingDelivered);
    for (const delivery* x : {&d, &dl})
      if (x->ran) {
        EXPECT_TRUE(x->onGui) << "answers run on the GUI thread";
      }
  }
}

TEST(tickets, AnAnswerOnTheGuiThreadRunsAtOnceOnlyWhileItsTicketIsCurrent) {
  ensureApp();
  page p;
  ticket t = p.asks.take(askPlan);
  int ran = 0;
  t.answerNow([&ran] { ++ran; });
  EXPECT_EQ(ran, 1) << "at once, without the event loop";
  (void)p.asks.take(askPlan);
  t.answerNow([&ran] { ++ran; });
  EXPECT_EQ(ran, 1) << "overtaken";

  // The owner's end drops it, though its ticket is still the current one.
  auto* owner = new QObject;
  tickets apart(*owner);
  ticket u = apart.lasting();
  u.answerNow([&ran] { ++ran; });
  EXPECT_EQ(ran, 2);
  delete owner;
  u.answerNow([&ran] { ++ran; });
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(u.current());
}

TEST(tickets, AnAnswerForAnOwnerThatHasGoneIsDropped) {
  ensureApp();
  auto p = std::make_unique<page>();
  ticket t = p->asks.take(askPlan);
  delivery before, after;
  postFromTask(t, before);  // under way while the page goes
  p.reset();
  postFromTask(t, after);   // from a task that outlived the page
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(before.ran);
  EXPECT_FALSE(after.ran);
  EXPECT_FALSE(t.current());

  // Tickets kept apart from their owner: the owner's end alone drops the
  // answer, though its ticket is still the current one.
  auto* owner = new QObject;
  tickets apart(*owner);
  ticket u = apart.take();
  delivery late;
  postFromTask(u, late);
  delete owner;
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(late.ran);
  EXPECT_TRUE(u.current());
}



// A widget that counts its paints.
struct counted : QWidget {
  int paints = 0;
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(tickets, AnAnswerComesAfterThePaintsAlreadyWaiting) {
  // A page change is drawn first: an answer that lands while its paint
  // waits runs after it, not before.
  ensureApp();
  counted w;
  w.resize(100, 60);
  w.show();
  QCoreApplication::processEvents();
  page p;
  const ticket t = p.asks.take(askPlan);
  int paintsSeen = -1;
  const int before = w.paints;
  w.update();  // the paint waits now
  std::thread([t, &w, &paintsSeen] { t.answer([&w, &paintsSeen] { paintsSeen = w.paints; }); }).join();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_GT(w.paints, before);
  EXPECT_EQ(paintsSeen, before + 1) << "the answer ran after the paint";
}

}  // namespace
