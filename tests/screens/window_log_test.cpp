// The error dialog, the system openers' safety rules and the newer-wizard
// check.
#include <QClipboard>
#include <QGuiApplication>

#include "screens/dialogs.h"
#include "screens/work.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;

// An error meant for the player keeps its own sentence through further wraps, while a plain error
// falls back to the fixed one. The cause text left out of the dialog still has to reach the
// clipboard and the log.
TEST_F(window, ErrorDialogShowsThePlayersTextOrTheFixedSentence) {
  Wizard& z = make();
  const base::Error plain("open /x: permission denied");
  // The prefix "option scale" is context for the log. The label must show the sentence without it,
  // and "Copy error" must give "option scale: That value is not allowed here."
  const base::Error forPlayer = base::wrap("option scale", ready::playerError::make("That value is not allowed here."));
  EXPECT_EQ(errorText(plain), "The wizard could not finish that step.");
  EXPECT_EQ(errorText(forPlayer), "That value is not allowed here.");
  EXPECT_EQ(errorText(base::wrap("outer", forPlayer)), "That value is not allowed here.");

  z.errorBox(forPlayer);
  auto dialogs = openDialogs();
  // An assertion, not an expectation, because the next line indexes the list.
  ASSERT_EQ(dialogs.size(), 1u);
  QDialog* d = dialogs[0];
  EXPECT_EQ(d->windowTitle(), "Something went wrong");
  EXPECT_EQ(d->findChild<QLabel*>("errorText")->text(), "That value is not allowed here.");
  QStringList buttons;
  for (QPushButton* b : d->findChildren<QPushButton*>()) buttons << b->text();
  EXPECT_TRUE(buttons.contains("Copy error") && buttons.contains("Copy log path") &&
              buttons.contains("Open the log folder") && buttons.contains("Get help") && buttons.contains("Close"))
      << buttons.join(", ").toStdString();
  bool logPathShown = false;
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->text() == QString::fromStdString(z.logFile().string())) logPathShown = true;
  EXPECT_TRUE(logPathShown);
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == "Copy error") b->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "option scale: That value is not allowed here.");
  // Closes the first dialog so that openDialogs().at(0) below finds the one for the plain error.
  d->reject();

  z.errorBox(plain);
  EXPECT_EQ(openDialogs().at(0)->findChild<QLabel*>("errorText")->text(), "The wizard could not finish that step.");
  std::string log = logText();
  // The leading space and the closing newline pin the whole message, so extra text before or after
  // it on the log line would fail here.
  EXPECT_NE(log.find(" error: option scale: That value is not allowed here.\n"), std::string::npos);
  EXPECT_NE(log.find(" error: open /x: permission denied\n"), std::string::npos);

  // The log help of a check row without an error has no "Copy error".
  QWidget* row = z.logButtons(std::nullopt, z.logFile());
  QStringList names;
  for (QPushButton* b : row->findChildren<QPushButton*>()) names << b->text();
  EXPECT_EQ(names, (QStringList{"Copy log path", "Open the log folder"}));
  // The row was never put into a window here, so the test deletes it itself.
  delete row;
}

