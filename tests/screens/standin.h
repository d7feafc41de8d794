// The build command line's stand-in for window tests that walk a road for
// real: a developer checkout of the fake command line, the tools it runs
// with, and the scenario it answers from.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/process.h"
#include "gamecfg/gamecfg.h"
#include "screens/wizard.h"

namespace wtest {

/// Sets environment variables for one test and puts the old values back.
class envScope {
 public:
  void set(const std::string& name, const std::string& value) {
    const char* old = ::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~envScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// Puts the stand-in under `home` and points the program at it through
/// `env`: returns a developer checkout of the fake command line (the --game
/// road); the fake uv, the system's Python and git are all PATH holds; the
/// answers come from `scenario` (a name under the stand-in's scenarios, or
/// a folder); every call's words are logged to home/args.log.
inline std::filesystem::path useStandIn(const std::filesystem::path& home, envScope& env,
                                        const std::string& scenario) {
  namespace fs = std::filesystem;
  const fs::path checkout = home / "checkout";
  fs::copy(fs::path(WIZARD_FIXTURES) / "qln", checkout, fs::copy_options::recursive);
  const fs::path bin = home / "bin";
  fs::create_directories(bin);
  fs::create_symlink(fs::path(WIZARD_FIXTURES) / "uv", bin / "uv");
  // The system's Python itself, not a wrapper that needs more of the path.
  auto python = fs::exists("/usr/bin/python3") ? base::Result<fs::path>(fs::path("/usr/bin/python3"))
                                                : base::lookPath("python3");
  EXPECT_TRUE(python);
  if (python) fs::create_symlink(*python, bin / "python3");
  if (auto git = base::lookPath("git")) fs::create_symlink(*git, bin / "git");
  env.set("PATH", bin.string());
  env.set("QLN_SCENARIO", scenario);
  env.set("QLN_ARGS_LOG", (home / "args.log").string());
  return checkout;
}

/// `o` building in the stand-in's `checkout` (the --game road), with the
/// game config of its `scenario`.
inline screens::Options onCheckout(screens::Options o, const std::filesystem::path& checkout,
                                   const std::string& scenario) {
  auto text = base::readFile(checkout / "scenarios" / scenario / "config.json");
  EXPECT_TRUE(text) << text.error().message();
  auto cfg = text ? gamecfg::Parse(*text) : base::Result<gamecfg::Config>(std::unexpected(text.error()));
  EXPECT_TRUE(cfg) << cfg.error().message();
  o.Cfg = cfg ? *cfg : gamecfg::Config{};
  o.DevGame = checkout.string();
  return o;
}

/// The window's requests and getting ready run on threads of their own, as
/// the program runs them, rather than waiting on the test.
inline void requestsOnThreads(screens::Wizard& z) {
  auto thread = [](std::function<void()> fn) { std::thread(std::move(fn)).detach(); };
  z.async = thread;
  z.readyGo = thread;
}

}  // namespace wtest
