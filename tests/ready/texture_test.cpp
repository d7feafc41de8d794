// The texture option's texts and the local texture page: its announcement,
// the token kept out of every logged line, the watch of the saved choices,
// the stop order, the quit request against a loopback page, and one real
// page of the fake command line started and stopped.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "../fixtures/http/loopback.h"
#include "../fixtures/envguard.h"
#include "../fixtures/tempdir.h"
#include "../runner/fixture.h"
#include "base/json.h"
#include "ready/texture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ready::previewState;

// Goes through the real parser, so the options the tests use are ones a config file can hold. The
// texture fragment brings its own leading comma, which keeps the document valid JSON when the
// fragment is left out.
std::shared_ptr<const gamecfg::Config> config(bool withTextures = true) {
  std::string tex = withTextures ? R"(,
      {"key": "textures", "label": "Textures", "kind": "choice", "values": ["off", "2x", "4x"],
       "default": "off", "flag": "--texture-preset"})"
                                  : "";
  std::string doc = R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "glidex"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1", "commit": "abc"},
    "targets": ["windows"],
    "options": [
      {"key": "hud", "label": "HUD pack", "kind": "bool", "default": false, "flag": "--hud-pack"})" +
                    tex + R"(
    ]
  })";
  auto c = gamecfg::Parse(doc);
  // A parse failure is reported with its message, and an empty config is returned below, because
  // reading the value of a failed result is not allowed.
  EXPECT_TRUE(c) << c.error().message();
  return std::make_shared<const gamecfg::Config>(c ? *c : gamecfg::Config{});
}

// An empty s stands for a preset whose time was not measured, which is not the same as zero
// seconds. The size is in megabytes, and unmeasured names what the estimate leaves out.
runner::PlanPreset preset(std::optional<double> s, double mb, std::vector<std::string> unmeasured = {}) {
  runner::PlanPreset p;
  p.EstimateS = s;
  p.MB = mb;
  p.Unmeasured = std::move(unmeasured);
  return p;
}