TEST(windowOpeners, OnlyWebAddressesReachTheBrowserOpener) {
  // The accepted rows show that http and https both pass and that the scheme's case does not
  // matter. The refused ones include local paths, other schemes, an address with no host and one
  // with a line break inside.
  const std::pair<const char*, bool> rows[] = {
      {"https://github.com/example/velocitune/releases/tag/v1.5.0", true},
      {"http://example.com/notes?a=1&b=2", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/x", false},
      {"https://", false},
      {"", false},
      {"https://example.com/a\nb", false},
      {"ms-settings:privacy", false},
  };
  for (auto [url, ok] : rows) {
    SCOPED_TRACE(url);
    std::vector<termlaunch::opener> started;
    // Records the opener instead of running it, so no browser starts. It reports success, so a
    // failed status below must come from OpenURL's own check.
    termlaunch::starter record = [&started](const termlaunch::opener& o) -> base::Status {
      started.push_back(o);
      return {};
    };
    // The system name is passed in, so the rundll32 expectation holds on whichever platform runs
    // the test.
    base::Status st = OpenURL(url, record, "windows");
    EXPECT_EQ(st.has_value(), ok);
    // A refused address must not reach the starter at all, and the size check also guards
    // started[0] below.
    ASSERT_EQ(started.size(), ok ? 1u : 0u);
    if (ok) {
      EXPECT_EQ(started[0].program, "rundll32");
      EXPECT_EQ(started[0].args, (std::vector<std::string>{"url.dll,FileProtocolHandler", url}));
    }
  }
}

TEST(windowOpeners, AProgramThatCannotBeStartedGivesItsError) {
  EXPECT_FALSE(startDetached({"/nonexistent/opener-program", {}}));
}

TEST_F(window, RefusedAddressesAreLoggedAndShown) {
  Wizard& z = make();
  // A refusal has two visible results: a log line quoting the address and one open dialog.
  z.openURL("file:///etc/passwd");
  EXPECT_NE(logText().find(" error: open \"file:///etc/passwd\": only web addresses (http or https) are opened\n"),
            std::string::npos)
      << logText();
  EXPECT_EQ(openDialogs().size(), 1u);
}

TEST_F(window, NewerWizardCheckRunsOnceAndOnlyWhenItApplies) {
  struct row {
    const char* what;
    // Edits the options before the window is built, whereas noCheckSetting is applied to the
    // finished window's settings.
    std::function<void(Options&)> set;
    bool noCheckSetting;
    int calls;
  };
  const row rows[] = {
      {"a public release", [](Options&) {}, false, 1},
      {"--no-update-check", [](Options& o) { o.NoUpdateCheck = true; }, false, 0},
      {"the unticked box", [](Options&) {}, true, 0},
      {"a developer release", [](Options& o) { o.Cfg.release.dev = true; }, false, 0},
      {"a local source without Update",
       [](Options& o) { o.Source = Source{repo::Local{"/src", "main", false}, "abc", false}; }, false, 0},
      {"a local source with Update",
       [](Options& o) {
         o.Source = Source{repo::Local{"/src", "main", false}, "abc", false};
         // The same local source as in the row above; having Update set is what turns the expected
         // count from 0 to 1.
         o.Update = gamecfg::Release{"https://github.com/example/velocitune", "v1.3.0", "abc", false};
       },
       false, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    Options o = wtest::options();
    r.set(o);
    Wizard& z = make(o);
    // Must come before leaveWelcome, which is the step that starts the check.
    z.settings.no_update_check = r.noCheckSetting;
    z.welcome.leaveWelcome();
    z.welcome.leaveWelcome();  // back on Welcome and Start again: no second check
    z.startOver();              // nor after start over: the check runs once per run
    z.welcome.leaveWelcome();
    // For rows expecting 0 this is true at once, so the short wait after it gives an unwanted call
    // time to show up before the exact comparison.
    EXPECT_TRUE(wtest::waitFor([&] { return *latestCalls >= r.calls; }));
    QTest::qWait(20);
    EXPECT_EQ(latestCalls->load(), r.calls);
  }

  // The default lookup makes no request for a private game.
  Options o = wtest::options();
  o.Cfg.private_ = true;
  auto [rel, note] = defaultLatest(o)();
  EXPECT_FALSE(rel);
  EXPECT_EQ(note, "none (a private game has no public releases)");
}

TEST_F(window, ANewerReleaseOpensTheNotice) {
  Wizard& z = make();
  // Replaces the lookup before Welcome is left, so the answer is fixed and needs no network.
  z.latest = [] {
    return std::pair<std::optional<update::Release>, std::string>{
        update::Release{"v1.5.0", "Faster loading.", "https://github.com/example/velocitune/releases/tag/v1.5.0"},
        "newer: v1.5.0"};
  };
  z.welcome.leaveWelcome();
  z.startOver();  // the answer still under way is not dropped by start over
  ASSERT_TRUE(wtest::waitFor([&] { return !openDialogs().empty(); }));
  QDialog* notice = openDialogs()[0];
  EXPECT_EQ(notice->windowTitle(), "A newer wizard is available: v1.5.0");
  std::vector<std::string> opened;
  // Set after the notice has opened, so the test passes only if the button looks up openLink when
  // clicked, not when the notice is built.
  z.openLink = [&opened](const std::string& url) { opened.push_back(url); };
  QPushButton* page = nullptr;
  for (QPushButton* b : notice->findChildren<QPushButton*>())
    if (b->text() == "Open the release page") page = b;
  ASSERT_TRUE(page);
  page->click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://github.com/example/velocitune/releases/tag/v1.5.0"});
  EXPECT_TRUE(notice->isVisible()) << "the notice stays open";
  EXPECT_TRUE(wtest::waitFor([&] { return logText().find(" release check: newer: v1.5.0\n") != std::string::npos; }));
}

TEST(windowRisk, QuestionPerVerdict) {
  // Release names and sections are the same in all the plans, so the verdict, the reason and the
  // other-release flag alone decide which question comes back.
  auto planWith = [](std::string verdict, std::string why, bool other) {
    runner::Plan p;
    runner::PlanXbe x;
    x.Verdict = std::move(verdict);
    x.Why = std::move(why);
    x.OtherRelease = other;
    x.Release = "PAL 1.01";
    x.ReferenceRelease = "NTSC 1.00";
    x.Sections = {".text", "XPP"};
    p.Xbe = x;
    return p;
  };
  struct row {
    runner::Plan plan;
    const char* title;
    const char* text;
  };
  // With the verdict "unknown", the flag gives the different-release text, "truncated" the
  // cut-short text and "hash" the general one. The verdict "code" lists the differing sections,
  // joined as ".text, XPP".
  const row rows[] = {
      {planWith("unknown", "", true), "A different release of the game",
       "Your game is a different release (PAL 1.01) than the one this port was made for (NTSC 1.00). The build may "
       "fail or the game may misbehave."},
      {planWith("unknown", "truncated", false), "Unknown game files",
       "Your game's main file looks cut short, as from an unfinished copy. The build may fail or the game may "
       "misbehave. Copying the game again may fix it."},
      {planWith("unknown", "hash", false), "Unknown game files",
       "Your game's files are not ones this port knows: another release, a mod or a damaged copy. The build may fail "
       "or the game may misbehave."},
      {planWith("code", "", false), "Modded game code",
       "Your game's code differs from the one this port was made from (.text, XPP). Modded code is not supported: "
       "the build may crash."},
  };
  for (const row& r : rows) {
    riskQuestion q = xbeQuestion(r.plan);
    EXPECT_EQ(q.title, r.title);
    EXPECT_EQ(q.text, r.text);
  }
}

}  // namespace
