// Whole-file reads and the one atomic write.
#include "base/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace base {

std::string pathText(const fs::path& p) {
  auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

fs::path pathFrom(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

Result<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("open " + pathText(path) + ": " + std::strerror(errno));
  // Through istream::read, which turns a failed read (of a folder, say)
  // into the bad bit; reading the buffer directly would throw instead.
  std::string data;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) data.append(buf, static_cast<size_t>(in.gcount()));
  if (in.bad()) return fail("read " + pathText(path) + ": " + std::strerror(errno));
  return data;
}

Status renameOver(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail("rename " + pathText(from) + " " + pathText(to) + ": " +
                std::system_category().message(static_cast<int>(GetLastError())));
  return {};
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return fail("rename " + pathText(from) + " " + pathText(to) + ": " + ec.message());
  return {};
#endif
}

Status writeFileAtomic(const fs::path& path, std::string_view data, fs::perms perms) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("open " + pathText(tmp) + ": " + std::strerror(errno));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return fail("write " + pathText(tmp) + ": write error");
    }
  }
  std::error_code ec;
  fs::permissions(tmp, perms, fs::perm_options::replace, ec);
  if (auto r = renameOver(tmp, path); !r) {
    fs::remove(tmp, ec);
    return r;
  }
  return {};
}

}  // namespace base
