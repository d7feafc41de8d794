// A screen reader reads the window while a player walks both roads with
// changed choices up to the Done page, the build command line's stand-in
// answering: the whole accessible tree after every change, and first again
// what the reader saw before it, as a reader that holds on to objects does.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <thread>

#include "kit/choice.h"
#include "kit/keys.h"
#include "kit/pathentry.h"
#include "standin.h"
#include "window_fixture.h"

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;

class reading : public window {
 protected:
  /// The wizard on the stand-in's checkout (the --game road), answering
  /// from `scenario`, with a game config that has asset tweaks.
  Wizard& open(const std::string& scenario) {
    const fs::path checkout = wtest::useStandIn(home, env, scenario);
    screens::Options o;
    o.Version = "v2026.11.3";
    make(wtest::onCheckout(o, checkout, "update"));
    Wizard& z = *w;
    wtest::requestsOnThreads(z);
    z.win->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(z.win));
    look();
    return z;
  }

  /// A fresh build's answers with the tweaks' options: the sound scenario
  /// with the config that has them.
  std::string freshScenario() const {
    const fs::path scn = fs::path(WIZARD_FIXTURES) / "qln" / "scenarios";
    const fs::path dir = home / "fresh";
    fs::copy(scn / "ok", dir, fs::copy_options::recursive);
    fs::copy_file(scn / "update" / "config.json", dir / "config.json", fs::copy_options::overwrite_existing);
    return dir.string();
  }

  /// The reader's turn: at once, as a change lands, and again once what it
  /// started (and what it dropped) has run.
  void look() {
    reader.read(w->win);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reader.read(w->win);
  }
  void click(QWidget* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    // A button a page change just relabelled takes no press at once (a
    // double-click must not skip a page): a player's next click comes later.
    if (auto* a = qobject_cast<QAbstractButton*>(b)) until([&] { return !kit::pressHeld(a); });
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    look();
  }
  /// Next, once the page is ready for it, as a player waits for it.
  void next() {
    until([&] { return w->next->isEnabled(); });
    click(w->next);
  }
  /// Waits (reading as it goes) until `done` holds.
  void until(const std::function<bool()>& done) {
    ASSERT_TRUE(wtest::waitLong([&] {
      reader.read(w->win);
      return done();
    })) << logText();
    look();
  }

  template <typename T>
  T* shown(const QString& name) const {
    for (T* x : w->win->findChildren<T*>(name))
      if (x->isVisible()) return x;
    return nullptr;
  }
  /// The Review row's "Change" button of `term`.
  QPushButton* change(const QString& term) const {
    for (QPushButton* b : w->review.summaryBox->findChildren<QPushButton*>("change"))
      if (b->isVisible() && b->accessibleDescription() == term) return b;
    return nullptr;
  }
  QRadioButton* radio(const QString& option, const QString& value) const {
    auto* row = shown<QWidget>("option-" + option);
    for (QRadioButton* b : row ? row->findChildren<QRadioButton*>() : QList<QRadioButton*>{})
      if (b->text() == value) return b;
    return nullptr;
  }
  void onReview() {
    ASSERT_EQ(w->cur, pReview);
    until([&] { return w->plan.has_value() && w->next->isEnabled(); });
  }
  void build() {
    next();
    ASSERT_EQ(w->cur, pBuild);
    until([&] { return !w->building && w->cur == pDone; });
    ASSERT_FALSE(w->buildErr) << w->buildErr->message();
    // The Done page read a while longer, as the build's last redraws land.
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(30);
      look();
    }
  }

  wtest::envScope env;
  wtest::screenReader reader;
};

TEST_F(reading, AFreshBuildWithChangedChoicesReviewedThreeTimes) {
  Wizard& z = open(freshScenario());
  click(shown<kit::choiceCard>("path-fresh"));
  next();
  until([&] { return !z.checking && z.cur == pGame; });
  ASSERT_FALSE(z.checksErr) << z.checksErr->message();

  const fs::path game = home / "Velocitune.iso";
  { std::ofstream(game) << "iso"; }
  auto* entry = shown<kit::pathEntry>("dumpEntry");
  ASSERT_TRUE(entry);
  entry->setFocus();
  QTest::keyClicks(entry, QString::fromStdString(game.string()));
  QTest::keyClick(entry, Qt::Key_Return);
  look();
  until([&] { return z.next->isEnabled() && z.game.dumpAsked; });
  next();
  ASSERT_EQ(z.cur, pPlatforms);

  click(shown<kit::choiceCard>("target-windows"));
  click(shown<kit::choiceCard>("target-windows"));
  ASSERT_EQ(z.st->Builds(), std::vector<std::string>{"steamos"});
  next();

  ASSERT_EQ(z.cur, pOptions);
  click(shown<QCheckBox>("option-hud"));
  click(radio("textures", "balanced"));
  auto* scale = shown<QSlider>("option-scale");
  ASSERT_TRUE(scale);
  scale->setFocus();
  QTest::keyClick(scale, Qt::Key_Right);
  look();
  next();
  onReview();

  click(change("For"));
  ASSERT_EQ(z.cur, pPlatforms);
  next();
  next();
  onReview();
  click(change("Settings"));
  ASSERT_EQ(z.cur, pOptions);
  click(shown<QCheckBox>("option-fullscreen"));
  next();
  onReview();
  build();
  click(z.back);  // "Start over"
  EXPECT_EQ(z.cur, pWelcome);
  EXPECT_GT(reader.objects, 50);
}

TEST_F(reading, AnUpdateWithChangedChoicesReviewedThreeTimes) {
  Wizard& z = open("update");
  click(shown<kit::choiceCard>("path-update"));
  next();
  ASSERT_EQ(z.cur, pDevice);
  until([&] { return !z.checking && z.device.baseAsked; });
  ASSERT_FALSE(z.checksErr) << z.checksErr->message();
  click(shown<kit::choiceCard>("baseCard"));
  next();

  ASSERT_EQ(z.cur, pChanges);
  until([&] { return z.changes.changesAsked; });
  click(shown<QPushButton>("clearTweaks"));
  ASSERT_TRUE(z.st->Clear);
  next();
  onReview();

  click(change("Changes"));
  ASSERT_EQ(z.cur, pChanges);
  click(shown<QPushButton>("clearTweaks"));  // "Keep previous tweaks"
  ASSERT_FALSE(z.st->Clear);
  next();
  onReview();
  click(change("Device"));
  ASSERT_EQ(z.cur, pDevice);
  next();
  next();
  onReview();
  build();
  click(z.back);  // "Start over"
  EXPECT_EQ(z.cur, pWelcome);
}

}  // namespace
