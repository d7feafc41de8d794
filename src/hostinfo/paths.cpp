// Lexical path rules of Windows and POSIX.
#include "hostinfo/paths.h"

#include "base/text.h"

namespace hostinfo {
namespace {

// Handles paths purely as text, under whichever rules the caller passes, without touching the file
// system. volumeLen splits off the drive or share, and cleanPath normalises the rest; joinPath,
// dirPath and relPath build on cleanPath, so a change there reaches them all. isLocal judges a raw
// path, staysInside a result of relPath. Links are not resolved, so dropping "x/.." can name
// another folder than the system would reach.
bool isSep(char c, PathRules r) { return c == '/' || (r == PathRules::windows && c == '\\'); }

// Gives the length of the volume prefix, 0 for none: 2 for "C:\x", 12 for "\\host\share\x".
// Callers rely on a length above 2 meaning a share.
size_t volumeLen(std::string_view p, PathRules r) {
  if (r != PathRules::windows || p.size() < 2) return 0;
  char c = p[0];
  if (p[1] == ':' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 2;
  // "\\host\share": two separators, a host name, one separator, a share name.
  size_t l = p.size();
  // The shortest share, "\\a\b", has 5 characters. Refusing a leading dot keeps "\\.\" device
  // paths from counting as shares.
  if (l >= 5 && isSep(p[0], r) && isSep(p[1], r) && !isSep(p[2], r) && p[2] != '.') {
    // Stopping before the last character keeps p[n] in range after the ++n below.
    for (size_t n = 3; n < l - 1; ++n) {
      if (isSep(p[n], r)) {
        ++n;
        if (!isSep(p[n], r)) {
          if (p[n] == '.') break;
          for (; n < l; ++n)
            if (isSep(p[n], r)) break;
          return n;
        }
        break;
      }
    }
  }
  return 0;
}

std::string fromSlash(std::string s, PathRules r) {
  if (r == PathRules::windows)
    for (char& c : s)
      if (c == '/') c = '\\';
  return s;
}

bool reservedName(std::string_view name) {
  // A device name may carry anything after a dot or colon ("NUL.txt").
  std::string_view b = name;
  // The cut comes before the spaces are trimmed, so "nul .txt" becomes "nul " and then "nul".
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == '.' || b[i] == ':') { b = b.substr(0, i); break; }
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  std::string u = base::toLowerASCII(b);
  if (u == "con" || u == "prn" || u == "aux" || u == "nul" || u == "conin$" || u == "conout$")
    return true;
  if (u.size() == 4 && (u.starts_with("com") || u.starts_with("lpt")) && u[3] >= '0' && u[3] <= '9')
    return true;
  // COM¹ COM² COM³ and LPT¹ LPT² LPT³ (superscript digits in UTF-8).
  if (u.size() == 5 && (u.starts_with("com") || u.starts_with("lpt")) && u[3] == '\xC2' &&
      (u[4] == '\xB9' || u[4] == '\xB2' || u[4] == '\xB3'))
    return true;
  return false;
}

bool sameWord(std::string_view a, std::string_view b, PathRules r) {
  return r == PathRules::windows ? base::equalFoldASCII(a, b) : a == b;
}

}  // namespace

PathRules rulesOf(std::string_view system) {
  return system == "windows" ? PathRules::windows : PathRules::posix;
}

char separator(PathRules r) { return r == PathRules::windows ? '\\' : '/'; }

std::string volumeName(std::string_view p, PathRules r) {
  return fromSlash(std::string(p.substr(0, volumeLen(p, r))), r);
}

bool isAbs(std::string_view p, PathRules r) {
  if (r == PathRules::posix) return !p.empty() && p[0] == '/';
  size_t v = volumeLen(p, r);
  if (v == 0) return false;
  if (v > 2) return true;  // a share path is always absolute
  // "C:x" is not absolute, since it depends on the current folder of drive C.
  return p.size() > v && isSep(p[v], r);
}

// out grows into the cleaned path, and dotdot marks the front part that a later ".." must not
// remove: the root or leading ".." elements. For "../a/../../b" out goes "..", "../a", "..",
// "../..", "../../b".
std::string cleanPath(std::string_view original, PathRules r) {
  size_t volLen = volumeLen(original, r);
  std::string_view path = original.substr(volLen);
  std::string vol(original.substr(0, volLen));
  if (path.empty()) {
    // A bare share is complete as it stands, while a bare drive means its current folder and
    // becomes "C:.".
    if (volLen > 1 && isSep(original[0], r) && isSep(original[1], r)) return fromSlash(vol, r);
    return fromSlash(vol + ".", r);
  }
  const char sep = separator(r);
  bool rooted = isSep(path[0], r);
  size_t n = path.size(), i = 0, dotdot = 0;
  std::string out;
  if (rooted) { out += sep; i = 1; dotdot = 1; }
  while (i < n) {
    if (isSep(path[i], r)) {
      ++i;
    } else if (path[i] == '.' && (i + 1 == n || isSep(path[i + 1], r))) {
      // This branch also takes a single dot at the very end, so the next condition can read path[i
      // + 1] without a bounds check.
      ++i;
    } else if (path[i] == '.' && path[i + 1] == '.' && (i + 2 == n || isSep(path[i + 2], r))) {
      i += 2;
      // With nothing left to remove, ".." is dropped at a root ("/../a" gives "/a") and kept in a
      // relative path.
      if (out.size() > dotdot) {
        size_t w = out.size() - 1;
        while (w > dotdot && !isSep(out[w], r)) --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += sep;
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += sep;
      for (; i < n && !isSep(path[i], r); ++i) out += path[i];
    }
  }
  if (out.empty()) out = ".";
  return fromSlash(vol + out, r);
}

bool isLocal(std::string_view p, PathRules r) {
  if (p.empty()) return false;
  if (r == PathRules::windows) {
    if (isSep(p[0], r)) return false;
    if (p.find(':') != std::string_view::npos) return false;
  } else if (p[0] == '/') {
    return false;
  }
  bool hasDots = false;
  for (size_t start = 0; start <= p.size();) {
    size_t end = start;
    while (end < p.size() && !isSep(p[end], r)) ++end;
    std::string_view part = p.substr(start, end - start);
    if (part == "." || part == "..") hasDots = true;
    // Tested on the raw elements, so "nul\..\a" is refused although cleaning would drop the device
    // name.
    if (r == PathRules::windows && reservedName(part)) return false;
    start = end + 1;
  }
  // Only dot elements can change the outcome: "a/../b" cleans to "b" and passes, "a/../../b"
  // cleans to "../b" and fails.
  std::string c = hasDots ? cleanPath(p, r) : std::string(p);
  if (c == "..") return false;
  if (c.size() >= 3 && c[0] == '.' && c[1] == '.' && isSep(c[2], r)) return false;
  return true;
}

std::string joinPath(std::string_view a, std::string_view b, PathRules r) {
  if (a.empty()) return b.empty() ? std::string() : cleanPath(b, r);
  if (b.empty()) return cleanPath(a, r);
  return cleanPath(std::string(a) + separator(r) + std::string(b), r);
}

std::string dirPath(std::string_view p, PathRules r) {
  size_t v = volumeLen(p, r);
  size_t i = p.size();
  while (i > v && !isSep(p[i - 1], r)) --i;
  std::string d = cleanPath(p.substr(v, i - v), r);
  // cleanPath turns an empty rest into ".", which must not be appended to a share name. A drive
  // keeps it: "C:x" gives "C:.".
  if (d == "." && v > 2) return volumeName(p, r);  // "\\host\share"
  return volumeName(p, r) + d;
}

std::string basePath(std::string_view p, PathRules r) {
  if (p.empty()) return ".";
  while (!p.empty() && isSep(p.back(), r)) p.remove_suffix(1);
  // Trailing separators go before the volume: "C:\" shrinks to "C:", then to nothing, and the
  // result is a separator.
  p = p.substr(volumeLen(p, r));
  size_t i = p.size();
  while (i > 0 && !isSep(p[i - 1], r)) --i;
  p = p.substr(i);
  if (p.empty()) return std::string(1, separator(r));
  return std::string(p);
}

std::optional<std::string> relPath(std::string_view basepath, std::string_view targpath, PathRules r) {
  std::string baseVol = volumeName(basepath, r), targVol = volumeName(targpath, r);
  std::string b = cleanPath(basepath, r), t = cleanPath(targpath, r);
  if (sameWord(t, b, r)) return std::string(".");
  b = b.substr(baseVol.size());
  t = t.substr(targVol.size());
  const char sep = separator(r);
  // "." has no element to climb out of, so it must not count as one below.
  if (b == ".") b.clear();
  else if (b.empty() && baseVol.size() > 2) b = std::string(1, sep);
  bool baseSlashed = !b.empty() && b[0] == sep;
  bool targSlashed = !t.empty() && t[0] == sep;
  if (baseSlashed != targSlashed || !sameWord(baseVol, targVol, r)) return std::nullopt;
  size_t bl = b.size(), tl = t.size(), b0 = 0, bi = 0, t0 = 0, ti = 0;
  // Walks both paths element by element; b0 and t0 start the first unmatched elements, bi and ti
  // end them. For "/a/b" and "/a/c" the loop stops with b0 and t0 at 3.
  for (;;) {
    while (bi < bl && b[bi] != sep) ++bi;
    while (ti < tl && t[ti] != sep) ++ti;
    if (!sameWord(std::string_view(t).substr(t0, ti - t0), std::string_view(b).substr(b0, bi - b0), r))
      break;
    if (bi < bl) ++bi;
    if (ti < tl) ++ti;
    b0 = bi;
    t0 = ti;
    if (b0 >= bl && t0 >= tl) break;
  }
  // The folder name that an unmatched ".." left behind is unknown, so no path back down can be
  // written, as from "../a" to "b".
  if (b.substr(b0, bi - b0) == "..") return std::nullopt;
  if (b0 != bl) {
    // One ".." is needed per base element left, one more than the separators: from "/a/x/y" to
    // "/a/c", "x/y" is left and the result is "../../c".
    size_t seps = 0;
    for (size_t k = b0; k < bl; ++k)
      if (b[k] == sep) ++seps;
    std::string out = "..";
    for (size_t k = 0; k < seps; ++k) { out += sep; out += ".."; }
    if (t0 != tl) { out += sep; out += t.substr(t0); }
    return out;
  }
  return t.substr(t0);
}

bool staysInside(std::string_view rel, PathRules r) {
  if (rel == ".") return true;
  if (rel.empty() || rel == "..") return false;
  // Looking at the front is enough, as relPath leaves ".." nowhere else. A name such as "..data"
  // passes.
  if (rel.size() >= 3 && rel[0] == '.' && rel[1] == '.' && isSep(rel[2], r)) return false;
  return !isAbs(rel, r);
}

// The result is text to read, not a path to open: the part in angle brackets stays literal.
// Separators follow the target, not the host, and dataDir is used only for "steamos".
std::string manifestPlace(std::string_view target, std::string_view dataDir, std::string_view app) {
  while (!dataDir.empty() && (dataDir.back() == '/' || dataDir.back() == '\\')) dataDir.remove_suffix(1);
  std::string out;
  if (target == "windows") {
    out = "%LOCALAPPDATA%\\Programs\\";
    out += app;
    out += "\\versions\\<the version in current.txt>\\manifest.json";
  } else if (target == "macos") {
    out = std::string(app) + ".app/Contents/Resources/manifest.json";
  } else if (target == "steamos") {
    out = std::string(dataDir) + "/current/manifest.json";
  }
  return out;
}

}  // namespace hostinfo
