// The Device page: the builds asked of the build command line per platform,
// late answers dropped, each build's use or why it cannot take an update,
// the obvious base chosen, a device's manifest.json, and outside values
// shown as they are.
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <array>
#include <thread>

#include "kit/choice.h"
#include "kit/palette.h"
#include "kit/quiet.h"
#include "kit/segmented.h"
#include "kit/thinbar.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;
using Args = std::vector<std::string>;

// The builds answer of the fake command line: `bases` is the JSON list of
// build records, `installed` this computer's install record or empty.
runner::Plan builds(const std::string& target, const std::string& bases, const std::string& installed = "") {
  std::string doc = R"({"schema": 1, "target": ")" + target + R"(", "version": "2026.11.3", "stages": [],
    "bases": )" + bases;
  if (!installed.empty()) doc += R"(, "output": {"kind": "full", "why": "", "why_codes": [], "installed": )" + installed + "}";
  doc += "}";
  auto p = runner::ParsePlan(doc);
  EXPECT_TRUE(p) << p.error().message();
  return p ? *p : runner::Plan{};
}

std::string record(const std::string& id, bool usable, const std::string& sha, const std::string& more = "") {
  return R"({"version": "2026.10.1-3-gabc", "made": "2026-10-20T10:00:00Z", "sha256": ")" + sha + R"(", "id": ")" +
         id + R"(", "patch_size": 120000000, "usable": )" + (usable ? "true" : "false") +
         R"(, "why": ["made by an older toolkit"], "why_codes": )" + (usable ? "[]" : R"(["data_layout"])") +
         R"(, "tweaks": {"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})" + more + "}";
}

runner::Doctor doctor() {
  runner::Doctor d;
  d.Blockers = {{"windows", {}}, {"steamos", {}}, {"macos", {"needs a Mac"}}};
  return d;
}

// Drops the zero-width spaces that let long texts wrap.
std::string plain(const QString& s) {
  QString t = s;
  t.remove(QChar(0x200B));
  return t.toStdString();
}

class device : public window {
 protected:
  // The update path with tools and a host check answer; the builds query
  // answers from `answers` by target, and its tasks wait in `tasks` until
  // the test runs them.
  // `late`: the pages after Welcome are built after the first paint, as
  // in the program.
  Wizard& makeDevice(bool late = false) {
    screens::Options o = options();
    o.LatePages = late;
    wtest::window::make(o);
    Wizard& z = *w;
    z.env = ready::Env{};
    z.doctor = doctor();
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.planAsk = [this](const runner::Runner&, const Args& args) -> base::Result<runner::Plan> {
      asked.push_back(args);
      auto it = answers.find(args.at(1));
      if (it == answers.end()) return base::fail("no builds for " + args.at(1));
      return it->second;
    };
    z.pickOpen = [this](const std::string& title, const std::string& filter, const std::string& pattern,
                        std::function<void(const std::string&)> then) {
      dialogs.push_back(title + " | " + filter + " | " + pattern);
      if (!picked.empty()) then(picked);
    };
    z.welcome.setPath("update");
    z.win->show();
    return z;
  }
  static screens::Options options() {
    screens::Options o = wtest::options();
    o.Cfg.data = {{"windows", "%LOCALAPPDATA%\\Velocitune\\"}, {"steamos", "~/Games/Velocitune/"}};
    return o;
  }
  void runTasks() {
    auto t = std::move(tasks);
    tasks.clear();
    for (auto& f : t) wtest::runTask(f);
    QCoreApplication::processEvents();
  }
  std::vector<choiceCard*> cards() const {
    std::vector<choiceCard*> out;
    for (choiceCard* c : w->device.inner->findChildren<choiceCard*>("baseCard"))
      if (c->isVisibleTo(w->device.inner)) out.push_back(c);
    return out;
  }
  choiceCard* manifestCard() const {
    for (choiceCard* c : w->device.inner->findChildren<choiceCard*>("manifestCard"))
      if (c->isVisibleTo(w->device.inner)) return c;
    return nullptr;
  }
  // Where the chosen marks stand: the listed builds' cards by position,
  // the manifest card as "manifest".
  std::vector<std::string> onCards() const {
    std::vector<std::string> out;
    std::vector<choiceCard*> shown = cards();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i]->On()) out.push_back(std::to_string(i));
    if (manifestCard() && manifestCard()->On()) out.push_back("manifest");
    return out;
  }
  // The texts of a card: its title, then its second line.
  static std::vector<std::string> texts(choiceCard* c) {
    std::vector<std::string> out{plain(c->titleText()->Text())};
    for (quietText* q : c->findChildren<quietText*>())
      if (q != c->titleText()) out.push_back(plain(q->Text()));
    return out;
  }
  // The old parts go: what the page dropped is deleted now.
  static void dropDeleted() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The page's visible part of that name, or none.
  QWidget* part(const char* name) const {
    for (QWidget* x : w->device.inner->findChildren<QWidget*>(name))
      if (x->isVisibleTo(w->device.inner)) return x;
    return nullptr;
  }
  std::string stateText() const {
    for (QWidget* s : w->device.inner->findChildren<QWidget*>("baseState")) {
      if (!s->isVisibleTo(w->device.inner)) continue;
      if (auto* l = qobject_cast<QLabel*>(s)) return plain(l->text());
      if (auto* l = s->findChild<QLabel*>("stateText")) return plain(l->text());
    }
    return "";
  }

  // With UPDATE_SHOTS naming a folder, the window in both variants.
  void shot(const std::string& name) {
    const char* shots = std::getenv("UPDATE_SHOTS");
    if (!shots) return;
    QDir().mkpath(shots);
    for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
      kit::forceVariant(v);
      QCoreApplication::processEvents();
      w->win->grab().save(QString::fromStdString(std::string(shots) + "/" + name +
                                                 (v == kit::variant::light ? "-light.png" : "-dark.png")));
    }
    kit::forceVariant(std::nullopt);
  }

  std::vector<std::function<void()>> tasks;
  std::vector<Args> asked;
  std::map<std::string, runner::Plan> answers;
  std::vector<std::string> dialogs;
  std::string picked;
};

