// Child processes on Windows, the host part (process_host.h):
// CreateProcessW with the caller's creation flags, pipes peeked and read,
// taskkill /T /F (by its full path in the system folder) for the whole
// tree. The process handle is kept for the child's whole life, so its id
// cannot be reused while a kill may come.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/files.h"
#include "base/process.h"
#include "base/process_host.h"
#include "base/text.h"

namespace base {

namespace {

// The first call only measures and the second fills a string of exactly that size, so "é", two
// bytes of UTF-8, gives one wide character. Empty input returns early because the system call
// treats a length of zero as an error.
std::wstring wide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string lastErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // The system allocates the message buffer, which is why it is released with LocalFree below.
  // Without IGNORE_INSERTS, a message holding a placeholder such as %1 would look for arguments
  // that are not passed.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text = n ? std::string(trim(narrow(std::wstring_view(buf, n)))) : "";
  if (buf) LocalFree(buf);
  // A code with no system message still gives readable text, such as "error 1234".
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

// Nulling the caller's variable makes a second call harmless. WindowsChild relies on this:
// `exited` closes the stdin pipe and the destructor then tries it again.
void closeHandle(HANDLE& h) {
  if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

// One argument as the C runtime's parser (CommandLineToArgvW) reads it back.
void appendArg(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument must take the quoted path: written bare it would vanish from the line, while
  // "" is read back as one empty argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special to the parser only in front of a quote, so the run is held back
    // until the next character is known. Before a quote it is doubled, plus one to escape the
    // quote: one backslash and a quote become three backslashes and a quote. Before other
    // characters it is copied as it stands.
    if (c == L'"') line.append(slashes * 2 + 1, L'\\');
    else line.append(slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

std::wstring systemFolder() {
  wchar_t buf[MAX_PATH];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"C:\\Windows\\System32";
  return std::wstring(buf, n);
}

// Owns both ends until one is taken out with std::exchange or closed early. Whatever remains is
// closed on every return path of `spawn`.
struct Pipe {
  HANDLE r = nullptr, w = nullptr;
  ~Pipe() {
    closeHandle(r);
    closeHandle(w);
  }
  Status open() {
    if (!CreatePipe(&r, &w, nullptr, 0)) return fail("pipe: " + lastErrorText(GetLastError()));
    return {};
  }
};

// CreatePipe with null attributes gives ends that cannot be inherited. `spawn` marks just the
// child's end, so the parent's end stays private.
Status inheritable(HANDLE h) {
  if (!SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return fail("pipe: " + lastErrorText(GetLastError()));
  return {};
}

// Ends `root` and every process whose parent chain leads to it, children
// first. A parent id may have been reused by an unrelated process, so a
// "child" that started before its parent is not taken.
bool terminateTree(DWORD root, HANDLE rootHandle) {
  // A time that cannot be read counts as 0. For a parent that lets all its children through; for a
  // child it fails the comparison with any parent whose time is known.
  auto startOf = [](HANDLE h) {
    FILETIME c{}, e{}, k{}, u{};
    if (!GetProcessTimes(h, &c, &e, &k, &u)) return ULONGLONG(0);
    return (ULONGLONG(c.dwHighDateTime) << 32) | c.dwLowDateTime;
  };
  std::vector<std::pair<DWORD, DWORD>> all;  // (id, parent)
  // The snapshot is taken once, so processes started afterwards are not in the list. If it fails,
  // `all` stays empty and only the root is ended.
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W e{};
    // Process32FirstW refuses the entry unless its size is set first.
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
      all.emplace_back(e.th32ProcessID, e.th32ParentProcessID);
    CloseHandle(snap);
  }
  // The open handle keeps the id from being reused between the walk and the kill.
  struct Node {
    DWORD id;
    HANDLE h;
    ULONGLONG start;
  };
  std::vector<Node> tree{{root, rootHandle, startOf(rootHandle)}};
  // The vector grows while it is walked, breadth first, so a parent always stands before its
  // children. Access goes by index because push_back may move the elements.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (auto [id, parent] : all) {
      if (parent != tree[i].id || id == root || id == 0) continue;
      // Reused ids can make parent links form a loop; taking each id once guarantees that the walk
      // ends.
      if (std::any_of(tree.begin(), tree.end(), [id = id](const Node& n) { return n.id == id; })) continue;
      HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
      // A process that cannot be opened is left out, and with it whatever is reachable only
      // through it.
      if (!h) continue;
      ULONGLONG st = startOf(h);
      if (st < tree[i].start) {
        CloseHandle(h);
        continue;
      }
      tree.push_back({id, h, st});
    }
  }
  bool ok = true;
  // Backwards through the list means children before parents. The decrement sits in the condition
  // because an unsigned index can never fall below 0.
  for (std::size_t i = tree.size(); i-- > 0;) {
    // TerminateProcess also fails on a process that has already exited. The zero wait tells that
    // case from a real failure, and is why SYNCHRONIZE was asked for above.
    if (!TerminateProcess(tree[i].h, 1) && WaitForSingleObject(tree[i].h, 0) != WAIT_OBJECT_0) ok = false;
    // Entry 0 is the caller's handle, which is only borrowed here.
    if (i > 0) CloseHandle(tree[i].h);
  }
  return ok;
}

// Owns the process handle and the parent's pipe ends. `awaitExit` stores the exit code that `reap`
// turns into a status, so it has to run first.
class WindowsChild final : public detail::HostChild {
 public:
  WindowsChild(HANDLE process, DWORD pid, HANDLE stdinWrite, HANDLE out, HANDLE err)
      : process_(process), pid_(pid), stdinWrite_(stdinWrite) {
    pipes_[0] = out;
    pipes_[1] = err;
  }
  ~WindowsChild() override {
    closeHandle(stdinWrite_);
    closeHandle(pipes_[0]);
    closeHandle(pipes_[1]);
    closeHandle(process_);
  }

  std::int64_t pid() const override { return pid_; }
  bool hasPipe(detail::Stream s) const override { return pipes_[index(s)] != nullptr; }

  // Anonymous pipes have no waitable read with a time-out, so the reader
  // peeks and naps briefly when nothing is there; that lets the waiter stop
  // it after the grace without closing a handle under a blocked read.
  std::size_t read(detail::Stream s, std::span<char> buf) override {
    HANDLE h = pipes_[index(s)];
    // The nap doubles through 1, 2, 4, 8 and 16 ms and then stays at 16. It starts again at 1 with
    // each call, so a busy pipe is read with little delay.
    DWORD nap = 1;
    while (!stop_) {
      DWORD avail = 0;
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr)) return 0;  // broken pipe: the end
      if (avail == 0) {
        Sleep(nap);
        nap = nap < 16 ? nap * 2 : 16;
        continue;
      }
      DWORD got = 0;
      // Asking for no more than the peek reported keeps ReadFile from blocking. With 5000 bytes
      // waiting and a buffer of 4096, this call takes 4096 and the next one finds the other 904.
      DWORD ask = avail < buf.size() ? avail : DWORD(buf.size());
      if (!ReadFile(h, buf.data(), ask, &got, nullptr)) return 0;
      return got;
    }
    // A stopped reader gets the same 0 as the end of the pipe, so callers need one exit condition.
    return 0;
  }
  void closePipe(detail::Stream s) override { closeHandle(pipes_[index(s)]); }
  // A reader in its nap sees the flag when it wakes, after about 16 ms at most.
  void stopReaders() override { stop_ = true; }

