// The current user and the host name on POSIX systems.
#include "report/host.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace report {

std::optional<userNames> currentUser() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return std::nullopt;
  userNames u;
  u.login = found->pw_name ? found->pw_name : "";
  // The full name is the first comma-separated field of the comment.
  std::string gecos = found->pw_gecos ? found->pw_gecos : "";
  u.fullName = gecos.substr(0, gecos.find(','));
  return u;
}

std::string hostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

std::string shortPath(const std::string&) { return ""; }

}  // namespace report
