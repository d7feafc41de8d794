/*
 * Checks how the wizard deals with the machine it runs on: its settings file, the folders it picks
 * by default, the clashes between them and the space on disk. Most tests walk a table of cases.
 * Functions that take the system, environment or path rules as arguments are tried for Windows and
 * macOS on the same machine as for Linux. Those that read the real environment need variables
 * changed and put back, as these belong to the whole process. Tests that touch the disk work in a
 * TempDir of their own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "../fixtures/tempdir.h"
#include "base/files.h"
#include "hostinfo/hostinfo.h"

namespace {

namespace fs = std::filesystem;
using hostinfo::PathRules;

// Gives the shared fixture its name once, so that a test only writes "TempDir t;" and builds
// everything below t.dir.
struct TempDir : testfs::TempDir {
  TempDir() : testfs::TempDir("hostinfo-test") {}
};

// Makes the parent folders first, since an ofstream does not create them. Binary mode keeps the
// byte count exact, which the size tests rely on, and the temporary stream is closed at the end of
// the statement, so the data can be read right after the call.
void put(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Stands in for the process environment. The lambda holds its own copy of the map and so may
// outlive the argument. A name that is not in the map gives "", so unset and empty look alike to
// the code under test. The key is copied into a string because this map cannot be searched by
// string_view.
hostinfo::Getenv envOf(std::map<std::string, std::string> m) {
  return [m](std::string_view k) {
    auto it = m.find(std::string(k));
    return it == m.end() ? std::string() : it->second;
  };
}

// A field that cannot be read is dropped while the others are kept: "jobs": "many" is lost, root
// and path stay. One wrong element drops the whole target list. Text that is not valid JSON gives
// empty settings, even when a good root stands before the break.
TEST(Settings, ReadLenientlyFromWhateverIsOnDisk) {
  struct Case { const char* name; const char* text; hostinfo::Settings want; };
  // Fields not named in want keep their defaults, and the whole struct is compared, so each case
  // also shows that nothing else was set.
  const Case cases[] = {
      {"targets as one string", R"({"targets": "macos"})", {.targets = {"macos"}}},
      {"targets as a list", R"({"targets": ["windows", "steamos"]})", {.targets = {"windows", "steamos"}}},
      {"empty string target", R"({"targets": ""})", {}},
      {"list with a number", R"({"targets": ["a", 1], "jobs": 4})", {.jobs = 4}},
      {"keys in other case", R"({"ROOT": "/r", "Out": "/o", "No_Update_Check": true, "path": "fresh"})",
       {.root = "/r", .out = "/o", .no_update_check = true, .path = "fresh"}},
      {"a field of the wrong type is skipped", R"({"root": "/r", "jobs": "many", "path": "update"})",
       {.root = "/r", .path = "update"}},
      {"corrupt", R"({"root": "/r", "out)", {}},
      {"not an object", R"(["root"])", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    TempDir t;
    put(t.dir / "settings.json", c.text);
    EXPECT_EQ(hostinfo::LoadSettings(t.dir), c.want) << c.name;
  }
  TempDir t;
  EXPECT_EQ(hostinfo::LoadSettings(t.dir / "missing"), hostinfo::Settings{});
}

TEST(Settings, AFileTooBigOrUnreadableReadsAsEmptyWithALogLine) {
  // Good settings made as long as asked with blanks before the closing brace.
  auto ofSize = [](std::size_t n) {
    // The text so far has 13 bytes and the closing brace is one more, so for n = 1048576 there are
    // 1048562 blanks between them. JSON allows blanks there, which leaves the length as the only
    // difference between the two size cases. n must be at least 14, or the unsigned subtraction
    // wraps round.
    std::string text = R"({"root": "/r")";
    return text + std::string(n - text.size() - 1, ' ') + "}";
  };
  struct Case {
    const char* name;
    // A std::function and not a plain function pointer, because the two size cases capture ofSize.
    std::function<void(const fs::path&)> make;
    hostinfo::Settings want;
    const char* noted;  // in the log line, or nullptr for none
  };
  const Case cases[] = {
      {"as big as settings may be", [&](const fs::path& f) { put(f, ofSize(hostinfo::settingsLimit)); },
       {.root = "/r"}, nullptr},
      {"a byte bigger", [&](const fs::path& f) { put(f, ofSize(hostinfo::settingsLimit + 1)); }, {},
       ": more than 1048576 bytes; starting with empty settings"},
      {"a folder in its place", [](const fs::path& f) { fs::create_directories(f); }, {},
       ": not a regular file; starting with empty settings"},
      {"a FIFO in its place", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, {},
       ": not a regular file; starting with empty settings"},
      {"none yet", [](const fs::path&) {}, {}, nullptr},
  };
  for (const auto& c : cases) {
    TempDir t;
    const fs::path file = t.dir / "settings.json";
    // Puts the case's file, folder or FIFO where the settings are looked for; "none yet" leaves
    // the place empty, which must not be logged.
    c.make(file);
    // Filled on the loading thread and read here only after load.get() has returned, so it needs
    // no lock.
    std::vector<std::string> log;
    // On its own thread: a load that waits on what is there fails here
    // instead of holding the test.
    auto load = std::async(std::launch::async, [&] {
      return hostinfo::LoadSettings(t.dir, [&](const std::string& l) { log.push_back(l); });
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Opening the FIFO for writing lets a reader blocked in open go on, and closing it ends the
      // reader's input, so load.get() below can return. With O_NONBLOCK this open fails at once if
      // there is no reader, where it would otherwise block the test itself.
      ADD_FAILURE() << c.name << ": the load waits";
      ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));  // a FIFO's writer lets it go
    }
    EXPECT_EQ(load.get(), c.want) << c.name;
    if (!c.noted) {
      // The streamed text is only evaluated when the check fails, that is when the log has a line,
      // so front() is not called on an empty vector.
      EXPECT_TRUE(log.empty()) << c.name << ": " << log.front();
      continue;
    }
    // Exactly one line is wanted, and the check must stop the test, since log[0] is read next.
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_TRUE(log[0].starts_with("settings: ")) << log[0];
    EXPECT_NE(log[0].find(file.string()), std::string::npos) << log[0];
    EXPECT_TRUE(log[0].ends_with(c.noted)) << log[0];
  }
}

// Fields at their defaults are left out of the text, so empty settings are just "{}". The rest
// come in a fixed order with two blanks of indent, and the file ends with a line break.
TEST(Settings, WrittenWholeInFieldOrderAndReadBack) {
  EXPECT_EQ(hostinfo::settingsText({}), "{}\n");
  hostinfo::Settings s{.root = "/b", .out = "/o", .no_update_check = true, .path = "fresh", .jobs = 6,
                       .targets = {"macos"}};
  EXPECT_EQ(hostinfo::settingsText(s),
            "{\n  \"root\": \"/b\",\n  \"out\": \"/o\",\n  \"no_update_check\": true,\n  \"path\": \"fresh\",\n"
            "  \"jobs\": 6,\n  \"targets\": [\n    \"macos\"\n  ]\n}\n");

  TempDir t;
  // Neither of the two levels exists yet, so saving has to make the whole path.
  fs::path folder = t.dir / "a" / "b-wizard";
  ASSERT_TRUE(hostinfo::SaveSettings(folder, s));
  hostinfo::Settings second = s;
  second.targets = {"windows", "steamos"};
  // Clearing jobs makes the second save differ by a missing value too: anything left over from the
  // first file would read back as 6.
  second.jobs = 0;
  ASSERT_TRUE(hostinfo::SaveSettings(folder, second));  // written twice: the second replaces the first
  EXPECT_EQ(hostinfo::LoadSettings(folder), second);
  EXPECT_FALSE(fs::exists(folder / "settings.json.tmp"));
  // The mask drops the set-id and sticky bits, so only the read, write and execute bits are
  // compared, and these must be exactly 0644.
  EXPECT_EQ(fs::status(folder / "settings.json").permissions() & fs::perms::all, fs::perms(0644));
}

// A plain file stands where a parent folder is needed. That fails for the root user as well, which
// a folder without write permission would not.
TEST(Settings, SaveReportsAFolderThatCannotBeMade) {
  TempDir t;
  put(t.dir / "file", "x");
  auto r = hostinfo::SaveSettings(t.dir / "file" / "sub", {});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("file"), std::string::npos);
}

TEST(Settings, FolderUnderTheConfigurationFolderElseTemporary) {
  // Kept so that they can be put back at the end. The checks in between are EXPECT, so a failure
  // still reaches the lines that restore them.
  std::string oldXdg = hostinfo::envValue("XDG_CONFIG_HOME"), oldHome = hostinfo::envValue("HOME");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(hostinfo::SettingsDir("velo"), fs::path("/cfg/velo-wizard"));
  // Both variables have to go: with HOME still set there would be a configuration folder to use
  // and the fallback to the temporary folder would not show.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(hostinfo::SettingsDir("velo"), fs::temp_directory_path() / "velo-wizard");
  setenv("HOME", oldHome.c_str(), 1);
  if (!oldXdg.empty()) setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
}

// The system's own variable comes first, then the usual place below the home folder, then the
// temporary folder. A relative value does not count: XDG_DATA_HOME "data" without a home gives
// /tmp/velo-ferrin, as does the home "home/p".
TEST(DefaultFolders, BuildFolderPerSystem) {
  struct Case { const char* system; std::map<std::string, std::string> env; const char* home; const char* want; };
  const Case cases[] = {
      {"windows", {{"LOCALAPPDATA", "C:\\Users\\p\\AppData\\Local"}}, "C:\\Users\\p",
       "C:\\Users\\p\\AppData\\Local\\velo-ferrin"},
      {"windows", {}, "C:\\Users\\p", "C:\\Users\\p\\AppData\\Local\\velo-ferrin"},
      {"linux", {{"XDG_DATA_HOME", "/data"}}, "/home/p", "/data/velo-ferrin"},
      {"linux", {}, "/home/p", "/home/p/.local/share/velo-ferrin"},
      {"darwin", {}, "/Users/p", "/Users/p/Library/Application Support/velo-ferrin"},
      // No home folder to stand on: the temporary folder, never a relative path.
      {"windows", {}, "", "C:\\Temp\\velo-ferrin"},
      {"windows", {{"LOCALAPPDATA", "D:\\Local"}}, "", "D:\\Local\\velo-ferrin"},
      {"linux", {}, "", "/tmp/velo-ferrin"},
      {"linux", {{"XDG_DATA_HOME", "data"}}, "", "/tmp/velo-ferrin"},
      {"linux", {}, "home/p", "/tmp/velo-ferrin"},
      {"darwin", {}, "", "/tmp/velo-ferrin"},
  };
  for (const auto& c : cases) {
    // Compared as a string_view, because == on two char pointers would compare addresses and not
    // the text.
    const char* temp = std::string_view(c.system) == "windows" ? "C:\\Temp" : "/tmp";
    EXPECT_EQ(hostinfo::defaultRoot("velo", c.system, envOf(c.env), c.home, temp), c.want)
        << c.system << " home " << c.home;
  }

  // The same fallback through the public function, which reads the real environment; hence the
  // saving and restoring around it.
  std::string oldData = hostinfo::envValue("XDG_DATA_HOME"), oldHome = hostinfo::envValue("HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(hostinfo::DefaultRoot("velo"), fs::temp_directory_path() / "velo-ferrin");
  setenv("HOME", oldHome.c_str(), 1);
  if (!oldData.empty()) setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

// The folder is returned even when there is a reason against it, so both are checked. For a macOS
// bundle the candidate is the folder that holds the .app, not the one with the program inside it,
// and the ending may be in any case.
TEST(DefaultFolders, CandidateBesideTheProgramAndTheReasonAgainstIt) {
  // The Windows system folders come from these variables. They are matched without regard to case
  // and by whole folder names, so "C:\PROGRAM FILES\Wiz" is refused while "C:\Program Files2" is
  // not.
  hostinfo::SystemVars win{{"ProgramFiles", "C:\\Program Files"}, {"SystemRoot", "C:\\Windows"}};
  struct Case { const char* system; const char* program; const char* temp; std::string dir, reason; };
  const Case cases[] = {
      {"windows", "D:\\Tools\\wizard.exe", "C:\\Users\\p\\AppData\\Local\\Temp", "D:\\Tools", ""},
      {"windows", "c:\\users\\p\\appdata\\local\\temp\\x\\wizard.exe", "C:\\Users\\p\\AppData\\Local\\Temp",
       "c:\\users\\p\\appdata\\local\\temp\\x", "c:\\users\\p\\appdata\\local\\temp\\x is a temporary folder"},
      {"windows", "C:\\PROGRAM FILES\\Wiz\\wizard.exe", "", "C:\\PROGRAM FILES\\Wiz",
       "C:\\PROGRAM FILES\\Wiz is a system folder"},
      {"windows", "C:\\Program Files2\\wizard.exe", "", "C:\\Program Files2", ""},
      {"darwin", "/Users/p/Downloads/Wiz.APP/Contents/MacOS/wizard", "/private/tmp", "/Users/p/Downloads", ""},
      {"darwin", "/private/var/folders/x/AppTranslocation/1/d/Wiz.app/Contents/MacOS/wizard", "",
       "/private/var/folders/x/AppTranslocation/1/d",
       "/private/var/folders/x/AppTranslocation/1/d is a temporary folder"},
      {"darwin", "/Applications/Wiz.app/Contents/MacOS/wizard", "", "/Applications",
       "/Applications is a system folder"},
      {"darwin", "/Applications/Tools/Wiz.app/Contents/MacOS/wizard", "", "/Applications/Tools",
       "/Applications/Tools is a system folder"},
      {"linux", "/usr/local/bin/wizard", "/tmp", "/usr/local/bin", "/usr/local/bin is a system folder"},
      {"linux", "/TMP/wizard", "/tmp", "/TMP", ""},  // case counts on Linux
      {"linux", "/tmp/x/wizard", "/tmp", "/tmp/x", "/tmp/x is a temporary folder"},
  };
  for (const auto& c : cases) {
    // Many cases pass "" as the temporary folder; it must match nothing, or every program would
    // seem to lie inside it.
    auto got = hostinfo::outCandidate(c.system, c.program, c.temp, win);
    EXPECT_EQ(got.dir, c.dir) << c.program;
    EXPECT_EQ(got.reason, c.reason) << c.program;
  }
}

TEST(DefaultFolders, OutputFolderBesideTheProgramOnlyWhenWritable) {
  TempDir t;
  fs::path prog = t.dir / "app" / "wizard";
  // An empty file will do, since only the place of the program counts.
  put(prog, "");
  fs::path root = t.dir / "root";
  // The temporary folder is given as a path that does not hold t.dir, so only the write check
  // decides here. The call further down names t.dir itself and gets the other answer for the same
  // program.
  auto ok = hostinfo::defaultOut(root, "linux", prog.string(), "/nonexistent-temp", {});
  EXPECT_EQ(ok.dir, t.dir / "app" / "dist");
  EXPECT_EQ(ok.reason, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.dir / "app"), fs::directory_iterator()), 1)
      << "the probe file is removed and dist is not made";

  auto temp = hostinfo::defaultOut(root, "linux", prog.string(), t.dir.string(), {});
  EXPECT_EQ(temp.dir, root / "dist");
  EXPECT_EQ(temp.reason, (t.dir / "app").string() + " is a temporary folder");

  // The root user may write whatever the permission bits say, so the refusal can only be tested
  // from another account.
  if (geteuid() != 0) {
    fs::permissions(t.dir / "app", fs::perms(0555));
    auto ro = hostinfo::defaultOut(root, "linux", prog.string(), "/nonexistent-temp", {});
    EXPECT_EQ(ro.dir, root / "dist");
    EXPECT_EQ(ro.reason, "cannot write in " + (t.dir / "app").string());
  }
}

TEST(DefaultFolders, SavedOutputFolderUsedWhenThere) {
  TempDir t;
  auto here = hostinfo::ResolveOut(t.dir.string(), t.dir / "root");
  EXPECT_EQ(here.dir, t.dir);
  EXPECT_EQ(here.reason, "");
  std::string gone = (t.dir / "unplugged").string();
  auto r = hostinfo::ResolveOut(gone, t.dir / "root");
  // Compared with what DefaultOut gives, not with a fixed path, because that depends on where the
  // test program lies.
  EXPECT_EQ(r.dir, hostinfo::DefaultOut(t.dir / "root").dir);
  EXPECT_TRUE(r.reason.starts_with("the saved output folder " + gone +
                                   " is not there (its drive may be unplugged)"))
      << r.reason;
}

// A form that cannot be expanded gives "" and not a half-made path: an unclosed %, a variable that
// is not set, or ~ without a home folder. The rules choose the separator only, so %NAME% works
// under posix and ~ under windows. The last case shows slashes turned round, with the doubled and
// the trailing one dropped.
TEST(DataFolders, ExpandedFromTheirForms) {
  auto env = envOf({{"LOCALAPPDATA", "C:\\Users\\p\\AppData\\Local"}, {"HOMEVAR", "/home/x"}});
  struct Case { const char* form; PathRules r; const char* home; const char* want; };
  const Case cases[] = {
      {"%LOCALAPPDATA%\\Velocitune", PathRules::windows, "C:\\Users\\p", "C:\\Users\\p\\AppData\\Local\\Velocitune"},
      {"%LOCALAPPDATA%/Velocitune/save", PathRules::windows, "", "C:\\Users\\p\\AppData\\Local\\Velocitune\\save"},
      {"%LOCALAPPDATA\\Velocitune", PathRules::windows, "", ""},
      {"%UNSET%\\Velocitune", PathRules::windows, "", ""},
      {"~/Games/Velocitune", PathRules::windows, "C:\\Users\\p", "C:\\Users\\p\\Games\\Velocitune"},
      {"~/Games/Velocitune", PathRules::windows, "", ""},
      {"~/.local/share/velo", PathRules::posix, "/home/p", "/home/p/.local/share/velo"},
      {"%HOMEVAR%/saves", PathRules::posix, "", "/home/x/saves"},
      {"D:/Saves//Velo/", PathRules::windows, "", "D:\\Saves\\Velo"},
  };
  for (const auto& c : cases) EXPECT_EQ(hostinfo::expandData(c.form, c.r, env, c.home), c.want) << c.form;
}

// The order of the two folders does not matter, and whole names are compared, so Velo does not
// overlap Velo2. ".." is resolved first: /home/p/out/.. is /home/p, which holds /home/p/out. Case
// is ignored under the posix rules too, so Out and out/x count as overlapping.
TEST(Overlaps, FoldersThatAreHoldOrLieInsideEachOther) {
  struct Case { const char* a; const char* b; PathRules r; bool want; };
  const Case cases[] = {
      {"C:\\Games\\Velo", "c:\\games\\velo\\OUT", PathRules::windows, true},
      {"c:\\games\\velo\\OUT", "C:\\Games\\Velo", PathRules::windows, true},
      {"C:\\Games\\Velo", "C:\\Games\\Velo2", PathRules::windows, false},
      {"C:\\Games\\Velo", "C:/Games/Velo/", PathRules::windows, true},
      {"C:\\Games", "D:\\Games", PathRules::windows, false},
      {"/home/p/out", "/home/p/out/..", PathRules::posix, true},
      {"/home/p/Out", "/home/p/out/x", PathRules::posix, true},
      {"/home/p/out", "/home/p/outer", PathRules::posix, false},
  };
  for (const auto& c : cases) EXPECT_EQ(hostinfo::Overlaps(c.a, c.b, c.r), c.want) << c.a << " " << c.b;
}

// The answer names the first folder that clashes, in the order data, src, dump. Only the src
// folder below root is protected, not root itself, so root/dist is free to use. An empty data or
// game path is passed over.
TEST(Overlaps, OutputFolderClashesInOrder) {
  TempDir t;
  fs::path root = t.dir / "root", game = t.dir / "game", data = t.dir / "data";
  // The game path counts only when it is a folder on disk, so it is made here, while data and root
  // need not exist for the check to work.
  fs::create_directories(game);
  put(t.dir / "game.iso", "x");
  struct Case { fs::path out, data, game; const char* want; };
  const Case cases[] = {
      {t.dir / "elsewhere", data, game, ""},
      {data / "sub", data, game, "data"},
      {t.dir, data, game, "data"},  // holds every protected folder: data is named first
      {t.dir, "", game, "src"},
      {root / "src" / "dist", "", game, "src"},
      {root / "dist", data, game, ""},
      {game / "out", data, game, "dump"},
      {t.dir / "game.iso" / "x", "", t.dir / "game.iso", ""},  // a disc image is no folder
      {t.dir / "nothing", "", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostinfo::OutClash(c.out, root, c.data, c.game), c.want) << c.out;
}

TEST(Space, NearestExistingAncestorFreeSpaceVolumesAndSizes) {
  TempDir t;
  // Climbs from a path that is not there to the nearest folder that is. Free space can then be
  // asked for a build folder before it has been made.
  auto anc = hostinfo::existing(t.dir / "not" / "yet");
  ASSERT_TRUE(anc);
  EXPECT_EQ(*anc, t.dir);
  auto free = hostinfo::Free(t.dir / "not" / "yet");
  ASSERT_TRUE(free) << free.error().message();
  EXPECT_GT(*free, 0u);
  EXPECT_TRUE(hostinfo::SameVolume(t.dir / "a", t.dir / "b" / "c"));
  // On Linux /proc is a file system of its own, so it differs from the volume of t.dir wherever
  // that lies.
  EXPECT_FALSE(hostinfo::SameVolume(t.dir, "/proc"));
  EXPECT_TRUE(hostinfo::IsDir(t.dir));
  EXPECT_FALSE(hostinfo::IsDir(t.dir / "a"));

  EXPECT_TRUE(hostinfo::sameVolumeName("C:", "c:"));
  EXPECT_FALSE(hostinfo::sameVolumeName("C:", "D:"));
  // Two empty names do not count as the same volume, so two unknown volumes are not taken for one.
  EXPECT_FALSE(hostinfo::sameVolumeName("", ""));

  put(t.dir / "tree" / "a", std::string(100, 'x'));
  put(t.dir / "tree" / "sub" / "b", std::string(23, 'x'));
  // Lies outside the measured tree and is reached only through the two links. The right sum is 100
  // + 23 = 123; following either link would add at least 5000.
  put(t.dir / "outside" / "big", std::string(5000, 'x'));
  fs::create_symlink(t.dir / "outside", t.dir / "tree" / "linkdir");
  fs::create_symlink(t.dir / "outside" / "big", t.dir / "tree" / "linkfile");
  // A FIFO has no size to add, and opening it for reading would block, so the walk has to pass it
  // by.
  mkfifo((t.dir / "tree" / "pipe").c_str(), 0644);
  EXPECT_EQ(hostinfo::TreeSize(t.dir / "tree"), 123u);
  EXPECT_EQ(hostinfo::TreeSize(t.dir / "missing"), 0u);
  // The space asked for is the given size plus 1073741824 bytes, which is 1 GiB.
  EXPECT_EQ(hostinfo::BundleNeed(5), 5u + 1073741824u);
}

}  // namespace
