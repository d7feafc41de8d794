// Build steps a window test drives by hand: the build starts them through
// the step-start hook, and each waits until the test ends it (or a cancel
// does); its lines come when the test feeds them.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "report/build.h"
#include "window_fixture.h"

namespace wtest {

struct fakeSteps : std::enable_shared_from_this<fakeSteps> {
  struct step {
    runner::Args args;
    runner::LineFunc onLine;
    bool ended = false;
    base::Status result;
  };
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::shared_ptr<step>> started;
  bool cancelEnds = true;  ///< a cancel ends the step, as ending its tree would
  int cancels = 0;
  std::thread::id cancelOn;

  report::stepStarter starter() {
    auto self = shared_from_this();
    return [self](const std::vector<std::string>&, runner::LineFunc onLine,
                  const runner::Args& args) -> base::Result<report::stepProc> {
      auto s = std::make_shared<step>();
      s->args = args;
      s->onLine = std::move(onLine);
      {
        std::lock_guard l(self->mu);
        self->started.push_back(s);
      }
      self->cv.notify_all();
      report::stepProc p;
      p.Wait = [self, s]() -> base::Status {
        std::unique_lock l(self->mu);
        self->cv.wait(l, [&] { return s->ended; });
        return s->result;
      };
      p.Cancel = [self, s]() -> base::Status {
        {
          std::lock_guard l(self->mu);
          ++self->cancels;
          self->cancelOn = std::this_thread::get_id();
          if (self->cancelEnds && !s->ended) {
            s->ended = true;
            s->result = std::unexpected(base::Error("signal: killed"));
          }
        }
        self->cv.notify_all();
        return {};
      };
      return p;
    };
  }
  /// Waits (pumping the GUI loop) until n steps have started.
  bool waitStarted(size_t n) {
    return wtest::waitFor([&] {
      std::lock_guard l(mu);
      return started.size() >= n;
    });
  }
  std::shared_ptr<step> at(size_t i) {
    std::lock_guard l(mu);
    return started.at(i);
  }
  void feed(size_t i, std::string_view line) { at(i)->onLine(line); }
  void end(size_t i, base::Status r = {}) {
    auto s = at(i);
    {
      std::lock_guard l(mu);
      s->ended = true;
      s->result = std::move(r);
    }
    cv.notify_all();
  }
  int cancelCount() {
    std::lock_guard l(mu);
    return cancels;
  }
  /// Ends every step started so far: whatever a test left running ends
  /// before the controller goes.
  void endAll() {
    {
      std::lock_guard l(mu);
      for (auto& s : started) s->ended = true;
    }
    cv.notify_all();
  }
  /// Readies a made controller for a fresh build of `targets` from the game
  /// at `game`, its steps started here.
  void readyToBuild(screens::Wizard& z, const std::filesystem::path& game, const std::vector<std::string>& targets) {
    z.welcome.setPath("fresh");
    z.st->Dump = game.string();
    z.st->SetTargets(targets);
    ready::Env e;
    e.Runner.Slug = "velocitune";
    z.env = e;
    z.stepStart = starter();
  }
};

}  // namespace wtest
