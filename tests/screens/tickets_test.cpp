// Tickets for background answers: an answer posted from a task reaches the
// GUI thread only while its ticket is current and its owner lives.
#include <QCoreApplication>
#include <QObject>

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
    std::function<void(page&)> between;  // what the GUI thread does after the answer was posted
    bool delivered;
  };
  const row rows[] = {
      {"nothing happened", [](page&) {}, true},
      {"the page retired its tickets", [](page& p) { p.asks.retire(); }, false},
      {"its kind was retired", [](page& p) { p.asks.retire(askPlan); }, false},
      {"another kind was retired", [](page& p) { p.asks.retire(askFont); }, true},
      {"a newer ticket of its kind", [](page& p) { (void)p.asks.take(askPlan); }, false},
      {"a newer ticket of another kind", [](page& p) { (void)p.asks.take(askFont); }, true},
      {"retired, then a new ticket of its kind",
       [](page& p) {
         p.asks.retire();
         (void)p.asks.take(askPlan);
       },
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    page p;
    ticket t = p.asks.take(askPlan);
    delivery d;
    postFromTask(t, d);
    r.between(p);
    // A task may ask before it starts work whose answer would be dropped.
    bool currentElsewhere = false;
    std::thread([t, &currentElsewhere] { currentElsewhere = t.current(); }).join();
    EXPECT_EQ(currentElsewhere, r.delivered);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(d.ran, r.delivered);
    if (d.ran) {
      EXPECT_TRUE(d.onGui) << "answers run on the GUI thread";
    }
  }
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

}  // namespace
