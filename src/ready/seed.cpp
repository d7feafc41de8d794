// The seed file, its gate and the plan task.
#include "ready/seed.h"

#include "base/files.h"

namespace ready {

std::string seedArg(const fs::path& root, const model::State& st) {
  auto seed = st.Seed();
  // Only a seed that was made and is empty gives no path. A failed one keeps its path, so that
  // writeSeed gets past its path test and returns the error.
  if (seed && seed->empty()) return {};
  return base::pathText(root / base::pathFrom(model::kSeedFile));
}

base::Status writeSeed(const fs::path& path, std::string_view text) {
  return base::writeFileAtomic(path, text, fs::perms(0644));
}

base::Status writeSeed(const seedJob& job) {
  // The path is tested before the text: a job without a path succeeds even when its text holds an
  // error.
  if (job.path.empty()) return {};
  if (!job.text) return base::fail(job.text.error());
  return writeSeed(base::pathFrom(job.path), *job.text);
}

uint64_t seedGate::take() { return ++taken_; }

bool seedGate::run(uint64_t ticket, const std::function<void()>& fn) {
  std::lock_guard lock(mu_);
  if (ticket < ran_) return false;
  // Set before `fn` runs, so a task that fails still shuts out older tickets. The lock is held
  // throughout, so `fn` must not call run on this gate.
  ran_ = ticket;
  fn();
  return true;
}

const base::Error errSuperseded("a newer plan request took its place");

planAnswer askPlans(seedGate& gate, uint64_t ticket, const seedJob& seed, const runner::Runner& runner,
                    const std::vector<model::Args>& lists, const planAskFn& ask) {
  planAnswer a{.plans = planList(lists.size())};
  bool ran = gate.run(ticket, [&] {
    if (auto st = writeSeed(seed); !st) {
      a.err = st.error();
      return;
    }
    for (size_t i = 0; i < lists.size(); ++i) {
      auto p = ask(runner, lists[i]);
      if (!p) {
        a.err = p.error();
        return;
      }
      a.plans[i] = std::move(*p);
    }
  });
  // An error inside the task still counts as having run, so it is not overwritten here.
  if (!ran) a.err = errSuperseded;
  return a;
}

}  // namespace ready
