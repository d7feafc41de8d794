// The parts of the child-process layer that are the same on every host:
// starting (reader threads, the waiter, the scope's hold on the tree),
// waiting and the answer. The host part (process_host.h) spawns, reads its
// pipes and ends the tree.
#include "base/process.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/lines.h"
#include "base/process_host.h"
#include "base/text.h"

namespace base {

const Error errNotFound("executable file not found in PATH");
const Error errProcessDone("process already finished");

struct Process::State {
  std::unique_ptr<detail::HostChild> child;
  Io io;

  std::mutex mu;
  std::condition_variable cv;
  bool finished = false;  // `result` holds the answer
  Status result;
  std::optional<Error> scopeCause;  // set when the scope ended the tree
  Scope::Registration reg;
  int readersLeft = 0;  // readers that have not seen the end of their pipe
  std::atomic<bool> cut{false};

  // Reads one pipe to its end (or until told to stop), feeding the sinks.
  void read(detail::Stream which, const ByteSink& bytes, const ByteSink& lines) {
    std::optional<LineSplitter> splitter;
    if (lines) splitter.emplace([&lines](std::string_view l) { lines(l); });
    // Lines are split straight out of each read, so a larger read costs
    // nothing more and wakes this thread less often.
    std::string buf(lines ? std::size_t(1) << 18 : 65536, '\0');
    while (std::size_t got = child->read(which, buf)) {
      std::string_view chunk(buf.data(), got);
      if (bytes) bytes(chunk);
      if (splitter) splitter->write(chunk);
    }
    if (splitter) splitter->finish();
    child->closePipe(which);
    {
      std::lock_guard lock(mu);
      --readersLeft;
    }
    cv.notify_all();
  }

  void wait(std::vector<std::thread> readers) {
    child->awaitExit();
    {
      std::unique_lock lock(mu);
      child->exited();
      // A descendant may hold the output open long after the child is gone.
      if (!cv.wait_for(lock, io.drainGrace, [&] { return readersLeft == 0; })) {
        cut = true;
        child->stopReaders();
      }
    }
    for (auto& t : readers) t.join();

    std::unique_lock lock(mu);
    Status r = child->reap();
    if (!r && scopeCause) r = fail(*scopeCause);
    result = std::move(r);
    finished = true;
    Scope::Registration reg2 = std::move(reg);
    lock.unlock();
    cv.notify_all();
    reg2.reset();
  }
};

Result<Process> Process::start(const Command& cmd, Io io, const Scope& scope) {
  if (auto c = scope.cause()) return fail(*c);
  if (cmd.program.empty()) return fail("start: no program");
  std::filesystem::path program = cmd.program;
  if (program.is_relative()) {  // from our folder, not the child's
    std::error_code ec;
    if (auto abs = std::filesystem::absolute(program, ec); !ec) program = abs;
  }
  auto child = detail::spawn(cmd, program, io);
  if (!child) return fail(child.error());

  auto s = std::make_shared<State>();
  s->child = std::move(*child);
  s->io = std::move(io);

  std::vector<std::thread> readers;
  for (auto which : {detail::Stream::out, detail::Stream::err}) {
    if (!s->child->hasPipe(which)) continue;
    ++s->readersLeft;
    bool out = which == detail::Stream::out;
    readers.emplace_back([st = s.get(), which, out] {
      st->read(which, out ? st->io.out : st->io.err, out ? st->io.lines : ByteSink());
    });
  }
  {
    // Registered before the waiter runs, so that the waiter's reset() finds
    // it. The callback runs on the thread that ends the scope: the deadline
    // timer, which serves every deadline of the program, or the caller of
    // cancel(). A slow tree kill runs on a thread of its own, so neither is
    // held up.
    std::weak_ptr<State> weak = s;
    Scope sc = scope;
    auto reg = scope.onDone([weak, sc] {
      std::shared_ptr<State> st = weak.lock();
      if (!st) return;
      std::lock_guard lock(st->mu);
      if (st->child->gone()) return;
      st->scopeCause = sc.cause();
      if (!st->child->slowKill()) {
        (void)st->child->killTree();  // nothing to tell: the answer carries the scope's cause
        return;
      }
      std::thread([st] {
        std::lock_guard lock(st->mu);
        (void)st->child->killTree();  // as above
      }).detach();
    });
    std::lock_guard lock(s->mu);
    s->reg = std::move(reg);
  }
  // The waiter keeps the state alive until the answer is in; it joins the
  // readers, so they may use the raw pointer.
  std::thread([s, readers = std::move(readers)]() mutable { s->wait(std::move(readers)); }).detach();
  return Process(std::move(s));
}

std::int64_t Process::pid() const { return state_->child->pid(); }

Status Process::wait() const {
  std::unique_lock lock(state_->mu);
  state_->cv.wait(lock, [&] { return state_->finished; });
  return state_->result;
}

bool Process::waitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mu);
  return state_->cv.wait_for(lock, timeout, [&] { return state_->finished; });
}

bool Process::finished() const {
  std::lock_guard lock(state_->mu);
  return state_->finished;
}

Status Process::kill() const {
  std::lock_guard lock(state_->mu);
  return state_->child->killTree();
}

bool Process::outputCut() const { return state_->cut; }

std::vector<std::string> dedupEnv(const std::vector<std::string>& env, bool foldCase) {
  auto nameOf = [&](const std::string& e) {
    // A leading "=" belongs to the name (Windows keeps "=C:=C:\dir" entries).
    std::size_t eq = e.find('=', e.empty() ? 0 : 1);
    std::string n = e.substr(0, eq);
    return foldCase ? toLowerASCII(n) : n;
  };
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < env.size(); ++i) last[nameOf(env[i])] = i;
  std::vector<std::string> out;
  out.reserve(last.size());
  for (std::size_t i = 0; i < env.size(); ++i)
    if (last[nameOf(env[i])] == i) out.push_back(env[i]);
  return out;
}

Captured runCapture(const Command& cmd, const Scope& scope, ByteSink errSink) {
  // Both buffers are filled on the reader threads and read only after
  // wait(), which comes after those threads have ended.
  auto out = std::make_shared<std::string>();
  auto err = std::make_shared<std::string>();
  Io io;
  io.out = [out](std::string_view b) { out->append(b); };
  io.err = [err, errSink](std::string_view b) {
    err->append(b);
    if (errSink) errSink(b);
  };
  Captured c;
  auto p = Process::start(cmd, std::move(io), scope);
  if (!p) {
    c.status = std::unexpected(p.error());
    return c;
  }
  c.status = p->wait();
  c.out = std::move(*out);
  c.err = std::move(*err);
  c.outputCut = p->outputCut();
  return c;
}

}  // namespace base
