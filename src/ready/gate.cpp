// The per-build-folder gate of check runs.
#include "ready/gate.h"

#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace ready {

// Lets one check run at a time into each build folder, while runs in different folders go on side
// by side. enter blocks until the folder's key is free and returns a pass that holds it until the
// pass is destroyed or assigned over. The gate and its passes share this state, so a pass may
// outlive its gate. A thread that enters a folder it already holds waits forever.
struct runGate::pass::state {
  std::mutex mu;
  std::condition_variable cv;
  std::set<std::string> held;
  std::map<std::string, int> waiting;
};

runGate::runGate(hostinfo::PathRules rules) : rules_(rules), state_(std::make_shared<pass::state>()) {}

std::string runGate::key(const std::filesystem::path& root) const {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(root, ec);
  // Different spellings of one folder must give one key, or two runs could share it; under Windows
  // rules "C:\Build" and "c:\build" meet in lower case.
  std::string k = hostinfo::cleanPath(base::pathText(ec ? root : abs), rules_);
  return rules_ == hostinfo::PathRules::windows ? base::toLowerASCII(k) : k;
}

runGate::pass runGate::enter(const std::filesystem::path& root) {
  std::string k = key(root);
  std::unique_lock lock(state_->mu);
  ++state_->waiting[k];
  state_->cv.wait(lock, [&] { return !state_->held.contains(k); });
  // Erasing at zero keeps the map from collecting a key for each folder ever entered.
  if (--state_->waiting[k] == 0) state_->waiting.erase(k);
  state_->held.insert(k);
  return pass(state_, std::move(k));
}

bool runGate::busy(const std::filesystem::path& root) const {
  std::string k = key(root);
  std::lock_guard lock(state_->mu);
  return state_->held.contains(k);
}

int runGate::waiting(const std::filesystem::path& root) const {
  std::string k = key(root);
  std::lock_guard lock(state_->mu);
  auto it = state_->waiting.find(k);
  return it == state_->waiting.end() ? 0 : it->second;
}

runGate::pass::pass(pass&& o) noexcept : gate_(std::move(o.gate_)), key_(std::move(o.key_)) {}

runGate::pass& runGate::pass::operator=(pass&& o) noexcept {
  if (this != &o) {
    // The folder held so far is released before the new one is taken over, or its key would stay
    // held.
    leave();
    gate_ = std::move(o.gate_);
    key_ = std::move(o.key_);
  }
  return *this;
}

runGate::pass::~pass() { leave(); }

void runGate::pass::leave() {
  if (!gate_) return;
  {
    std::lock_guard lock(gate_->mu);
    gate_->held.erase(key_);
  }
  // Waiters for all folders share one condition variable, so waking just one could pick a waiter
  // for another folder.
  gate_->cv.notify_all();
  gate_.reset();
}

runGate& folderGate() {
  static runGate gate;
  return gate;
}

}  // namespace ready