TEST(TextureTexts, MinutesAndEstimates) {
  // From a minute on, the time is rounded to the nearest minute with halves going up: 89 s is 1
  // min, 90 s is 2 min and 150 s is 3 min. Below 60 s no number is given, so "0 min" cannot
  // appear.
  const std::pair<double, const char*> minutes[] = {
      {0, "under a minute"}, {59, "under a minute"}, {60, "1 min"}, {89, "1 min"}, {90, "2 min"}, {150, "3 min"}};
  for (auto [s, want] : minutes) EXPECT_EQ(ready::minutesText(s), want) << s;

  auto cfg = config();
  const gamecfg::Option& opt = *ready::texOption(*cfg);
  auto record = [](std::string basis, std::map<std::string, runner::PlanPreset> presets) {
    runner::PlanTextures t;
    t.Basis = std::move(basis);
    t.Presets = std::move(presets);
    return std::optional<runner::PlanTextures>(t);
  };
  const std::string notYet(ready::kTexNotMeasured);
  struct Case {
    const char* name;
    std::optional<runner::PlanTextures> tex;
    std::string want;
  };
  // In the archives row 350.4 MB shows as 350 MB and 1234.5678 MB as 1.2 GB. "sky" is unmeasured
  // in both presets but listed once, and "off-only" is not listed because the off preset is not
  // part of the estimate. The last row's 0.0001 MB would round to nothing and is shown as 1 MB.
  const Case cases[] = {
      {"no record", std::nullopt, notYet},
      {"basis none", record("none", {{"2x", preset(90, 350)}}), notYet},
      {"only off and unknown presets", record("measured", {{"off", preset(10, 1)}, {"8x", preset(10, 1)}}), notYet},
      {"archives, one name unmeasured twice",
       record("archives", {{"off", preset(5, 100, {"off-only"})},
                           {"2x", preset(90, 350.4, {"sky"})},
                           {"4x", preset(59, 1234.5678, {"sky", "hud"})}}),
       "2x: about 2 min, 350 MB\n"
       "4x: about under a minute, 1.2 GB\n"
       "From the archives only: textures the game makes while it runs are not counted yet.\n"
       "Not timed on this computer yet: sky, hud."},
      {"no time, tiny size", record("measured", {{"4x", preset(std::nullopt, 0.0001)}}),
       "4x: time not measured yet, 1 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::texEstimate(c.tex, opt), c.want) << c.name;
}

TEST(TextureTexts, SummaryStageNoteAndButton) {
  runner::Plan withConfig;
  withConfig.Textures = runner::PlanTextures{};
  withConfig.Textures->Config = runner::PlanTexConfig{"config/enhance-textures.toml", "ab12"};
  runner::Plan bare;
  struct Case {
    const char* name;
    bool texOption;
    std::vector<std::pair<std::string, std::string>> set;
    const runner::Plan* plan;
    std::string want;
  };
  // The summary speaks of textures only, so the HUD pack alone leaves it empty. A plan without a
  // saved config and no plan at all read the same: the game's defaults.
  const Case cases[] = {
      {"textures off", true, {}, &withConfig, ""},
      {"only the HUD pack", true, {{"hud", "true"}}, &withConfig, ""},
      {"textures win over the HUD pack", true, {{"hud", "true"}, {"textures", "2x"}}, &withConfig,
       "Textures: 2x, with config/enhance-textures.toml (sha256 ab12)"},
      {"no saved choices in the plan", true, {{"textures", "4x"}}, &bare, "Textures: 4x, with the game's defaults"},
      {"no plan", true, {{"textures", "4x"}}, nullptr, "Textures: 4x, with the game's defaults"},
      {"no texture option", false, {{"hud", "true"}}, &withConfig, ""},
  };
  for (const auto& c : cases) {
    auto s = model::State::New(config(c.texOption), "windows");
    // Set can refuse a key or a value. Going on after a refusal would leave the default in place,
    // and a row that expects an empty text could then pass for the wrong reason.
    for (const auto& [k, v] : c.set) ASSERT_TRUE(s.Set(k, v)) << c.name;
    EXPECT_EQ(ready::texSummaryText(s, c.plan), c.want) << c.name;
  }

  auto stage = [](std::string name, std::optional<double> s) {
    runner::PlanStage st;
    st.Stage = std::move(name);
    st.EstimateS = s;
    return st;
  };
  runner::Plan p;
  EXPECT_EQ(ready::texStageNote(nullptr), "");
  // None of these gives a note: the 900 s belong to another stage, and a textures stage with zero
  // or no time has no estimate to show.
  p.Stages = {stage("build", 900), stage("textures", 0), stage("textures", std::nullopt)};
  EXPECT_EQ(ready::texStageNote(&p), "");
  p.Stages.push_back(stage("textures", 90));
  p.Stages.push_back(stage("textures", 600));
  // The first textures stage with a real time gives the note. 90 s is 2 min; the 600 s behind it
  // are neither added, which would give about 12 min, nor used instead.
  EXPECT_EQ(ready::texStageNote(&p), "~2 min");
  EXPECT_EQ(ready::texNotes(&p), (std::map<std::string, std::string>{{"textures", "~2 min"}}));

  // The checks are judged before the game files: with a path given but the checks not passed, the
  // text is still about the checks.
  EXPECT_EQ(ready::texNeedText(false, "/games/v.iso"), "Configure opens once the checks have passed.");
  EXPECT_EQ(ready::texNeedText(true, ""), "Configure needs your game files: choose them on the Your game page.");
  EXPECT_EQ(ready::texNeedText(true, "/games/v.iso"), "");
  EXPECT_EQ(ready::texSavedText(), "Saved: config/enhance-textures.toml");
  // An empty source folder has to give an empty path. Joined blindly it would become the relative
  // path config/enhance-textures.toml, which points into whatever folder the process runs in.
  EXPECT_TRUE(ready::texConfigPath("").empty());
  EXPECT_EQ(ready::texConfigPath("/src/game"), fs::path("/src/game/config/enhance-textures.toml"));
}

TEST(TexturePage, AnnouncementLines) {
  const std::string good = "http://127.0.0.1:8765/?t=tok3n";
  struct Case {
    std::string line;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"preview: " + good, good},
      {"preview: http://127.0.0.1:1/?t=a&b=c", "http://127.0.0.1:1/?t=a&b=c"},
      // White space at the end is the line's end (a Python program on
      // Windows writes a carriage return).
      {"preview: " + good + " ", good},
      {"preview: " + good + "\r", good},
      {"preview: " + good + " \t\r", good},
      {"preview: " + good + " and more", std::nullopt},
      {"the preview: " + good, std::nullopt},
      {"preview:  " + good, std::nullopt},
      {"preview: http://localhost:8765/?t=tok3n", std::nullopt},
      {"preview: http://127.0.0.2:8765/?t=tok3n", std::nullopt},
      {"preview: http://0.0.0.0:8765/?t=tok3n", std::nullopt},
      {"preview: http://127.0.0.1/?t=tok3n", std::nullopt},
      {"preview: http://127.0.0.1:/?t=tok3n", std::nullopt},
      {"preview: http://127.0.0.1:8765/?t=", std::nullopt},
      {"preview: http://127.0.0.1:8765/", std::nullopt},
      {"preview: http://127.0.0.1:8765/x?t=tok3n", std::nullopt},
      {"preview: http://127.0.0.1:8765/?q=tok3n", std::nullopt},
      {"preview: https://127.0.0.1:8765/?t=tok3n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::previewAnnounced(c.line), c.want) << c.line;

  EXPECT_EQ(ready::previewToken(good), "tok3n");
  // The token is the first t of the query, decoded as a form value: %2B becomes a plus and a plain
  // + becomes a blank, so "a%2Bb+c" reads "a+b c". The second t and the one in the fragment are
  // ignored.
  EXPECT_EQ(ready::previewToken("http://127.0.0.1:1/?x=1&t=a%2Bb+c&t=second#t=frag"), "a+b c");
  EXPECT_EQ(ready::previewToken("http://127.0.0.1:1/"), "");
}

TEST(TexturePage, TokensNeverReachALoggedLine) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
    std::string want;
  };
  // Without known tokens only a t= parameter is masked, up to a blank or a #. "start=now" and
  // "at=3" stay, although both contain "t=". A token passed in is masked wherever it stands in the
  // line, however often.
  const Case cases[] = {
      {"serving http://127.0.0.1:1/?t=abc now", {}, "serving http://127.0.0.1:1/?t=*** now"},
      {"\"http://h/x?a=1&t=abc#top\"", {}, "\"http://h/x?a=1&t=***#top\""},
      {"start=now, at=3", {}, "start=now, at=3"},
      {"header X-Qln-Token: abc, again abc", {"abc"}, "header X-Qln-Token: ***, again ***"},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::redactPreview(c.line, c.tokens), c.want) << c.line;

  std::vector<std::string> logged, addrs;
  // The returned action feeds two outputs: each line goes to the log with its prefix and masked,
  // while the address, token included, goes to the second callback alone. An announcement is
  // logged as "listening" and nothing more.
  auto action = ready::previewLines([&](const std::string& l) { logged.push_back(l); },
                                    [&](const std::string& a) { addrs.push_back(a); });
  // %33 is the digit 3, so s%33cret and s3cret are one token in two spellings. After the
  // announcement both are masked. "early" is masked before any token is known, because it stands
  // in a t= parameter.
  for (const char* l : {"up at http://127.0.0.1:5/?t=early", "preview: http://127.0.0.1:5/?t=s%33cret",
                        "got token s3cret", "got s%33cret"})
    action(l);
  EXPECT_EQ(addrs, std::vector<std::string>{"http://127.0.0.1:5/?t=s%33cret"});
  EXPECT_EQ(logged, (std::vector<std::string>{"texture page: up at http://127.0.0.1:5/?t=***",
                                              "texture page: listening", "texture page: got token ***",
                                              "texture page: got ***"}));

  // The token printed before the announcement, in other spellings, and an
  // announcement that ends in a carriage return: the token is learnt and
  // never logged.
  logged.clear();
  addrs.clear();
  auto windows = ready::previewLines([&](const std::string& l) { logged.push_back(l); },
                                     [&](const std::string& a) { addrs.push_back(a); });
  // The first three lines come before the announcement, so only the t=, X-Qln-Token: and token=
  // spellings can give the token away. In the first line the value runs to the next blank, so the
  // closing bracket goes with it. The carriage return is cut from the address but kept in the
  // logged token line.
  for (const char* l : {"serving (t=Kx9q) on 127.0.0.1:7", "X-Qln-Token: Kx9q", "token=Kx9q\r",
                        "preview: http://127.0.0.1:7/?t=Kx9q\r", "echo Kx9q"})
    windows(l);
  EXPECT_EQ(addrs, std::vector<std::string>{"http://127.0.0.1:7/?t=Kx9q"});
  EXPECT_EQ(logged, (std::vector<std::string>{"texture page: serving (t=*** on 127.0.0.1:7",
                                              "texture page: X-Qln-Token: ***", "texture page: token=***\r",
                                              "texture page: listening", "texture page: echo ***"}));
}

TEST(TexturePage, StateAndSavedChoicesWatch) {
  ready::preview p;
  EXPECT_EQ(ready::previewStateOf(nullptr, false), previewState::none);
  EXPECT_EQ(ready::previewStateOf(nullptr, true), previewState::stopping);
  // Once there is a page, the stop flag no longer matters: without an address it is starting, with
  // one it is open. The flag only tells none from stopping when there is no page.
  EXPECT_EQ(ready::previewStateOf(&p, true), previewState::starting);
  p.url = "http://127.0.0.1:1/?t=x";
  EXPECT_EQ(ready::previewStateOf(&p, false), previewState::open);
  p.end();
  p.end();  // closing twice is harmless
  // Ending a page means closing its stop scope, which is what a task watching the page waits on.
  EXPECT_TRUE(p.stop.done());

  testfs::TempDir tmp("texture-watch");
  fs::path conf = ready::texConfigPath(tmp.dir);
  // A missing file reads as the smallest possible time, so the first save is later than it and
  // gets reported.
  auto last = ready::texSavedTime(conf);
  EXPECT_EQ(last, fs::file_time_type::min());
  EXPECT_FALSE(ready::previewPoll(conf, last));  // no file yet
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "preset = \"2x\"\n";
  auto first = fs::last_write_time(conf);
  // previewPoll moves last forward when it reports a save. That is why the second poll of the same
  // file finds nothing new.
  EXPECT_TRUE(ready::previewPoll(conf, last));
  EXPECT_EQ(last, first);
  EXPECT_FALSE(ready::previewPoll(conf, last));  // unchanged
  // The times are set by hand instead of writing the file again, so the outcome does not hang on
  // how finely the file system keeps time. Going back 10 s is not a new save; going to 10 s after
  // the first one is.
  fs::last_write_time(conf, first - 10s);
  EXPECT_FALSE(ready::previewPoll(conf, last));  // not after the last save
  fs::last_write_time(conf, first + 10s);
  EXPECT_TRUE(ready::previewPoll(conf, last));

  // The task: a save made while it watches is reported; a closed stop ends it.
  std::atomic<int> saves = 0;
  base::Scope stop;
  // last was read before the thread starts and holds first + 10 s. The change to first + 20 s
  // therefore counts even if it is made before the watcher's first look at the file.
  std::thread watch([&] { ready::watchSaved(conf, last, 5ms, stop, [&] { ++saves; }); });
  fs::last_write_time(conf, first + 20s);
  // Waits up to 2000 times 5 ms, about ten seconds, and leaves as soon as the save is seen.
  for (int i = 0; i < 2000 && saves == 0; ++i) std::this_thread::sleep_for(5ms);
  // The stop has to come before the join: the watcher runs until its scope is closed, so joining
  // first would wait forever.
  stop.cancel();
  watch.join();
  // Exactly one, although the watcher looks at the file every 5 ms: a save is reported once and
  // not again at each look.
  EXPECT_EQ(saves, 1);
}

// A page process whose end the test decides: it ends on the quit request,
// on a cancel, on a kill, or never.
struct FakePage {
  // The name of the call that ends the page. "never" matches no call, so such a page outlives even
  // the kill.
  std::string endsOn;
  bool quitFails = false;
  bool cancelFails = false;
  // Stands for the end of the process: Wait blocks on it, and note closes it.
  base::Scope ended;
  // Guards calls, which the stop task may add to while the test reads it.
  std::mutex mu;
  std::vector<std::string> calls;

  // The call is listed before the end is signalled, so whoever wakes from Wait finds the call that
  // ended the page already in the list.
  void note(const std::string& what) {
    std::lock_guard lock(mu);
    calls.push_back(what);
    if (what == endsOn) ended.cancel();
  }
};

TEST(TexturePage, StopOrderEndsAsSoonAsThePageHasEndedAndNeverHangs) {
  struct Case {
    const char* name;
    std::string addr;
    std::string endsOn;
    bool quitFails, cancelFails;
    std::vector<std::string> calls;
    std::vector<std::string> log;
  };
  const std::string addr = "http://127.0.0.1:5/?t=s3cret";
  // The order is quit, cancel, kill, and each step is taken only if the page has not ended by
  // then. A step that fails is logged and the next one follows. Without an address there is nobody
  // to send a quit request to, so the stop begins with the cancel.
  const Case cases[] = {
      {"the page quits", addr, "quit", false, false, {"quit"}, {}},
      {"the quit fails, a cancel ends it", addr, "cancel", true, false, {"quit", "cancel"},
       {"texture page: quit: 403 Forbidden from ***"}},
      {"still starting: no quit request", "", "cancel", false, false, {"cancel"}, {}},
      {"the cancel fails, the kill ends it", addr, "kill", false, true, {"quit", "cancel", "kill"},
       {"texture page: stop: cancel: no such process"}},
      {"nothing ends it", addr, "never", false, false, {"quit", "cancel", "kill"},
       {"texture page: still running after the kill"}},
  };
  // Keeps each page until after the loop. In the last row nothing ends the page, so its Wait is
  // still blocked when the stop is done and has to be let go from outside.
  std::vector<std::shared_ptr<FakePage>> pages;
  for (const auto& c : cases) {
    auto page = std::make_shared<FakePage>();
    pages.push_back(page);
    page->endsOn = c.endsOn;
    std::vector<std::string> log;
    std::mutex logMu;
    ready::previewStop s;
    s.addr = c.addr;
    // Kept short, because the rows where a step does not work have to sit the grace out before the
    // next step.
    s.grace = 400ms;
    s.quit = [page, fails = c.quitFails](const std::string& a) -> base::Status {
      page->note("quit");
      // The message carries the token in plain, and the expected log has *** in its place. This
      // shows that the stop masks errors too, not just the lines of the page.
      if (fails) return base::fail("quit: 403 Forbidden from " + ready::previewToken(a));
      return {};
    };
    // Ends with a failure, as a killed process does. None of the expected logs mentions it, since
    // during a stop this is the normal end.
    s.proc.Wait = [page]() -> base::Status {
      page->ended.wait();
      return base::fail("signal: killed");
    };
    s.proc.Cancel = [page, fails = c.cancelFails]() -> base::Status {
      page->note("cancel");
      if (fails) return base::fail("cancel: no such process");
      return {};
    };
    s.proc.Kill = [page]() -> base::Status {
      page->note("kill");
      return {};
    };
    s.log = [&](const std::string& l) {
      std::lock_guard lock(logMu);
      log.push_back(l);
    };
    base::Scope done = ready::stopPageAsync(s);
    // The limit is far above what the graces add up to, so running into it means the stop hangs.
    ASSERT_TRUE(done.waitFor(30s)) << c.name;
    std::lock_guard lock(page->mu);
    EXPECT_EQ(page->calls, c.calls) << c.name;
    std::lock_guard logLock(logMu);
    EXPECT_EQ(log, c.log) << c.name;
  }
  for (auto& p : pages) p->ended.cancel();  // lets the last waiter go
}

using testenv::EnvGuard;

// A stand-in page that records every request it gets.
struct QuitPage {
  // Has to stay ahead of srv: members are built in the order they are declared, and srv is handed
  // this folder.
  testfs::TempDir root{"texture-quit"};
  testhttp::LoopbackServer srv{testhttp::LoopbackServer::Script{std::string(WIZARD_FIXTURES) + "/http/quitpage.py"},
                               root.dir};

  // Replaces the file's content, so a setting holds for later requests until the next call. Before
  // the first call the page answers 200.
  void answer(const std::string& how) { std::ofstream(root.dir / "answer") << how; }
  // One JSON value per line. If the file does not exist the list is empty, so a server that was
  // never asked gives no requests rather than an error.
  std::vector<base::json::Value> requests() {
    std::vector<base::json::Value> out;
    std::ifstream f(root.dir / "requests.jsonl");
    for (std::string line; std::getline(f, line);) out.push_back(base::json::Value::parse(line));
    return out;
  }
};

TEST(TexturePage, QuitRequestGoesOnlyToTheLoopbackPage) {
  QuitPage page, other;
  EnvGuard env;
  // Any proxy the environment names would be the other server.
  for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) env.set(v, other.srv.url("").c_str());
  env.set("no_proxy", nullptr);
  env.set("NO_PROXY", nullptr);
  const std::string addr = page.srv.url("/?t=s3cret-tok");

  ASSERT_TRUE(ready::quitPreview(addr)) << "answered 200";
  auto got = page.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["method"], "POST");
  // The path has no query: the token is taken out of the address and travels in the X-Qln-Token
  // header instead.
  EXPECT_EQ(got[0]["path"], "/quit");
  EXPECT_EQ(got[0]["body"], "{}");
  EXPECT_EQ(got[0]["headers"]["Content-Type"], "application/json");
  EXPECT_EQ(got[0]["headers"]["X-Qln-Token"], "s3cret-tok");

  // Every failure has to keep both the token and the port out of its message, as messages end up
  // in the log. If the request succeeds there is no error to read, so an empty string goes back
  // after the failed expectation.
  auto mustFail = [&](const std::string& why, std::chrono::milliseconds limit = 2s) {
    auto st = ready::quitPreview(addr, limit);
    EXPECT_FALSE(st) << why;
    if (st) return std::string();
    const std::string& m = st.error().message();
    EXPECT_EQ(m.find("s3cret"), std::string::npos) << m;
    EXPECT_EQ(m.find(std::to_string(page.srv.port())), std::string::npos) << m;
    return m;
  };
  page.answer("403");
  EXPECT_EQ(mustFail("403"), "quit: 403 Forbidden");
  // The redirect leads to the other server with the token in its address. It has to count as a
  // failure with its own status and must not be followed.
  page.answer("redirect " + other.srv.url("/elsewhere?t=s3cret-tok"));
  EXPECT_EQ(mustFail("redirect"), "quit: 302 Found");
  // The answer takes longer than the 300 ms allowed. Only the failure and the clean message are
  // checked, not the wording of the timeout.
  page.answer("slow");
  mustFail("slow", 300ms);
  // One request each for the 200, the 403, the redirect and the slow answer, so a failed quit is
  // not tried again.
  EXPECT_EQ(page.requests().size(), 4u);
  EXPECT_TRUE(other.requests().empty()) << "neither the proxy nor the redirect's target was asked";

  // Anything but http://127.0.0.1 with a port is refused before connecting.
  const std::string port = std::to_string(page.srv.port());
  for (const std::string& bad : std::vector<std::string>{
           "https://127.0.0.1:" + port + "/?t=x", "http://localhost:" + port + "/?t=x", "http://127.0.0.1/?t=x",
           "http://127.0.0.2:" + port + "/?t=x", "http://user@127.0.0.1:" + port + "/?t=x",
           "http://127.0.0.1:" + port + "@example.invalid/?t=x", "http://127.0.0.1:99999/?t=x",
           "http://127.0.0.1:" + port + "/?t=a%0d%0aX-Other:%201", "not an address"}) {
    auto st = ready::quitPreview(bad);
    ASSERT_FALSE(st) << bad;
    EXPECT_EQ(st.error().message().find(port), std::string::npos) << st.error().message();
  }
  // Still the four from before: none of the refused addresses reached the page.
  EXPECT_EQ(page.requests().size(), 4u);
}