TEST_F(device, LateAnswersForAnotherPlatformAreDropped) {
  Wizard& z = makeDevice();
  answers["steamos"] = builds("steamos", "[" + record("s1", true, "5151515151515151") + "]");
  answers["windows"] = builds("windows", "[" + record("w1", true, "0101010101010101") + "," +
                                             record("w2", true, "0202020202020202") + "]");
  z.show(pDevice);
  EXPECT_EQ(stateText(), "Looking for the builds made here\u2026");
  auto* seg = z.win->findChild<segmented*>("platformSwitch");
  ASSERT_TRUE(seg && seg->isVisibleTo(z.device.inner));
  EXPECT_EQ(seg->selected(), "steamos");
  EXPECT_TRUE(seg->isOff("macos")) << "not buildable here";

  // Switched before the first answer came: that answer is dropped, in
  // either order of arrival.
  seg->tap("windows");
  ASSERT_EQ(tasks.size(), 2u);
  std::swap(tasks[0], tasks[1]);
  runTasks();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], (Args{"package", "windows", "--full", "--plan", "--json"}));
  EXPECT_EQ(asked[1], (Args{"package", "steamos", "--full", "--plan", "--json"}));
  ASSERT_TRUE(z.basePlan);
  EXPECT_EQ(z.basePlan->Target, "windows");
  ASSERT_EQ(cards().size(), 2u);
  EXPECT_EQ(texts(cards()[0])[0], "2026.10.1, made 2026-10-20");
  EXPECT_EQ(z.st->PatchFrom, "") << "two usable builds for another platform: the player chooses";
  EXPECT_FALSE(z.next->isEnabled());

  // A tap chooses the build, marks its card alone and enables Next.
  cards()[1]->Tapped();
  EXPECT_EQ(z.st->PatchFrom, "020202020202");
  EXPECT_FALSE(cards()[0]->On());
  EXPECT_TRUE(cards()[1]->On());
  EXPECT_TRUE(z.next->isEnabled());
  EXPECT_EQ(z.st->BaseHas, (std::map<std::string, bool>{{"hud_pack", true}, {"texture_pack", false}}));

  // Another platform: the base chosen for this one goes.
  seg->tap("steamos");
  EXPECT_EQ(z.st->PatchFrom, "");
  EXPECT_FALSE(z.st->BaseHas);
  runTasks();
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(z.st->PatchFrom, "") << "for this computer's platform only its own install is chosen without a tap";

  // While getting ready runs, a switch drops the answer under way without
  // asking; the query comes when getting ready has answered.
  seg->tap("windows");
  z.checking = true;
  size_t before = asked.size();
  seg->tap("steamos");
  EXPECT_EQ(tasks.size(), 1u) << "no query while getting ready runs";
  EXPECT_TRUE(stateText().starts_with("Waiting for the build tools to finish downloading"));
  EXPECT_TRUE(z.device.baseBar->isVisibleTo(z.device.inner));
  shot("device-waiting");
  runTasks();  // the windows answer asked before the switch
  EXPECT_FALSE(z.basePlan) << "stale";
  EXPECT_FALSE(z.next->isEnabled());
  z.checking = false;
  z.device.enterBase();
  runTasks();
  ASSERT_EQ(asked.size(), before + 2);
  EXPECT_EQ(asked.back()[1], "steamos");
  EXPECT_EQ(z.basePlan->Target, "steamos");
  EXPECT_FALSE(z.device.baseBar->isVisibleTo(z.device.inner));
}

