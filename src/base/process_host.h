// The host half of the child-process layer: what the shared part
// (process.cpp) asks of process_posix.cpp or process_windows.cpp. Not for
// use outside base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "base/process.h"

namespace base::detail {

/// One output pipe of a child.
enum class Stream { out, err };

/// A started child as its host sees it: its pipes, its end and its tree.
///
/// The shared part drives it: one reader thread per open pipe calls
/// `read` until it gives 0, then `closePipe`; the waiter calls `awaitExit`,
/// then `exited`, waits for the readers (calling `stopReaders` when the
/// drain grace is over), and last `reap`. `exited`, `reap`, `gone` and
/// `killTree` are called with the process's lock held, so a kill never
/// races the reap.
class HostChild {
 public:
  HostChild() = default;
  HostChild(const HostChild&) = delete;
  HostChild& operator=(const HostChild&) = delete;
  virtual ~HostChild() = default;

  [[nodiscard]] virtual std::int64_t pid() const = 0;
  /// Whether this stream comes through a pipe of its own.
  [[nodiscard]] virtual bool hasPipe(Stream s) const = 0;
  /// Blocks until some bytes of `s` are there and reads them into `buf`;
  /// 0 at the pipe's end, on a read error, or once `stopReaders` was called.
  [[nodiscard]] virtual std::size_t read(Stream s, std::span<char> buf) = 0;
  virtual void closePipe(Stream s) = 0;
  /// Makes every `read`, blocked or to come, give 0.
  virtual void stopReaders() = 0;

  /// Blocks until the child has exited. Its id stays ours (POSIX: it is not
  /// reaped yet; Windows: the handle stays open).
  virtual void awaitExit() = 0;
  /// The child has exited: the held standard input is given up.
  virtual void exited() = 0;
  /// How it ended: success on exit status 0, else an error with an
  /// ExitStatus. After it nothing is signalled any more.
  [[nodiscard]] virtual Status reap() = 0;

  /// True once nothing may be signalled any more.
  [[nodiscard]] virtual bool gone() const = 0;
  /// Ends the child and all its descendants; errProcessDone when `gone`.
  [[nodiscard]] virtual Status killTree() = 0;
  /// True when ending the tree takes long enough (Windows: a taskkill run)
  /// that a scope's end must not wait for it.
  [[nodiscard]] virtual bool slowKill() const = 0;
};

/// Starts `cmd` with `program` (absolute) as the program, its pipes as `io`
/// asks. A failure leaves nothing running.
[[nodiscard]] Result<std::unique_ptr<HostChild>> spawn(const Command& cmd, const std::filesystem::path& program,
                                                       const Io& io);

}  // namespace base::detail
