// Archive unpacking with libarchive: zip, tar and gzip-compressed tar, each
// entry checked before anything is written, into a ".partial" staging folder
// that replaces the target only when every entry went well.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "base/dynlib.h"
#include "base/files.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "hostinfo/paths.h"

namespace fetch {
namespace {

enum class Kind { zip, tar, tarGz };

// libarchive's functions, from the library opened by the first unpack.
struct archiveFns {
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_read_support_format_zip) read_support_format_zip = nullptr;
  decltype(&archive_read_support_filter_gzip) read_support_filter_gzip = nullptr;
  decltype(&archive_read_support_format_tar) read_support_format_tar = nullptr;
#ifdef _WIN32
  decltype(&archive_read_open_filename_w) read_open_filename_w = nullptr;
#else
  decltype(&archive_read_open_filename) read_open_filename = nullptr;
#endif
  decltype(&archive_read_next_header) read_next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_entry_pathname_utf8) entry_pathname_utf8 = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_hardlink) entry_hardlink = nullptr;
  decltype(&archive_entry_perm) entry_perm = nullptr;
  std::string why;  // empty once every function was found
};

const archiveFns& archiveLoad() {
  static const archiveFns f = [] {
    static base::dynLib lib{WIZARD_ARCHIVE_LIB};
    archiveFns a;
    const bool all =
        lib.get(a.read_new, "archive_read_new") && lib.get(a.read_free, "archive_read_free") &&
        lib.get(a.error_string, "archive_error_string") &&
        lib.get(a.read_support_format_zip, "archive_read_support_format_zip") &&
        lib.get(a.read_support_filter_gzip, "archive_read_support_filter_gzip") &&
        lib.get(a.read_support_format_tar, "archive_read_support_format_tar") &&
#ifdef _WIN32
        lib.get(a.read_open_filename_w, "archive_read_open_filename_w") &&
#else
        lib.get(a.read_open_filename, "archive_read_open_filename") &&
#endif
        lib.get(a.read_next_header, "archive_read_next_header") && lib.get(a.read_data, "archive_read_data") &&
        lib.get(a.entry_pathname_utf8, "archive_entry_pathname_utf8") &&
        lib.get(a.entry_pathname, "archive_entry_pathname") && lib.get(a.entry_filetype, "archive_entry_filetype") &&
        lib.get(a.entry_hardlink, "archive_entry_hardlink") && lib.get(a.entry_perm, "archive_entry_perm");
    if (!all) a.why = lib.why();
    return a;
  }();
  return f;
}

// The functions once loaded: only used after `unpackInto` found them all.
const archiveFns& arc() { return archiveLoad(); }

struct ArchiveReader {
  archive* a = arc().read_new();
  ~ArchiveReader() { arc().read_free(a); }
};

std::string archiveError(archive* a) {
  const char* s = arc().error_string(a);
  return s ? s : "unknown archive error";
}

// Little-endian fields of a zip's records.
std::uint64_t le(std::string_view b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
  return v;
}

// The names of the zip's entries that a Unix archiver marked as pipes,
// devices or sockets, from its central directory. The zip reader hands a
// pipe on as a regular file (one archiver stores the bytes that came
// through a pipe that way), so the type is read here as well. Best effort:
// what cannot be read here yields no names, and the reader's own checks
// still apply to every entry.
std::set<std::string, std::less<>> zipSpecialEntries(const fs::path& archivePath) {
  std::set<std::string, std::less<>> names;
  std::ifstream in(archivePath, std::ios::binary);
  auto readAt = [&](std::uint64_t at, std::uint64_t n) -> std::string {
    std::string b(n, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(b.data(), static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n) ? b : std::string();
  };
  in.seekg(0, std::ios::end);
  const std::uint64_t size = in ? static_cast<std::uint64_t>(in.tellg()) : 0;
  // The end record (22 bytes) is followed by a comment of at most 64 KiB.
  const std::uint64_t tailSize = std::min<std::uint64_t>(size, 22 + 65535);
  std::string tail = readAt(size - tailSize, tailSize);
  if (tail.size() < 22) return names;
  std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > tail.size()) return names;
  std::uint64_t count = le(tail, end + 10, 2), cdSize = le(tail, end + 12, 4), cdAt = le(tail, end + 16, 4);
  if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdAt == 0xFFFFFFFF) {
    // Zip64: the locator just before the end record names the larger record.
    std::uint64_t endAt = size - tailSize + end;
    if (endAt < 20) return names;
    std::string loc = readAt(endAt - 20, 20);
    if (loc.size() != 20 || loc.compare(0, 4, "PK\x06\x07") != 0) return names;
    std::string rec = readAt(le(loc, 8, 8), 56);
    if (rec.size() != 56 || rec.compare(0, 4, "PK\x06\x06") != 0) return names;
    cdSize = le(rec, 40, 8);
    cdAt = le(rec, 48, 8);
  }
  if (cdSize > size || cdAt > size - cdSize) return names;
  std::string cd = readAt(cdAt, cdSize);
  for (std::size_t at = 0; at + 46 <= cd.size() && cd.compare(at, 4, "PK\x01\x02") == 0;) {
    unsigned system = unsigned(le(cd, at + 5, 1));
    std::size_t nameLen = le(cd, at + 28, 2), extraLen = le(cd, at + 30, 2), commentLen = le(cd, at + 32, 2);
    std::uint64_t mode = le(cd, at + 38, 4) >> 16;
    if (at + 46 + nameLen > cd.size()) break;
    std::uint64_t type = mode & 0170000;
    if (system == 3 && (type == 0010000 || type == 0020000 || type == 0060000 || type == 0140000))
      names.insert(cd.substr(at + 46, nameLen));
    at += 46 + nameLen + extraLen + commentLen;
  }
  return names;
}

