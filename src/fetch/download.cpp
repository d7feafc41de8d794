// Pinned downloads: one address streamed through a ".part" file and a
// SHA-256 state into place, with an idle timer that ends a silent transfer.
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/credentials.h"
#include "base/files.h"
#include "base/sha256.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "fetch/pins.h"

namespace fetch {

// Download uses this as the cancel cause of its own scope and looks for it there afterwards, which
// tells a silent transfer from a cancel by the caller.
const base::Error errIdle("no data received for a while; check the connection and try again");

namespace {

// Fires once when it has not been reset for its limit; runs on its own thread.
class IdleTimer {
 public:
  IdleTimer(std::chrono::milliseconds limit, std::function<void()> fire)
      : limit_(limit), deadline_(Clock::now() + limit), fire_(std::move(fire)) {
    // Started in the body, once every member exists, because run() uses the mutex, the condition
    // and the flag declared after `fire_`.
    thread_ = std::thread([this] { run(); });
  }
  ~IdleTimer() { stop(); }
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

  // Only moves the deadline and does not wake the thread, which keeps this cheap for every chunk.
  // With a limit of 60 s and a reset at 20 s, the thread wakes at 60 s, sees the new deadline and
  // sleeps on until 80 s.
  void reset() {
    std::lock_guard<std::mutex> l(mu_);
    deadline_ = Clock::now() + limit_;
  }
  // May be called again, as the destructor does after Download's own call. Once it returns,
  // `fire_` is neither running nor still to come. It must not be called from `fire_`, since the
  // thread would then join itself.
  void stop() {
    {
      // Setting the flag under the lock keeps the thread from missing the wake-up between its test
      // of the flag and its wait.
      std::lock_guard<std::mutex> l(mu_);
      stopped_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  using Clock = std::chrono::steady_clock;
  void run() {
    std::unique_lock<std::mutex> l(mu_);
    while (!stopped_) {
      if (Clock::now() >= deadline_) {
        // The callback runs without the lock, so a reset() or stop() on another thread is not held
        // up on the mutex meanwhile.
        l.unlock();
        fire_();
        return;
      }
      cv_.wait_until(l, deadline_);
    }
  }
  std::chrono::milliseconds limit_;
  Clock::time_point deadline_;
  std::function<void()> fire_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopped_ = false;
  std::thread thread_;
};

// What the body is copied into: each chunk goes to `w` (the file and the
// digest), is counted and reported.
struct hashWriter {
  std::function<base::Status(std::string_view)> w;
  int64_t n = 0;
  int64_t total = 0;
  Progress p;
  IdleTimer* idle = nullptr;

  base::Result<size_t> Write(std::string_view chunk) {
    // The limit counts from the arrival of a chunk, so the time its write takes is part of the
    // next silence.
    if (idle) idle->reset();
    // A chunk that could not be written is neither counted nor reported.
    if (auto st = w(chunk); !st) return std::unexpected(st.error());
    n += static_cast<int64_t>(chunk.size());
    if (p) p(n, total);
    return chunk.size();
  }
};

std::string randomPart() {
  // One generator per thread needs no lock.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return fmt::format("{:016x}", gen());
}

}  // namespace

base::http::Client Client() {
  base::http::Options o;
  o.connectTimeout = std::chrono::seconds(30);
  o.keepAlive = std::chrono::seconds(30);
  o.headerTimeout = std::chrono::seconds(60);
  return base::http::Client(o);
}

base::Result<std::string> fileSHA256(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::fail(fmt::format("open {}: {}", base::pathText(path), std::strerror(errno)));
  base::Sha256 h;
  std::string buf(1 << 16, '\0');
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read is usually short and sets the fail state, yet its bytes still count: a file of
    // 100000 bytes comes as 65536 and then 34464. gcount() gives the true number, which may be 0.
    h.update(std::string_view(buf.data(), static_cast<size_t>(in.gcount())));
  }
  // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal end.
  if (in.bad()) return base::fail(fmt::format("read {}: read error", base::pathText(path)));
  return h.hexDigest();
}

base::Status unpinned(std::string_view url, std::string_view sha256) {
  if (sha256.empty()) return base::fail(fmt::format("{}: no sha256 pinned", base::redactCredentials(url)));
  if (!Pinned(sha256))
    return base::fail(fmt::format("{}: no sha256 pinned: the pin holds the placeholder {}, not a digest; the real "
                                  "digest and size are still to be taken from the project's release",
                                  base::redactCredentials(url), base::quote(sha256)));
  return {};
}

base::Status Download(const base::Scope& scope, base::http::Client& client, std::string_view url,
                      std::string_view sha256, int64_t size, const Progress& progress, const fs::path& dest,
                      std::chrono::milliseconds idle) {
  // Every text below names the address; none keeps its credentials.
  const std::string shown = base::redactCredentials(url);
  if (auto st = unpinned(url, sha256); !st) return st;
  // A child of its own lets the timer end this transfer while the caller's scope goes on.
  base::Scope child = scope.child();
  // The timer runs from here, so connecting and waiting for the headers count as silence too.
  IdleTimer timer(idle, [child] { child.cancel(errIdle); });

  fs::path part;
  std::ofstream file;
  base::Sha256 digest;
  hashWriter hw;
  hw.p = progress;
  hw.idle = &timer;
  hw.w = [&](std::string_view chunk) -> base::Status {
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!file) return base::fail(fmt::format("write {}: {}", base::pathText(part), std::strerror(errno)));
    // Hashed only after the write was accepted, so the digest covers the same bytes as the file.
    digest.update(chunk);
    return {};
  };

