// The path widgets: the drop zone and the path entry.
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../fixtures/qtapp.h"
#include "kit/dropzone.h"
#include "kit/palette.h"
#include "kit/pathentry.h"

namespace {

using namespace kit;

class dropZoneTest : public ::testing::Test {
 protected:
  void SetUp() override { installTheme(*ensureApp()); }
};

TEST_F(dropZoneTest, HandsOnOnlyTheFirstDroppedPath) {
  struct row {
    std::vector<std::string> paths;
    // Empty means the action must not run at all, which differs from handing on an empty path.
    std::optional<std::string> handed;
  };
  const row rows[] = {
      {{}, std::nullopt},
      {{"/games/velocitune.iso"}, "/games/velocitune.iso"},
      {{"/games/first", "/games/second.iso"}, "/games/first"},
  };
  for (const row& r : rows) {
    // The rows hold 0, 1 and 2 paths, so the count alone names the failing row.
    SCOPED_TRACE(r.paths.size());
    std::vector<std::string> got;
    // Appending keeps every call: a second path handed on would make the list longer instead of
    // replacing the first.
    dropZone z("Drop here", "Or choose it below.", {}, [&got](const std::string& p) { got.push_back(p); });
    z.dropped(r.paths);
    EXPECT_EQ(got, r.handed ? std::vector<std::string>{*r.handed} : std::vector<std::string>{});
  }
}

TEST_F(dropZoneTest, TheChooseRowShowsOnlyWithButtons) {
  dropZone bare("Drop here", "Or type it.", {}, nullptr);
  bare.dropped({"/games/x.iso"});  // no action: nothing happens
  // isVisible is false for any child of a hidden window, so the zone must be shown or the next
  // check would prove nothing.
  bare.show();
  EXPECT_FALSE(bare.buttons->isVisible());

  // Made without a parent; the zone adopts it, as the window check below shows, and deletes it
  // with itself.
  auto* choose = new QPushButton("Choose a folder");
  dropZone z("Drop here", "Or choose it below.", {choose}, nullptr);
  z.show();
  EXPECT_TRUE(choose->isVisible());
  EXPECT_FALSE(choose->isWindow()) << "the button lives in the zone";
  EXPECT_EQ(choose->window(), &z);
}

TEST(pathEntry, LeavingItRunsTheActionButItsOwnMenuDoesNot) {
  ensureApp();
  const std::pair<Qt::FocusReason, int> rows[] = {
      {Qt::TabFocusReason, 1},
      {Qt::MouseFocusReason, 1},
      {Qt::ActiveWindowFocusReason, 1},
      {Qt::PopupFocusReason, 0},
  };
  for (auto [reason, calls] : rows) {
    SCOPED_TRACE(reason);
    int blurs = 0;
    pathEntry* e = newPathEntry([&blurs] { ++blurs; });
    // Sending the event directly lets each row pick its reason without a real focus change, and it
    // is delivered before sendEvent returns.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(blurs, calls);
    // The entry has no parent to delete it, and it goes before the counter its action refers to.
    delete e;
  }
}

}  // namespace