TEST_F(device, EachBuildSaysWhatItCanDoAndTheObviousOneIsChosen) {
  Wizard& z = makeDevice();
  const std::string install = R"({"version": "2026.10.1", "id": "i9", "usable": true, "why": [], "why_codes": [],
    "tweaks": {}, "patch_size": 0, "origin": "installer", "path": "/home/p/Games/Velocitune"})";
  struct {
    const char* name;
    std::string target;
    std::optional<runner::Plan> answer;
    std::vector<std::vector<std::string>> cards;  // title and second line
    std::vector<bool> usable;
    std::string chosen;
    std::string state;
    bool highFresh;
  } cases[] = {
      {"this computer's install first and chosen, a refused build disabled with its reason",
       "steamos",
       builds("steamos", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "," + record("a0", false, "bbbbbbbbbbbbbbbb") + "]",
              install),
       {{"This computer's install \u00b7 2026.10.1", "Update ID i9 \u00b7 no tweaks"},
        {"2026.10.1, made 2026-10-20", "Update ID a1 \u00b7 Sharper HUD, 2x \u00b7 update about 120 MB"},
        {"2026.10.1, made 2026-10-20", "The game data layout changed since that build, so it can't be updated."}},
       {true, true, false},
       "/home/p/Games/Velocitune",
       "",
       false},
      {"several usable builds for another platform: none chosen",
       "windows",
       builds("windows", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "," + record("a2", true, "cccccccccccccccc") + "]",
              install),
       {{"2026.10.1, made 2026-10-20", "Update ID a1 \u00b7 Sharper HUD, 2x \u00b7 update about 120 MB"},
        {"2026.10.1, made 2026-10-20", "Update ID a2 \u00b7 Sharper HUD, 2x \u00b7 update about 120 MB"}},
       {true, true},
       "",
       "",
       false},
      {"the one build for another platform: chosen",
       "windows",
       builds("windows", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "]"),
       {{"2026.10.1, made 2026-10-20", "Update ID a1 \u00b7 Sharper HUD, 2x \u00b7 update about 120 MB"}},
       {true},
       "aaaaaaaaaaaa",
       "",
       false},
      {"no build yet", "windows", builds("windows", "[]"), {}, {},
       "", "No build for the Windows PC was made in this build folder yet. Pick a file from the device, or make a Fresh build.",
       true},
      {"the query failed", "windows", std::nullopt, {}, {},
       "", "The builds made here could not be listed. Pick a file from the device, or make a Fresh build.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    if (c.answer) answers[c.target] = *c.answer;
    z.device.dropBases();
    z.st->Target = c.target;
    z.show(pDevice);
    runTasks();
    std::vector<choiceCard*> shown = cards();
    ASSERT_EQ(shown.size(), c.cards.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(texts(shown[i]), c.cards[i]) << i;
      EXPECT_EQ(!shown[i]->Disabled(), c.usable[i]) << i;
      EXPECT_EQ(shown[i]->On(), !c.chosen.empty() && i == 0) << i;
    }
    EXPECT_EQ(z.st->PatchFrom, c.chosen);
    EXPECT_EQ(z.next->isEnabled(), !c.chosen.empty());
    EXPECT_EQ(stateText(), c.state);
    QPushButton* fresh = nullptr;
    for (QPushButton* b : z.device.inner->findChildren<QPushButton*>("freshButton"))
      if (b->isVisibleTo(z.device.inner)) fresh = b;
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->property("importance").toString() == "high", c.highFresh);
    // The manifest card is always there and always enabled.
    ASSERT_TRUE(manifestCard());
    EXPECT_FALSE(manifestCard()->Disabled());
    if (c.cards.empty()) shot(c.answer ? "device-none" : "device-failed");
  }
  EXPECT_NE(logText().find("builds: no builds for windows"), std::string::npos);

  // The device's manifest place and, on another computer, the status hint.
  z.st->Target = "steamos";
  z.show(pDevice);
  runTasks();
  EXPECT_EQ(texts(manifestCard()),
            (std::vector<std::string>{"Not listed? Pick a file from the device\u2026",
                                      "The file is manifest.json, at ~/Games/Velocitune/current/manifest.json on the "
                                      "Steam Deck or Linux PC. Copy it here and pick it."}));
  EXPECT_FALSE(z.device.inner->findChild<quietText*>("statusHint")) << "this computer is the Steam Deck or Linux PC";

  // A base chosen without the tools' answer cannot be built: Next waits.
  z.checksErr = base::Error("uv: not found");
  z.refreshNav();
  EXPECT_FALSE(z.next->isEnabled());
}

