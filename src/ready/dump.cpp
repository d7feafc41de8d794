// The local test of the game path and the Your game page's texts.
#include "ready/dump.h"

#include <array>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"
#include "hostinfo/hostinfo.h"
#include "ready/plans.h"

namespace ready {

namespace {

// Tests a typed game path on this computer and words what the page shows while getting ready runs
// and once a plan has judged the game. checkDump asks in turn for existence, no archive,
// default.xbe in a folder, room on the disks, and no overlap with the output folder. The first
// failure ends it with a sentence for the player; success gives the absolute path. dumpReady later
// compares the typed text with a stored path to decide whether Next is enabled.
bool present(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  return !ec && fs::exists(st);
}

// Judges by the ending alone, ignoring ASCII case: "Game.ZIP" counts, and "game.tar.gz" matches
// through ".gz".
bool archiveName(std::string_view path) {
  static constexpr std::array<std::string_view, 5> ends{".7z", ".zip", ".rar", ".tar", ".gz"};
  const std::string lower = base::toLowerASCII(path);
  for (auto e : ends)
    if (base::endsWith(lower, e)) return true;
  return false;
}

// Free bytes at `p`, or none when the query failed (a failed query refuses nothing).
std::optional<uint64_t> freeAt(const dumpIn& in, const fs::path& p) {
  if (!in.free) return std::nullopt;
  auto r = in.free(p);
  if (!r) return std::nullopt;
  return *r;
}

constexpr double kGB = 1e9;
constexpr double kGiB = double(uint64_t(1) << 30);

}  // namespace

base::Result<std::string> checkDump(const dumpIn& in) {
  const std::string path(base::trim(in.text));
  const fs::path p = base::pathFrom(path);
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) return base::fail(fmt::format("Nothing was found at {}.", path));
  const bool folder = fs::is_directory(st);
  // Only a file is refused by its ending; a folder named "game.zip" goes on to the default.xbe
  // test.
  if (!folder && archiveName(path))
    return base::fail(fmt::format(
        "{} is a compressed archive. Unpack it first, then choose the disc image or the folder inside.",
        base::pathText(p.filename())));

  uint64_t need = uint64_t(kBuildNeed);
  // The larger figure wins: a reported 20 GiB replaces the 15 GiB, a reported 10 GiB does not. The
  // test for > 0 must come before the cast, which would turn a negative figure into a huge need.
  if (in.diskNeed && *in.diskNeed > 0 && uint64_t(*in.diskNeed) > need) need = uint64_t(*in.diskNeed);

  uint64_t size = 0;
  if (folder) {
    if (!present(p / "default.xbe"))
      return base::fail(
          fmt::format("{} has no default.xbe. Pick the game's top folder, or the disc image.", path));
    size = in.treeSize ? in.treeSize(p) : hostinfo::TreeSize(p);
  } else {
    uintmax_t n = fs::file_size(p, ec);
    // A size that cannot be read counts as 0, so the test goes on with a smaller need instead of
    // refusing the image.
    size = ec ? 0 : uint64_t(n);
    // Only a disc image adds its own size here: a 6 GiB image raises 15 GiB to 21 GiB.
    need += size;
  }

  const uint64_t bundle = hostinfo::BundleNeed(size);
  // On one volume both needs draw on the same free space, so the bundle joins `need` and is tested
  // once, below. On separate volumes, or without the hook, the output disk is tested by itself.
  if (in.sameVolume && in.sameVolume(in.root, in.out)) {
    need += bundle;
  } else if (auto f = freeAt(in, in.out); f && *f < bundle) {
    return base::fail(fmt::format(
        "The output folder's disk has {:.1f} GB free and the bundle needs about {:.1f} GB. Free some space, or pick "
        "another output folder on the Welcome page.",
        double(*f) / kGB, double(bundle) / kGB));
  }
  if (auto f = freeAt(in, in.root); f && *f < need)
    return base::fail(fmt::format(
        "The build folder's disk has {:.1f} GB free and this needs about {:.1f} GB. Free some space, or pick "
        "another build folder on the Welcome page.",
        double(*f) / kGiB, double(need) / kGiB));

  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  if (folder && hostinfo::Overlaps(in.out, abs))
    return base::fail(
        "The output folder must not be, hold or sit inside your game's folder. Pick another output folder on the "
        "Welcome page.");
  return base::pathText(abs);
}

std::string dumpKind(const fs::path& p) {
  return hostinfo::IsDir(p) ? "A game folder with default.xbe" : "A disc image";
}

std::string readyWhat(std::string_view line) {
  // A line that starts with a space or has no colon names no step and gives the empty text; "git:
  // done" gives "the build tools".
  if (line.empty() || line.front() == ' ') return {};
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view key = line.substr(0, colon);
  if (key == "uv" || key == "git" || key == "fetch") return "the build tools";
  if (key == "game") return "the game's source code";
  if (key == "doctor") return "checking this computer";
  return {};
}

std::string waitingText(std::string_view what) {
  return fmt::format("Waiting for {} to finish downloading; then the wizard checks the game itself.",
                     what.empty() ? std::string_view("the build tools") : what);
}

verdict verdictLines(const runner::Plan* plan, std::string_view game) {
  if (!plan || !plan->Xbe)
    return {false, {{rowState::fetched, "The game could not be checked here; the build checks it again before it starts."}}};
  // A risk leaves the lines empty, since the page then shows the risk question in their place.
  if (!runner::XbeRisk(plan).empty()) return {true, {}};
  verdict v;
  const std::string& release = plan->Xbe->Release;
  v.lines.push_back({rowState::ready, release.empty() ? fmt::format("This is {}", game) : fmt::format("This is {}, {}", game, release)});
  if (std::string s = xbeSummary(plan); !s.empty()) v.lines.push_back({rowState::fetched, std::move(s)});
  else v.lines.push_back({rowState::ready, "The game's own code, unchanged"});
  return v;
}

bool dumpReady(std::string_view text, std::string_view dumpPath, bool refused, bool checksStopped, bool asked) {
  const std::string_view t = base::trim(text);
  if (t.empty() || refused) return false;
  // Text that differs from the stored path has not been tested yet, so Next stays enabled to start
  // that test.
  if (t != dumpPath) return true;
  if (checksStopped) return true;
  return asked;
}

}  // namespace ready