  // The steps sit in a lambda so that each early return still reaches the clean-up below.
  auto run = [&]() -> base::Status {
    std::error_code ec;
    fs::path folder = dest.parent_path();
    if (!folder.empty()) {
      fs::create_directories(folder, ec);
      if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(folder), ec.message()));
    }
    auto head = [&](const base::http::Response& resp) -> base::Status {
      // The part file is opened only after this test, so an error page never becomes a file.
      if (resp.status != 200) return base::fail(fmt::format("{}: HTTP {}", shown, resp.statusText()));
      for (int tries = 0; tries < 10 && !file.is_open(); ++tries) {
        part = folder / base::pathFrom(base::pathText(dest.filename()) + "." + randomPart() + ".part");
        // `noreplace` makes the open fail when the name is taken, and the loop then tries another
        // random name. The file lies in the folder of `dest`, so the final rename stays within one
        // folder.
        file.open(part, std::ios::binary | std::ios::out | std::ios::noreplace);
      }
      if (!file.is_open())
        return base::fail(fmt::format("create {}: {}", base::pathText(part), std::strerror(errno)));
      // The pinned size goes before the length the server states; 0 means that the total is
      // unknown.
      hw.total = size != 0 ? size : (resp.contentLength > 0 ? resp.contentLength : 0);
      return {};
    };
    auto body = [&](std::string_view chunk) -> base::Status {
      if (auto r = hw.Write(chunk); !r) return base::fail(base::wrap(shown, r.error()));
      // A server that sends more than the pin says could fill the disk; stop now.
      if (size != 0 && hw.n > size)
        return base::fail(fmt::format("{}: got {} bytes, the pin says {}", shown, hw.n, size));
      return {};
    };
    auto resp = client.get(child, url, {}, head, body);
    if (!resp) return std::unexpected(resp.error());
    // Catches a transfer that ended short. With a pinned size of 0 the digest alone decides.
    if (size != 0 && hw.n != size)
      return base::fail(fmt::format("{}: got {} bytes, the pin says {}", shown, hw.n, size));
    // This finishes the digest, so it has to come after the whole body.
    std::string got = digest.hexDigest();
    if (got != base::toLowerASCII(sha256))
      return base::fail(fmt::format("{}: sha256 {}, the pin says {}", shown, got, sha256));
    // Closing flushes what the stream still buffers, so a full disk may show only here. It must
    // succeed before the file is put in place.
    file.close();
    if (file.fail()) return base::fail(fmt::format("close {}: write error", base::pathText(part)));
    fs::permissions(part, fs::perms(0644), fs::perm_options::replace, ec);
    if (ec) return base::fail(fmt::format("chmod {}: {}", base::pathText(part), ec.message()));
    // The last step, so `dest` changes only after the size, digest, close and permissions have all
    // succeeded.
    return base::renameOver(part, dest);
  };

  base::Status st = run();
  // Joins the timer's thread, so the timer can no longer cancel `child` while its cause is read
  // below.
  timer.stop();
  if (!st) {
    // Windows does not normally delete a file that is still open.
    if (file.is_open()) file.close();
    if (!part.empty()) {
      std::error_code ec;
      fs::remove(part, ec);
    }
    // The transfer's own error is replaced only when the idle timer ended the scope. The first
    // cause stays, so an earlier cancel by the caller is not reported as silence.
    if (auto c = child.cause(); c && base::is(*c, errIdle))
      st = std::unexpected(base::wrap(shown, errIdle));
  }
  child.cancel();
  return st;
}

}  // namespace fetch
