// Whole-file reads and writes, the one atomic write, removing a tree.
#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace base {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

#ifdef _WIN32
std::string lastErrorText() { return std::system_category().message(static_cast<int>(GetLastError())); }
#endif

// The random part of a temporary name: two writers, in one process or in
// two, never pick the same one but by a chance of 2^-64, and the exclusive
// create catches even that.
std::string randomPart() {
  static thread_local std::mt19937_64 gen{(std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
  static const char hex[] = "0123456789abcdef";
  std::uint64_t v = gen();
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[std::size_t(i)] = hex[v & 15];
  return s;
}

// A file created exclusively (never one that is there already), written
// whole and closed.
class NewFile {
 public:
  ~NewFile() { close(); }

  // False when the name is taken; `err` holds any other failure.
  bool create(const fs::path& p, std::string& err) {
#ifdef _WIN32
    h_ = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h_ != INVALID_HANDLE_VALUE) return true;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return false;
    err = "create " + pathText(p) + ": " + std::system_category().message(static_cast<int>(code));
    return false;
#else
    fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // Held until the file has its final name, so a later writer's sweep
      // of leftovers can tell this live one from one whose writer died; the
      // kernel lets go of it when the process ends, however it ends. The
      // lock lives on a second descriptor, which outlasts the checked close.
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) hold_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
      return true;
    }
    if (errno != EEXIST) err = "create " + pathText(p) + ": " + errnoText(errno);
    return false;
#endif
  }

  Status write(const fs::path& p, std::string_view data) {
    while (!data.empty()) {
#ifdef _WIN32
      DWORD n = 0;
      DWORD ask = data.size() > (1u << 30) ? DWORD(1u << 30) : DWORD(data.size());
      if (!WriteFile(h_, data.data(), ask, &n, nullptr)) return fail("write " + pathText(p) + ": " + lastErrorText());
#else
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("write " + pathText(p) + ": " + errnoText(errno));
      }
#endif
      data.remove_prefix(std::size_t(n));
    }
    return {};
  }

  Status chmod(const fs::path& p, fs::perms perms) {
#ifdef _WIN32
    std::error_code ec;
    fs::permissions(p, perms, fs::perm_options::replace, ec);
    if (ec) return fail("chmod " + pathText(p) + ": " + ec.message());
#else
    // Exactly these bits, whatever the umask made of the create.
    if (::fchmod(fd_, mode_t(perms)) != 0) return fail("chmod " + pathText(p) + ": " + errnoText(errno));
#endif
    return {};
  }

  Status finish(const fs::path& p) {
#ifdef _WIN32
    bool ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    if (!ok) return fail("close " + pathText(p) + ": " + lastErrorText());
#else
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) return fail("close " + pathText(p) + ": " + errnoText(errno));
#endif
    return {};
  }

  // Closes the file and lets go of its lock.
  void close() {
#ifdef _WIN32
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) ::close(fd_);
    if (hold_ >= 0) ::close(hold_);
    fd_ = hold_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE h_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
  int hold_ = -1;
#endif
};

// A link (or, on Windows, any reparse point such as a junction) is removed
// as itself; its target is never entered.
bool isLink(const fs::path& p, const fs::file_status& st) {
  if (fs::is_symlink(st)) return true;
#ifdef _WIN32
  DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
#else
  (void)p;
#endif
  return false;
}

// How old a temporary file must be before a sweep may take it for a dead
// writer's. Its own writer is done within moments; the margin covers a
// writer that was stopped for a while, since a sweep cannot see the lock of
// a writer caught between creating its file and locking it (on Windows,
// between closing it and renaming it).
constexpr auto kLeftoverAge = std::chrono::minutes(5);

// Whether `name` is one of the temporary names a write of `target` makes.
bool isTemporaryOf(std::string_view name, std::string_view target) {
  constexpr std::string_view tail = ".tmp";
  if (name.size() != target.size() + 1 + 16 + tail.size()) return false;
  if (!name.starts_with(target) || name[target.size()] != '.' || !name.ends_with(tail)) return false;
  std::string_view hex = name.substr(target.size() + 1, 16);
  return std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes one leftover unless a live writer still holds it. On Windows the
// writer's handle shares nothing, so the removal itself fails while it is
// open; elsewhere the writer's lock is asked for first.
void removeUnheld(const fs::path& p) {
#ifdef _WIN32
  std::error_code ec;
  fs::remove(p, ec);
#else
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(p.c_str());
  ::close(fd);
#endif
}

// Removes the temporary files of earlier writes of `path` that were killed
// or crashed before they could clean up; without this each such write
// would leave its file beside the target for good. Nothing here fails the
// write.
void sweepLeftovers(const fs::path& path) {
  const std::string target = pathText(path.filename());
  if (target.empty()) return;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const auto cutoff = fs::file_time_type::clock::now() - kLeftoverAge;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isTemporaryOf(pathText(it->path().filename()), target)) continue;
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const auto when = it->last_write_time(e);
    if (e || when > cutoff) continue;
    removeUnheld(it->path());
  }
}

}  // namespace