TEST_F(device, APickedManifestBecomesTheBaseAndACancelChangesNothing) {
  Wizard& z = makeDevice();
  answers["steamos"] = builds("steamos", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "," +
                                             record("a2", true, "cccccccccccccccc") + "]");
  z.show(pDevice);
  runTasks();
  EXPECT_TRUE(onCards().empty());
  cards()[0]->Tapped();
  ASSERT_EQ(z.st->PatchFrom, "aaaaaaaaaaaa");
  EXPECT_EQ(onCards(), std::vector<std::string>{"0"});

  // Cancelled: nothing changes, and a plan request of the Changes page
  // under way stays wanted.
  ticket changesAsk = z.changes.asks.take(changesView::changesRun);
  manifestCard()->Tapped();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "The device's manifest.json | The device's manifest.json | *.json");
  EXPECT_EQ(z.st->PatchFrom, "aaaaaaaaaaaa");
  EXPECT_EQ(onCards(), std::vector<std::string>{"0"});
  EXPECT_TRUE(changesAsk.current());

  // Picked: the file is the base, its card alone is on, and the Changes page
  // forgets what it knew of the old base.
  picked = (home / "device" / "manifest.json").string();
  z.changesPlan = runner::Plan{};
  manifestCard()->Tapped();
  QCoreApplication::processEvents();
  EXPECT_EQ(z.st->PatchFrom, picked);
  EXPECT_EQ(z.baseFile, picked);
  EXPECT_FALSE(z.st->BaseHas);
  EXPECT_FALSE(z.changesPlan);
  EXPECT_FALSE(changesAsk.current()) << "the plan asked for the old base comes late";
  EXPECT_EQ(texts(manifestCard())[0], "From the device: " + picked);
  EXPECT_EQ(onCards(), std::vector<std::string>{"manifest"});
  EXPECT_TRUE(z.next->isEnabled());

  // Choosing a listed build again lets go of the file: the manifest card
  // is off and offers a pick again, so only the build the update uses
  // looks chosen.
  cards()[1]->Tapped();
  EXPECT_EQ(z.st->PatchFrom, "cccccccccccc");
  EXPECT_EQ(z.baseFile, "");
  EXPECT_EQ(onCards(), std::vector<std::string>{"1"});
  EXPECT_EQ(texts(manifestCard())[0], "Not listed? Pick a file from the device\u2026");
  shot("device-listed-after-file");
  // A redraw agrees with what the taps left.
  z.device.fillBase();
  QCoreApplication::processEvents();
  EXPECT_EQ(onCards(), std::vector<std::string>{"1"});
  EXPECT_EQ(texts(manifestCard())[0], "Not listed? Pick a file from the device\u2026");
}