TEST(TexturePage, RealPageStartsAnnouncesAndStops) {
  testfs::TempDir tmp("texture-page");
  auto pidfile = tmp.dir / "pids";
  auto r = runnertest::fakeRunner("preview", {"QLN_PIDFILE=" + pidfile.string()});
  std::mutex mu;
  std::vector<std::string> logged, addrs;
  // The page's output arrives while the test polls logged, so both this and the address callback
  // take mu.
  auto log = [&](const std::string& l) {
    std::lock_guard lock(mu);
    logged.push_back(l);
  };
  auto p = ready::startPreview(r, ready::previewLines(log, [&](const std::string& a) {
    std::lock_guard lock(mu);
    addrs.push_back(a);
  }));
  ASSERT_TRUE(p) << p.error().message();
  // The line about the request is the last one expected, so once it is there the earlier ones are
  // too. Output that stops short runs into the limit of about 20 s below.
  auto lastSeen = [&] {
    std::lock_guard lock(mu);
    return !logged.empty() && logged.back().starts_with("texture page: a request carried");
  };
  for (int i = 0; i < 2000 && !lastSeen(); ++i) std::this_thread::sleep_for(10ms);
  {
    // This lock has to be released before the stop further down: the stop logs through the same
    // mu, which a thread cannot take twice.
    std::lock_guard lock(mu);
    // The first announcement ends in a blank and counts; the caller keeps
    // the first address.
    EXPECT_EQ(addrs, (std::vector<std::string>{"http://127.0.0.1:9/?t=s3cret-tok", "http://127.0.0.1:9/?t=s3cret-tok",
                                               "http://127.0.0.1:9/?t=second-tok"}));
    // The https address does not count as an announcement, so its line is logged like any other,
    // with the token masked. The later token is learnt and masked as well.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "texture page: starting the texture page on http://127.0.0.1:9/?t=***",
                          "texture page: listening",
                          "texture page: preview: https://127.0.0.1:9/?t=***",
                          "texture page: listening",
                          "texture page: listening",
                          "texture page: a request carried X-Qln-Token ***",
                      }));
  }
  auto qln = runnertest::pidsOf(pidfile, "qln");
  ASSERT_EQ(qln.size(), 1u);
  EXPECT_TRUE(runnertest::alive(qln[0])) << "its input is held open";

  ready::previewStop s;
  s.addr = addrs.front();
  s.quit = [](const std::string& a) { return ready::quitPreview(a); };
  // A copy that refers to the same process, so p can still be asked below how it ended.
  s.proc = *p;
  s.grace = 500ms;
  s.log = log;
  ASSERT_TRUE(ready::stopPageAsync(s).waitFor(30s));
  EXPECT_TRUE(runnertest::goneWithin(qln[0], 5s));
  // Wait can be called again after the stop has used it, and it still reports the forced end.
  EXPECT_FALSE(p->Wait()) << "ended by force, not by itself";
  std::lock_guard lock(mu);
  // Checked over the whole log again, since the stop has added lines of its own, among them any
  // error of the quit request.
  for (const auto& l : logged) {
    EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
    EXPECT_EQ(l.find("second-tok"), std::string::npos) << l;
    EXPECT_NE(l, "texture page: still running after the kill");
  }
}

}  // namespace