std::string pathText(const fs::path& p) {
  auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

fs::path pathFrom(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

Error tooBig(const fs::path& path, std::size_t limit) {
  return Error("read " + pathText(path) + ": more than " + std::to_string(limit) + " bytes");
}

#ifndef _WIN32
// Reads an open file to its end and closes it. A regular file's size is
// known before a byte of it is read; other kinds are counted as they come.
Result<std::string> readOpen(int fd, const fs::path& path, std::size_t limit) {
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit)
    return fail(tooBig(path, limit));
  std::string data;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("read " + pathText(path) + ": " + errnoText(errno));
    if (n == 0) return data;
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > limit) return fail(tooBig(path, limit));
  }
}
#endif

}  // namespace

Result<std::string> readFile(const fs::path& path, std::size_t limit) {
#ifdef _WIN32
  std::error_code ec;
  if (const auto size = fs::file_size(path, ec); !ec && size > limit) return fail(tooBig(path, limit));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("open " + pathText(path) + ": " + std::strerror(errno));
  // Through istream::read, which turns a failed read (of a folder, say)
  // into the bad bit; reading the buffer directly would throw instead.
  std::string data;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, static_cast<size_t>(in.gcount()));
    if (data.size() > limit) return fail(tooBig(path, limit));
  }
  if (in.bad()) return fail("read " + pathText(path) + ": " + std::strerror(errno));
  return data;
#else
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("open " + pathText(path) + ": " + errnoText(errno));
  return readOpen(fd, path, limit);
#endif
}

Result<std::string> readRegularFile(const fs::path& path, std::size_t limit) {
  auto notRegular = [&] { return fail("read " + pathText(path) + ": not a regular file"); };
  // The kind first, so that nothing else there is opened at all.
  std::error_code ec;
  const fs::file_status kind = fs::status(path, ec);
  if (!ec && fs::exists(kind) && !fs::is_regular_file(kind)) return notRegular();
#ifdef _WIN32
  return readFile(path, limit);
#else
  // A FIFO put there since the look above would hold an open that waits for
  // its writer: opened without waiting, and its kind asked again.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail("open " + pathText(path) + ": " + errnoText(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return notRegular();
  }
  return readOpen(fd, path, limit);
#endif
}

Status renameOver(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail("rename " + pathText(from) + " " + pathText(to) + ": " + lastErrorText());
  return {};
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return fail("rename " + pathText(from) + " " + pathText(to) + ": " + ec.message());
  return {};
#endif
}

Status writeFileAtomic(const fs::path& path, std::string_view data, fs::perms perms) {
  // First, so that the room the leftovers took is free for this write.
  sweepLeftovers(path);
  NewFile file;
  fs::path tmp;
  std::string err;
  for (int tries = 0;; ++tries) {
    tmp = path;
    tmp += pathFrom("." + randomPart() + ".tmp");
    if (file.create(tmp, err)) break;
    if (!err.empty()) return fail(err);
    if (tries == 100) return fail("create " + pathText(tmp) + ": " + errnoText(EEXIST));
  }
  Status st = file.write(tmp, data);
  if (st) st = file.chmod(tmp, perms);
  if (st) st = file.finish(tmp);
  if (st) st = renameOver(tmp, path);
  file.close();
  if (!st) {
    std::error_code ec;
    fs::remove(tmp, ec);
  }
  return st;
}

Status writeFile(const fs::path& path, const Reader& content, fs::perms perms) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail("mkdir " + pathText(path.parent_path()) + ": " + ec.message());
  }
  std::ofstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!out) return fail("create " + pathText(path) + ": " + std::strerror(errno));
  fs::permissions(path, perms, fs::perm_options::replace, ec);
  if (ec) return fail("chmod " + pathText(path) + ": " + ec.message());
  for (;;) {
    auto chunk = content();
    if (!chunk) return fail(chunk.error());
    if (chunk->empty()) break;
    out.write(chunk->data(), static_cast<std::streamsize>(chunk->size()));
    if (!out) return fail("write " + pathText(path) + ": " + std::strerror(errno));
  }
  out.close();
  if (out.fail()) return fail("close " + pathText(path) + ": write error");
  return {};
}

Status removeTree(const fs::path& path) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) {
    if (!ec || ec == std::errc::no_such_file_or_directory) return {};
    return fail("remove " + pathText(path) + ": " + ec.message());
  }
  if (fs::is_directory(st) && !isLink(path, st)) {
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    if (ec) return fail("remove " + pathText(path) + ": " + ec.message());
    for (const auto& c : children)
      if (auto s = removeTree(c); !s) return s;
  }
  fs::remove(path, ec);
  if (ec) return fail("remove " + pathText(path) + ": " + ec.message());
  return {};
}

}  // namespace base
