// The texture page walked as a player would, against the stand-in command
// line: getting ready for real, Configure… on the Options page, the address
// handed to the browser, a saved choice making the estimates follow, and the
// page's process gone once the player moves on, its token never logged.
#include <QPushButton>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "kit/quiet.h"
#include "screens/options.h"
#include "screens/textures.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;
namespace fs = std::filesystem;


class textureWalk : public window {
 protected:
  void SetUp() override {
    window::SetUp();
    oldPath = base::envValue("PATH");
    setenv("PATH", (std::string(WIZARD_FIXTURES) + ":" + oldPath).c_str(), 1);
    setenv("https_proxy", "http://127.0.0.1:9", 1);  // no network, whatever the machine has
    checkout = home / "velocitune";
    fs::copy(fs::path(WIZARD_FIXTURES) / "qln", checkout, fs::copy_options::recursive);
    // Sound answers with texture estimates, a config with a texture preset,
    // and a texture page that announces its address and waits for its input.
    const fs::path scn = checkout / "scenarios";
    scenario = home / "texwalk";
    fs::copy(scn / "ok", scenario, fs::copy_options::recursive);
    fs::copy_file(scn / "update" / "config.json", scenario / "config.json", fs::copy_options::overwrite_existing);
    // A fresh build's plan is the --full one: it carries the estimates here.
    fs::copy_file(scn / "ok" / "plan.json", scenario / "bases.json", fs::copy_options::overwrite_existing);
    fs::copy_file(scn / "preview" / "enhance-preview.txt", scenario / "enhance-preview.txt",
                  fs::copy_options::overwrite_existing);
    setenv("QLN_SCENARIO", scenario.c_str(), 1);
    setenv("QLN_PIDFILE", (home / "pids").c_str(), 1);
  }
  void TearDown() override {
    window::TearDown();
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("QLN_SCENARIO");
    unsetenv("QLN_PIDFILE");
    unsetenv("https_proxy");
  }
  std::vector<long> qlnPids() const {
    std::vector<long> out;
    for (const std::string& l : base::split(wtest::readText(home / "pids"), "\n"))
      if (l.rfind("qln ", 0) == 0) out.push_back(std::stol(l.substr(4)));
    return out;
  }
  std::string oldPath;
  fs::path checkout, scenario;
};

TEST_F(textureWalk, ConfigureOpensThePageASaveAsksAgainAndLeavingEndsIt) {
  auto cfg = gamecfg::Parse(wtest::readText(scenario / "config.json"));
  ASSERT_TRUE(cfg) << cfg.error().message();
  ASSERT_NE(ready::texOption(*cfg), nullptr);
  Options o = wtest::options();
  o.Cfg = *cfg;
  o.DevGame = checkout.string();
  Wizard& z = make(o);
  auto thread = [](std::function<void()> fn) { std::thread(std::move(fn)).detach(); };
  z.async = thread;
  z.readyGo = thread;
  auto opened = std::make_shared<std::vector<std::string>>();
  z.openLink = [opened](const std::string& url) { opened->push_back(url); };
  auto asks = std::make_shared<std::atomic<int>>(0);
  auto plan = z.planAsk;
  z.planAsk = [plan, asks](const runner::Runner& r, const std::vector<std::string>& a) {
    auto p = plan(r, a);
    ++*asks;
    return p;
  };
  z.win->show();

  z.welcome.setPath("fresh");
  z.onNext();  // Welcome: getting ready starts
  ASSERT_TRUE(wtest::waitLong([&] { return !z.checking; })) << wtest::readText(z.log->file());
  ASSERT_FALSE(z.checksErr) << z.checksErr->message();
  ASSERT_TRUE(z.env);
  const fs::path dump = home / "velocitune.iso";
  { std::ofstream(dump) << "iso"; }
  z.st->Dump = dump.string();
  z.show(pOptions);

  auto estimate = [&] { return z.options.textures.est->Text().toStdString(); };
  ASSERT_TRUE(wtest::waitLong([&] { return *asks >= 1 && estimate() != ready::kTexEstCounting; }));
  const std::string first = estimate();
  EXPECT_NE(first, ready::kTexNotMeasured) << "the plan prices the presets\n" << wtest::readText(z.log->file());
  ASSERT_TRUE(z.options.textures.btn->isEnabled()) << z.options.textures.need->Text().toStdString();
  EXPECT_TRUE(z.options.textures.saved->isHidden());

  const int before = *asks;
  z.options.textures.btn->click();
  ASSERT_TRUE(wtest::waitLong([&] { return !opened->empty(); })) << wtest::readText(z.log->file());
  EXPECT_EQ(*opened, std::vector<std::string>{"http://127.0.0.1:9/?t=s3cret-tok"});
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::open);
  const std::vector<long> pids = qlnPids();
  ASSERT_FALSE(pids.empty());
  const long page = pids.back();
  ASSERT_TRUE(fs::exists("/proc/" + std::to_string(page)));

  // The page saves the player's choices.
  const fs::path conf = ready::texConfigPath(checkout);
  fs::create_directories(conf.parent_path());
  { std::ofstream(conf) << "preset = \"balanced\"\n"; }
  ASSERT_TRUE(wtest::waitLong([&] { return !z.options.textures.saved->isHidden(); }));
  EXPECT_EQ(z.options.textures.saved->Text().toStdString(), ready::texSavedText());
  ASSERT_TRUE(wtest::waitLong([&] { return *asks > before && estimate() != ready::kTexEstCounting; }))
      << "a save asks the estimates again";
  EXPECT_EQ(estimate(), first);

  z.show(pPlatforms);  // the player moves on
  EXPECT_NE(z.options.textures.texState(), ready::previewState::open);
  ASSERT_TRUE(wtest::waitLong([&] {
    return !fs::exists("/proc/" + std::to_string(page)) && z.options.textures.texState() == ready::previewState::none;
  })) << "the texture page's process still runs\n"
      << wtest::readText(z.log->file());

  const std::string logged = wtest::readText(z.log->file());
  EXPECT_NE(logged.find("texture page"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("s3cret"), std::string::npos) << logged;
}

}  // namespace