  void awaitExit() override {
    WaitForSingleObject(process_, INFINITE);
    // An unreadable code must not stay 0, which `reap` would report as success.
    if (!GetExitCodeProcess(process_, &code_)) code_ = DWORD(-1);
  }
  void exited() override {
    ended_ = true;
    closeHandle(stdinWrite_);
  }
  Status reap() override {
    if (code_ == 0) return {};
    // The typed status holds the code as a signed int, while the text prints it unsigned:
    // DWORD(-1) gives -1 and "exit status 4294967295".
    return fail(Error::typed(ExitStatus{int(code_), 0}, "exit status " + std::to_string(code_)));
  }

  bool gone() const override { return ended_; }
  // Ends the tree with taskkill, by its full path in the system folder.
  Status killTree() override {
    // The zero wait catches a child that has exited before `exited` was called.
    if (ended_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return fail(errProcessDone);
    Command tk;
    tk.program = std::filesystem::path(systemFolder()) / L"taskkill.exe";
    tk.args = {"/T", "/F", "/PID", std::to_string(pid_)};
    tk.creationFlags = createNoWindow;
    // A fresh scope is used so that a cancellation which led to this kill does not also stop
    // taskkill; its own limit is 30 seconds.
    Captured r = runCapture(tk, Scope().withTimeout(std::chrono::seconds(30)));
    // A taskkill without /T (wine's) or none at all: walk the tree ourselves.
    if (!r.status && WaitForSingleObject(process_, 0) != WAIT_OBJECT_0 && terminateTree(pid_, process_)) return {};
    if (!r.status) {
      // The error output is preferred; the normal output is used only when that is empty.
      std::string said(trim(r.err.empty() ? r.out : r.err));
      return fail(Error("taskkill: " + r.status.error().message() + (said.empty() ? "" : ": " + said),
                        r.status.error()));
    }
    return {};
  }
  // taskkill takes a while: a scope's end must not wait for it.
  bool slowKill() const override { return true; }

 private:
  static int index(detail::Stream s) { return s == detail::Stream::out ? 0 : 1; }

  HANDLE process_;  // kept until the child goes: the id stays ours
  DWORD pid_;
  HANDLE stdinWrite_;
  // Out at 0, err at 1; null when that stream is not piped to us.
  HANDLE pipes_[2];
  std::atomic<bool> stop_{false};
  DWORD code_ = 0;
  bool ended_ = false;  // the process has exited: nothing may be signalled
};

}  // namespace

Result<std::unique_ptr<detail::HostChild>> detail::spawn(const Command& cmd, const std::filesystem::path& path,
                                                         const Io& io) {
  std::wstring program = path.wstring();

  Pipe in, out, err;
  // One handle serves as stdin, stdout and stderr by default, hence both read and write access.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return fail("open NUL: " + lastErrorText(GetLastError()));
  struct NulGuard {
    HANDLE h;
    ~NulGuard() { CloseHandle(h); }
  } nulGuard{nul};
  if (auto s = inheritable(nul); !s) return fail(s.error());

  HANDLE childIn = nul, childOut = nul, childErr = nul;
  if (io.holdStdin) {
    if (auto s = in.open(); !s) return fail(s.error());
    if (auto s = inheritable(in.r); !s) return fail(s.error());
    childIn = in.r;
  }
  bool wantOut = io.out || io.lines;
  // With `merge`, stderr shares the stdout pipe if there is one and otherwise stays on NUL, so it
  // never needs its own.
  bool wantErr = !io.merge && io.err;
  if (wantOut) {
    if (auto s = out.open(); !s) return fail(s.error());
    if (auto s = inheritable(out.w); !s) return fail(s.error());
    childOut = out.w;
    if (io.merge) childErr = out.w;
  }
  if (wantErr) {
    if (auto s = err.open(); !s) return fail(s.error());
    if (auto s = inheritable(err.w); !s) return fail(s.error());
    childErr = err.w;
  }

  // Only these handles reach the child, whatever else is inheritable now.
  std::vector<HANDLE> handles;
  // The handle list must not name a handle twice, or process creation fails. With nothing
  // redirected all three are NUL and the list has one entry.
  for (HANDLE h : {childIn, childOut, childErr})
    if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
  SIZE_T attrSize = 0;
  // This call is expected to fail: it only reports the size needed for one attribute.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<char> attrBuf(attrSize);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize))
    return fail("start: " + lastErrorText(GetLastError()));
  struct AttrGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST p;
    ~AttrGuard() { DeleteProcThreadAttributeList(p); }
  } attrGuard{attrs};
  // The attribute list keeps a pointer to this array rather than a copy, so `handles` must stay
  // alive and unchanged until CreateProcessW returns.
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                 handles.size() * sizeof(HANDLE), nullptr, nullptr))
    return fail("start: " + lastErrorText(GetLastError()));

  STARTUPINFOEXW si{};
  // The size is that of the extended structure, matching EXTENDED_STARTUPINFO_PRESENT in the flags
  // below.
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = childIn;
  si.StartupInfo.hStdOutput = childOut;
  si.StartupInfo.hStdError = childErr;
  si.lpAttributeList = attrs;

  std::wstring line;
  appendArg(line, program);
  for (const auto& a : cmd.args) appendArg(line, wide(a));

  std::wstring envBlock;
  if (cmd.env) {
    std::vector<std::string> env = dedupEnv(*cmd.env, true);
    // Many programs (sockets, crypto) cannot start without SYSTEMROOT.
    bool hasRoot = false;
    // Only the part before '=' is compared, ignoring case, so "SystemRoot=C:\Windows" counts as
    // present.
    for (const auto& e : env) hasRoot = hasRoot || equalFoldASCII(e.substr(0, e.find('=')), "SYSTEMROOT");
    if (!hasRoot) {
      wchar_t root[MAX_PATH];
      DWORD n = GetEnvironmentVariableW(L"SYSTEMROOT", root, MAX_PATH);
      // A result of MAX_PATH or more is the size required, not a length written, so the buffer is
      // not used then.
      if (n > 0 && n < MAX_PATH) env.push_back("SYSTEMROOT=" + narrow(std::wstring_view(root, n)));
    }
    for (const auto& e : env) {
      envBlock += wide(e);
      envBlock += L'\0';
    }
    // Each entry ends in a null and the block in one more: A=1, null, B=2, null, null. An empty
    // block still needs two.
    if (envBlock.empty()) envBlock += L'\0';
    envBlock += L'\0';
  }
  std::wstring dir = cmd.dir.wstring();

  PROCESS_INFORMATION pi{};
  DWORD flags = cmd.creationFlags | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
  // The command line goes in as writable memory because CreateProcessW may modify it. Handle
  // inheritance must be TRUE for the handle list to work. A null environment or folder means the
  // child takes ours.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                      cmd.env ? envBlock.data() : nullptr, dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo,
                      &pi))
    return fail("start " + pathText(std::filesystem::path(program)) + ": " + lastErrorText(GetLastError()));
  CloseHandle(pi.hThread);

  // The child's ends belong to the child now.
  closeHandle(in.r);
  // If our copy of the write end stayed open, the pipe would never break and `read` would go on
  // napping after the child had gone.
  closeHandle(out.w);
  closeHandle(err.w);

  // Nulling the Pipe members hands the ends over; otherwise their destructors would close handles
  // the child object now owns.
  return std::make_unique<WindowsChild>(pi.hProcess, pi.dwProcessId, std::exchange(in.w, nullptr),
                                        std::exchange(out.r, nullptr), std::exchange(err.r, nullptr));
}

