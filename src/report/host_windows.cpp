// The current user, the host name and short paths on Windows.
#include "report/host.h"

#include <windows.h>
#include <lm.h>

#include <filesystem>
#include <string>

#include "base/files.h"

namespace report {

namespace {
// Asks Windows for the user's names, the computer's name and a path's short form. Answers come as
// wide text and leave through this helper; a failed call gives none or an empty string instead of
// an error.
std::string narrow(const std::wstring& w) { return base::pathText(std::filesystem::path(w)); }
}  // namespace

std::optional<userNames> currentUser() {
  wchar_t name[UNLEN + 1];
  DWORD n = UNLEN + 1;
  if (!GetUserNameW(name, &n) || n == 0) return std::nullopt;
  userNames u;
  u.login = narrow(name);
  // The local account's full name; a domain account may have none here.
  USER_INFO_10* info = nullptr;
  // A failed lookup leaves the full name empty and keeps the login.
  if (NetUserGetInfo(nullptr, name, 10, reinterpret_cast<LPBYTE*>(&info)) == NERR_Success && info) {
    if (info->usri10_full_name) u.fullName = narrow(info->usri10_full_name);
    NetApiBufferFree(info);
  }
  return u;
}

std::string hostName() {
  DWORD n = 0;
  GetComputerNameExW(ComputerNameDnsHostname, nullptr, &n);
  if (n == 0) return "";
  std::wstring buf(n, L'\0');
  if (!GetComputerNameExW(ComputerNameDnsHostname, buf.data(), &n)) return "";
  // The first call counted the terminator, the second does not, so this cuts it off.
  buf.resize(n);
  return narrow(buf);
}

std::string shortPath(const std::string& path) {
  if (path.find('\0') != std::string::npos) return "";
  std::wstring wide = base::pathFrom(path).wstring();
  std::wstring buf(260, L'\0');
  DWORD n = GetShortPathNameW(wide.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
  // A result larger than the buffer is the size needed, terminator included; on success it is the
  // length without it.
  if (n > buf.size()) {
    buf.assign(n, L'\0');
    n = GetShortPathNameW(wide.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n >= buf.size()) return "";
  }
  if (n == 0) return "";
  buf.resize(n);
  std::string out = narrow(buf);
  return out == path ? "" : out;
}

}  // namespace report
