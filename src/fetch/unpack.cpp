// Archive unpacking with libarchive: zip, tar and gzip-compressed tar, each
// entry checked before anything is written, into a ".partial" staging folder
// that replaces the target only when every entry went well.
#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "hostinfo/paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fetch {
namespace {

enum class Kind { zip, tar, tarGz };

struct ArchiveReader {
  archive* a = archive_read_new();
  ~ArchiveReader() { archive_read_free(a); }
};

std::string archiveError(archive* a) {
  const char* s = archive_error_string(a);
  return s ? s : "unknown archive error";
}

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

base::Status unpackInto(const fs::path& archivePath, Kind kind, const fs::path& staging) {
  ArchiveReader r;
  if (kind == Kind::zip) {
    archive_read_support_format_zip(r.a);
  } else {
    if (kind == Kind::tarGz) archive_read_support_filter_gzip(r.a);
    archive_read_support_format_tar(r.a);
  }
  const std::string name = base::pathText(archivePath);
#ifdef _WIN32
  int opened = archive_read_open_filename_w(r.a, archivePath.c_str(), 1 << 16);
#else
  int opened = archive_read_open_filename(r.a, archivePath.c_str(), 1 << 16);
#endif
  if (opened != ARCHIVE_OK)
    return base::fail(fmt::format("{}: {}", name, archiveError(r.a)));

  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(staging), ec.message()));

  std::string buf(1 << 16, '\0');
  for (;;) {
    archive_entry* e = nullptr;
    int rc = archive_read_next_header(r.a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return base::fail(fmt::format("{}: {}", name, archiveError(r.a)));
    const char* raw = archive_entry_pathname_utf8(e);
    if (!raw) raw = archive_entry_pathname(e);
    std::string entryName = raw ? raw : "";
    auto place = inside(staging, entryName);
    if (!place) return std::unexpected(place.error());

    mode_t type = archive_entry_filetype(e);
    bool hardLink = archive_entry_hardlink(e) != nullptr;
    if (kind == Kind::zip && (type == AE_IFLNK || hardLink))
      return base::fail(fmt::format("archive entry {} is a link", base::quote(entryName)));
    if (type == AE_IFDIR && !hardLink) {
      fs::create_directories(*place, ec);
      if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(*place), ec.message()));
      continue;
    }
    if (kind != Kind::zip && (type != AE_IFREG || hardLink))
      return base::fail(fmt::format("archive entry {} is not a file or folder", base::quote(entryName)));

    auto perms = fs::perms((archive_entry_perm(e) & 0777) | 0600);
    Reader content = [&]() -> base::Result<std::string_view> {
      la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
      if (n < 0) return base::fail(fmt::format("{}: {}: {}", name, entryName, archiveError(r.a)));
      return std::string_view(buf.data(), static_cast<size_t>(n));
    };
    if (auto st = writeFile(*place, content, perms); !st) return st;
  }
  return {};
}

}  // namespace

base::Result<fs::path> inside(const fs::path& folder, std::string_view name) {
  std::string slashed(name);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string host = hostinfo::cleanPath(slashed, hostinfo::hostRules);
  // A colon names a drive (or a stream) on Windows; an archive that would
  // escape there is refused on every host.
  if (!hostinfo::isLocal(host, hostinfo::hostRules) || host.find(':') != std::string::npos)
    return base::fail(fmt::format("archive entry {} leaves the folder", base::quote(name)));
  if (host == ".") return folder;
  return folder / base::pathFrom(host);
}

base::Status writeFile(const fs::path& path, const Reader& content, fs::perms perms) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(path.parent_path()), ec.message()));
  }
  std::ofstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!out) return base::fail(fmt::format("create {}: {}", base::pathText(path), std::strerror(errno)));
  fs::permissions(path, perms, fs::perm_options::replace, ec);
  if (ec) return base::fail(fmt::format("chmod {}: {}", base::pathText(path), ec.message()));
  for (;;) {
    auto chunk = content();
    if (!chunk) return std::unexpected(chunk.error());
    if (chunk->empty()) break;
    out.write(chunk->data(), static_cast<std::streamsize>(chunk->size()));
    if (!out) return base::fail(fmt::format("write {}: {}", base::pathText(path), std::strerror(errno)));
  }
  out.close();
  if (out.fail()) return base::fail(fmt::format("close {}: write error", base::pathText(path)));
  return {};
}

base::Status removeTree(const fs::path& path) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) {
    if (!ec || ec == std::errc::no_such_file_or_directory) return {};
    return base::fail(fmt::format("remove {}: {}", base::pathText(path), ec.message()));
  }
  if (fs::is_directory(st) && !isLink(path, st)) {
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    if (ec) return base::fail(fmt::format("remove {}: {}", base::pathText(path), ec.message()));
    for (const auto& c : children)
      if (auto s = removeTree(c); !s) return s;
  }
  fs::remove(path, ec);
  if (ec) return base::fail(fmt::format("remove {}: {}", base::pathText(path), ec.message()));
  return {};
}

base::Status Unpack(const fs::path& archivePath, const fs::path& target) {
  fs::path staging = target;
  staging += ".partial";
  if (auto st = removeTree(staging); !st) return st;
  std::string baseName = base::pathText(archivePath.filename());
  Kind kind;
  if (baseName.ends_with(".zip")) kind = Kind::zip;
  else if (baseName.ends_with(".tar.gz") || baseName.ends_with(".tgz")) kind = Kind::tarGz;
  else if (baseName.ends_with(".tar")) kind = Kind::tar;
  else return base::fail(fmt::format("{}: not a .zip, .tar.gz or .tar", baseName));

  if (auto st = unpackInto(archivePath, kind, staging); !st) {
    (void)removeTree(staging);
    return st;
  }
  if (auto st = removeTree(target); !st) return st;
  return base::renameOver(staging, target);
}

}  // namespace fetch