Result<std::filesystem::path> lookPath(std::string_view name, std::string_view searchPath) {
  auto notFound = [&] { return fail(Error(quote(name) + ": " + errNotFound.message(), errNotFound)); };
  if (name.empty()) return notFound();
  // Only ".exe" programs: a ".cmd" or ".bat" shim would re-read its arguments.
  std::string file(name);
  // "git" becomes "git.exe", "GIT.EXE" stays as it is, and "tool.cmd" becomes "tool.cmd.exe".
  if (!endsWith(toLowerASCII(file), ".exe")) file += ".exe";
  auto isProgram = [](const std::filesystem::path& p) {
    DWORD a = GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  };
  // A name with a folder or drive part is tried as given and never searched for.
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    std::filesystem::path p = pathFrom(file);
    if (isProgram(p)) return p;
    return notFound();
  }
  for (std::string dir : split(searchPath, ";")) {
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    std::filesystem::path d = pathFrom(dir);
    if (dir.empty() || !d.is_absolute()) continue;  // never the current folder
    std::filesystem::path p = d / pathFrom(file);
    if (isProgram(p)) return p;
  }
  return notFound();
}

std::string envValue(std::string_view name) {
  std::wstring wname = pathFrom(name).wstring();
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring v(n, L'\0');
  // The first call counts the terminating null and the second does not: a value of 4 characters
  // gives 5, then 4, and the resize drops the null. An unset variable and an empty one both come
  // back as an empty string.
  v.resize(GetEnvironmentVariableW(wname.c_str(), v.data(), n));
  return narrow(v);
}

Result<std::filesystem::path> lookPath(std::string_view name) { return lookPath(name, envValue("PATH")); }

std::vector<std::string> processEnvironment() {
  std::vector<std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return env;
  // Entries stand end to end, each closed by a null, and an empty entry marks the end of the
  // block.
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    std::wstring_view e(p);
    if (e.front() == L'=') continue;  // the per-drive current folders
    env.push_back(narrow(e));
  }
  FreeEnvironmentStringsW(block);
  return env;
}

}  // namespace base