// The waiting line names what getting ready is busy with, and follows it
// while the Device page is shown; the bar under it follows the run's steps.
TEST_F(device, TheWaitingLineFollowsGettingReady) {
  Wizard& z = makeDevice();
  answers["steamos"] = builds("steamos", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "]");
  z.show(pDevice);
  runTasks();
  std::array<std::shared_ptr<wtest::gate>, 3> g{std::make_shared<wtest::gate>(), std::make_shared<wtest::gate>(),
                                               std::make_shared<wtest::gate>()};
  std::thread run;
  z.readyGo = [&run](std::function<void()> fn) { run = std::thread(std::move(fn)); };
  z.getReady = [g](const std::filesystem::path&, std::function<void(const std::string&)> line,
                   std::function<void(int64_t, int64_t)> step) -> ready::readyResult {
    g[0]->wait();
    line("game: cloning the source");
    line("  Receiving objects: 50%");  // indented: says nothing of the kind of work
    g[1]->wait();
    line("doctor: asking the build command line");
    step(2, 3);
    g[2]->wait();
    return {ready::Env{}, doctor(), std::nullopt};
  };
  z.checks.runChecks();
  const std::string then = " to finish downloading; then the wizard lists the builds made here.";
  EXPECT_EQ(stateText(), "Waiting for the build tools" + then);
  g[0]->release();
  EXPECT_TRUE(wtest::waitFor([&] { return stateText() == "Waiting for the game's source code" + then; }))
      << stateText();
  shot("device-waiting-source");
  g[1]->release();
  EXPECT_TRUE(wtest::waitFor([&] { return stateText() == "Waiting for checking this computer" + then; }))
      << stateText();
  EXPECT_TRUE(z.device.baseBar->isVisibleTo(z.device.inner));
  EXPECT_TRUE(wtest::waitFor([&] { return z.device.baseBar->Value() == 0.5; })) << z.device.baseBar->Value();
  g[2]->release();
  run.join();
  ASSERT_TRUE(wtest::waitFor([&] { return !z.checking; }));
  runTasks();
  EXPECT_EQ(cards().size(), 1u) << "getting ready's end asks for the builds";
}

TEST_F(device, OutsideValuesShowAsTheyAreAndNeverWidenTheWindow) {
  Wizard& z = makeDevice();
  const std::string forged = R"({"version": "<b>9.9</b>\n== forged", "made": "2026\n-10-20", "sha256": "dddddddddddddddd",
    "id": "<i>x</i>\r\nUpdate ID 0", "patch_size": 0, "usable": false, "why": ["a <b>tag</b>\nand a line"],
    "why_codes": ["other"], "tweaks": {}})";
  answers["steamos"] = builds("steamos", "[" + forged + "]");
  picked = "/home/player/" + std::string(60, 'd') + "/" + std::string(90, 'e') + "/manifest.json";
  const QSize size = z.win->size();
  z.show(pDevice);
  runTasks();
  manifestCard()->Tapped();
  QCoreApplication::processEvents();
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(texts(cards()[0]), (std::vector<std::string>{"<b>9.9</b>\\n== forged, made 2026\\n-10-2",
                                                         "It cannot take this update (a <b>tag</b>\\nand a line)."}));
  // Every label of the page is plain text.
  for (QLabel* l : z.device.inner->findChildren<QLabel*>())
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();

  for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
    kit::forceVariant(v);
    z.device.fillBase();
    QCoreApplication::processEvents();
    EXPECT_EQ(z.win->size(), size);
    EXPECT_FALSE(z.device.scroll->horizontalScrollBar()->isVisible());
    const int width = z.device.scroll->viewport()->width();
    for (QWidget* x : z.device.inner->findChildren<QWidget*>()) {
      if (!x->isVisibleTo(z.device.inner)) continue;
      EXPECT_LE(x->mapTo(z.device.inner, QPoint(x->width(), 0)).x(), width) << x->objectName().toStdString();
    }
  }
  kit::forceVariant(std::nullopt);
  shot("device-outside");
}

TEST_F(device, ItIsReadiedAheadWhileWelcomeIsInFrontAndAsksOnlyOnEntry) {
  picked = "/device/manifest.json";
  Wizard& z = makeDevice(true);
  z.device.chooseFile(picked);
  answers["steamos"] = builds("steamos", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "]");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  ASSERT_TRUE(wtest::waitFor([&] { return z.device.inner && manifestCard(); })) << "readied after the first paint";
  ASSERT_EQ(z.cur, pWelcome);
  // Made for the state as it stands, as the entry shows it while it asks.
  EXPECT_EQ(stateText(), "Looking for the builds made here\u2026");
  ASSERT_TRUE(manifestCard());
  EXPECT_EQ(texts(manifestCard())[0], "From the device: " + picked);
  EXPECT_EQ(onCards(), std::vector<std::string>{"manifest"});
  EXPECT_TRUE(tasks.empty());
  EXPECT_TRUE(asked.empty());
  QPointer<QWidget> manifest = manifestCard(), state = part("baseState"), fresh = part("freshButton");

  z.onNext();
  ASSERT_EQ(z.cur, int(pDevice));
  dropDeleted();
  EXPECT_TRUE(manifest && state && fresh) << "entering keeps the parts made ahead";
  EXPECT_EQ(part("baseState"), state.data());
  runTasks();
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(onCards(), std::vector<std::string>{"manifest"}) << "the picked file stays the base";
  EXPECT_EQ(manifestCard(), manifest.data());
}