base::Status unpackInto(const fs::path& archivePath, Kind kind, const fs::path& staging) {
  if (const archiveFns& a = archiveLoad(); !a.why.empty()) return base::fail("cannot unpack archives: " + a.why);
  ArchiveReader r;
  if (kind == Kind::zip) {
    arc().read_support_format_zip(r.a);
  } else {
    if (kind == Kind::tarGz) arc().read_support_filter_gzip(r.a);
    arc().read_support_format_tar(r.a);
  }
  const std::string name = base::pathText(archivePath);
#ifdef _WIN32
  int opened = arc().read_open_filename_w(r.a, archivePath.c_str(), 1 << 16);
#else
  int opened = arc().read_open_filename(r.a, archivePath.c_str(), 1 << 16);
#endif
  if (opened != ARCHIVE_OK)
    return base::fail(fmt::format("{}: {}", name, archiveError(r.a)));

  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(staging), ec.message()));

  std::set<std::string, std::less<>> specials;
  if (kind == Kind::zip) specials = zipSpecialEntries(archivePath);

  std::string buf(1 << 16, '\0');
  for (;;) {
    archive_entry* e = nullptr;
    int rc = arc().read_next_header(r.a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return base::fail(fmt::format("{}: {}", name, archiveError(r.a)));
    const char* raw = arc().entry_pathname_utf8(e);
    if (!raw) raw = arc().entry_pathname(e);
    std::string entryName = raw ? raw : "";
    auto place = inside(staging, entryName);
    if (!place) return std::unexpected(place.error());

    mode_t type = arc().entry_filetype(e);
    bool hardLink = arc().entry_hardlink(e) != nullptr;
    if (kind == Kind::zip && (type == AE_IFLNK || hardLink))
      return base::fail(fmt::format("archive entry {} is a link", base::quote(entryName)));
    if (type == AE_IFDIR && !hardLink) {
      fs::create_directories(*place, ec);
      if (ec) return base::fail(fmt::format("mkdir {}: {}", base::pathText(*place), ec.message()));
      continue;
    }
    // Devices, pipes and sockets are refused from either kind of archive.
    // The central directory holds the name as written, in whichever form.
    const char* plain = arc().entry_pathname(e);
    bool special = specials.contains(entryName) || (plain && specials.contains(std::string_view(plain)));
    if (type != AE_IFREG || hardLink || special)
      return base::fail(fmt::format("archive entry {} is not a file or folder", base::quote(entryName)));

    auto perms = fs::perms((arc().entry_perm(e) & 0777) | 0600);
    base::Reader content = [&]() -> base::Result<std::string_view> {
      la_ssize_t n = arc().read_data(r.a, buf.data(), buf.size());
      if (n < 0) return base::fail(fmt::format("{}: {}: {}", name, entryName, archiveError(r.a)));
      return std::string_view(buf.data(), static_cast<size_t>(n));
    };
    if (auto st = base::writeFile(*place, content, perms); !st) return st;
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

base::Status Unpack(const fs::path& archivePath, const fs::path& target) {
  fs::path staging = target;
  staging += ".partial";
  if (auto st = base::removeTree(staging); !st) return st;
  std::string baseName = base::pathText(archivePath.filename());
  Kind kind;
  if (baseName.ends_with(".zip")) kind = Kind::zip;
  else if (baseName.ends_with(".tar.gz") || baseName.ends_with(".tgz")) kind = Kind::tarGz;
  else if (baseName.ends_with(".tar")) kind = Kind::tar;
  else return base::fail(fmt::format("{}: not a .zip, .tar.gz or .tar", baseName));

  if (auto st = unpackInto(archivePath, kind, staging); !st) {
    (void)base::removeTree(staging);
    return st;
  }
  if (auto st = base::removeTree(target); !st) return st;
  return base::renameOver(staging, target);
}

}  // namespace fetch
