// One check run at a time per build folder: a run dropped by the window
// still runs to its end, and a new run on the same folder waits for it, so
// two runs never install tools or touch the clone at once.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <string>

#include "hostinfo/paths.h"

namespace ready {

/// A gate with one pass per build folder.
///
///   std::thread([root] {
///     ready::runGate::pass p = ready::folderGate().enter(root);  // waits while another run holds root
///     auto r = getReady(root, say, step);
///   });                                                           // the pass ends with the task's work
///
/// Folders are compared by their cleaned absolute form (without regard to
/// case on Windows). Thread-safe.
class runGate {
 public:
  explicit runGate(hostinfo::PathRules rules = hostinfo::hostRules);

  /// Held while a run works in its folder; moving it hands the hold on.
  class pass {
   public:
    pass() = default;
    pass(pass&& o) noexcept;
    pass& operator=(pass&& o) noexcept;
    pass(const pass&) = delete;
    pass& operator=(const pass&) = delete;
    ~pass();

   private:
    friend class runGate;
    struct state;
    pass(std::shared_ptr<state> s, std::string key) : gate_(std::move(s)), key_(std::move(key)) {}
    void leave();
    std::shared_ptr<state> gate_;
    std::string key_;
  };

  /// Blocks until no other pass holds `root`, then holds it.
  [[nodiscard]] pass enter(const std::filesystem::path& root);
  /// Whether a pass holds `root` now.
  [[nodiscard]] bool busy(const std::filesystem::path& root) const;
  /// How many runs wait to enter `root` now.
  [[nodiscard]] int waiting(const std::filesystem::path& root) const;

 private:
  [[nodiscard]] std::string key(const std::filesystem::path& root) const;
  hostinfo::PathRules rules_;
  std::shared_ptr<pass::state> state_;
};

/// The program's one gate for check runs.
[[nodiscard]] runGate& folderGate();

}  // namespace ready