TEST_F(device, OnceNextStartsGettingReadyItWaitsAndKeepsItsParts) {
  Wizard& z = makeDevice(true);
  z.doctor.reset();  // Next on Welcome starts getting ready
  std::function<void()> run;
  z.readyGo = [&run](std::function<void()> fn) { run = std::move(fn); };  // and it runs until the test ends
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  ASSERT_TRUE(wtest::waitFor([&] { return z.device.inner && manifestCard(); })) << "readied after the first paint";
  ASSERT_EQ(z.cur, pWelcome);
  const std::string waiting =
      "Waiting for the build tools to finish downloading; then the wizard lists the builds made here.";
  QPointer<QWidget> manifest = manifestCard(), fresh = part("freshButton");

  z.onNext();
  ASSERT_EQ(z.cur, int(pDevice));
  ASSERT_TRUE(z.checking);
  dropDeleted();
  EXPECT_EQ(stateText(), waiting);
  EXPECT_TRUE(manifest && fresh) << "entering keeps the parts made ahead";
  EXPECT_TRUE(asked.empty()) << "the builds are asked once getting ready has answered";
}

TEST_F(device, AVisitKeepsItsPartsAndMovesTheChecksViewOnlyWhenItsPlaceChanges) {
  Wizard& z = makeDevice();
  // A fix comes first: the page shows the notice and "What was checked".
  z.doctor->Blockers["windows"] = {"makensis is missing: sudo apt install nsis"};
  answers["steamos"] = builds("steamos", "[" + record("a1", true, "aaaaaaaaaaaaaaaa") + "," +
                                             record("a0", false, "bbbbbbbbbbbbbbbb") + "]");
  wtest::eventCount view(QEvent::ParentChange);  // its moves from one parent to another
  z.checks.checksObj->installEventFilter(&view);
  auto holds = [&] { return z.device.inner->isAncestorOf(z.checks.checksObj); };
  z.show(pDevice);
  runTasks();
  dropDeleted();
  ASSERT_EQ(cards().size(), 2u);
  ASSERT_TRUE(part("readyNotice") && part("checkedAccordion"));
  ASSERT_TRUE(holds());
  cards()[0]->Tapped();
  QPointer<choiceCard> first = cards()[0], second = cards()[1], manifest = manifestCard();
  QPointer<QWidget> notice = part("readyNotice"), acc = part("checkedAccordion");
  view.n = 0;

  // Again with the same answer: the cards wait hidden while it is asked,
  // then come back as they were; nothing is made again or moved.
  z.show(pWelcome);
  z.show(pDevice);
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(stateText(), "Looking for the builds made here\u2026");
  runTasks();
  z.device.fillBase();
  dropDeleted();
  ASSERT_TRUE(first && second && manifest && notice && acc);
  EXPECT_EQ(cards(), (std::vector<choiceCard*>{first, second}));
  EXPECT_EQ(onCards(), std::vector<std::string>{"0"});
  EXPECT_TRUE(second->Disabled());
  EXPECT_EQ(part("checkedAccordion"), acc.data());
  EXPECT_EQ(view.n, 0) << "the checks view stayed where it was";
  EXPECT_TRUE(holds());

  // Another answer: its cards are new, the rest stays.
  answers["steamos"] = builds("steamos", "[" + record("a2", true, "cccccccccccccccc") + "]");
  z.show(pWelcome);
  z.show(pDevice);
  runTasks();
  dropDeleted();
  EXPECT_FALSE(first || second);
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(texts(cards()[0])[1], "Update ID a2 \u00b7 Sharper HUD, 2x \u00b7 update about 120 MB");
  EXPECT_FALSE(cards()[0]->Disabled());
  EXPECT_TRUE(manifest && notice && acc);
  EXPECT_EQ(view.n, 0);

  // Another page took the checks view: it comes back, in one move.
  z.show(pPlatforms);
  ASSERT_FALSE(holds());
  view.n = 0;
  z.show(pDevice);
  runTasks();
  dropDeleted();
  EXPECT_TRUE(holds());
  EXPECT_TRUE(part("checkedAccordion") && part("checkedAccordion")->isAncestorOf(z.checks.checksObj));
  EXPECT_EQ(view.n, 1);
}

}  // namespace
