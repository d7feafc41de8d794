/*
 * Unpacks real archives with fetch::Unpack and checks that the target folder is either replaced
 * whole or left as it was. The fixture holds a source tree, from which tar, zip or a Python
 * one-liner builds the archives, and a target that already contains an old file. Two helpers state
 * the possible outcomes: expectTree for a full replacement and expectUntouched for a refusal, both
 * also requiring that the staging folder uv.partial is gone. The final test checks fetch::inside,
 * the path rule for entry names, without an archive.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using fetchtest::names;
using fetchtest::put;
using fetchtest::sh;
using fetchtest::slurp;

// Writes a zip whose entries carry exactly the given names (one line each:
// name, then the content after a tab), as a hostile archive would.
const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
// chr(9) is the tab, written so that it needs no quoting inside the shell command. An argument
// without a tab would serve as both name and content.
const std::string pyZip =
    python + " -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'w'); "
    "[z.writestr(n.split(chr(9))[0], n.split(chr(9))[-1]) for n in sys.argv[2:]]; z.close()\"";

// Writes a zip holding "ok.txt" and then one entry whose mode says it is a
// special file (a stat module name such as S_IFIFO).
const std::string pyZipSpecial =
    python + " -c \"import sys,stat,zipfile; z=zipfile.ZipFile(sys.argv[1],'w'); z.writestr('ok.txt','ok'); "
    "i=zipfile.ZipInfo(sys.argv[2]); i.external_attr=(getattr(stat,sys.argv[3])|0o644)<<16; "
    "z.writestr(i,''); z.close()\"";

class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    src = t.dir / "src";
    put(src / "bin" / "tool", "#!/bin/sh\necho tool\n");
    fs::permissions(src / "bin" / "tool", fs::perms(0755));
    put(src / "readme.txt", "read me\n");
    // Read-only on purpose: 0444 with owner read and write (0600) added gives the 0644 that
    // expectTree asks for.
    fs::permissions(src / "readme.txt", fs::perms(0444));
    // A folder without files must be recreated from its own archive entry, as no file path implies
    // it.
    fs::create_directories(src / "empty");
    target = t.dir / "tools" / "uv";
    put(target / "old.txt", "old");
  }
  void expectTree() {
    // The full list proves two things at once: old.txt is gone and the empty folder has arrived.
    EXPECT_EQ(names(target), (std::vector<std::string>{"bin", "empty", "readme.txt"}));
    EXPECT_EQ(slurp(target / "bin" / "tool"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(fetchtest::permsOf(target / "bin" / "tool"), fs::perms(0755));
    // Owner read and write are added to what the entry says.
    EXPECT_EQ(fetchtest::permsOf(target / "readme.txt"), fs::perms(0644));
    EXPECT_FALSE(fs::exists(t.dir / "tools" / "uv.partial"));
  }
  void expectUntouched() {
    EXPECT_EQ(names(target), std::vector<std::string>{"old.txt"});
    // Listing the parent catches a leftover uv.partial and also any file that landed beside the
    // target.
    EXPECT_EQ(names(t.dir / "tools"), std::vector<std::string>{"uv"});
  }
  fetchtest::TempDir t;
  fs::path src, target;
};

TEST_F(Unpack, EachKindReplacesTheTargetWhole) {
  struct Case { const char* name; const char* make; };
  // Packing "." gives entries such as "./bin/tool" and one for the folder itself, while a.tgz
  // lists plain names; both forms must give the same tree.
  const Case cases[] = {
      {"a.zip", "cd src && zip -qr ../a.zip ."},
      {"a.tar.gz", "tar -czf a.tar.gz -C src ."},
      {"a.tgz", "tar -czf a.tgz -C src bin readme.txt empty"},
      {"a.tar", "tar -cf a.tar -C src ."},
      {"pax.tar", "tar --format=pax -cf pax.tar -C src ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case replaced the target, so the old file is put back; otherwise only the first
    // case would show that it gets removed.
    put(target / "old.txt", "old");
    sh(t.dir, c.make);
    auto st = fetch::Unpack(t.dir / c.name, target);
    ASSERT_TRUE(st) << st.error().message();
    expectTree();
  }
}

TEST_F(Unpack, PaxHeadersAndLongNamesAreReadNotRefused) {
  // At 124 characters the name does not fit the 100-byte name field of a tar header, so it travels
  // in a pax extended header.
  std::string longName = std::string(120, 'n') + ".txt";
  put(src / "bin" / longName, "long");
  sh(t.dir,
     python + " -c \"import tarfile; t=tarfile.open('g.tar','w',format=tarfile.PAX_FORMAT,"
     "pax_headers={'comment':'global'}); t.add('src/bin', arcname='bin'); t.close()\"");
  auto st = fetch::Unpack(t.dir / "g.tar", target);
  ASSERT_TRUE(st) << st.error().message();
  EXPECT_EQ(slurp(target / "bin" / longName), "long");
}

TEST_F(Unpack, BackslashesInZipNamesAreFolders) {
  // After C++ escaping the shell gets single backslashes and a real tab inside the quotes, so the
  // entry's name is sub\deeper\file.txt and its content is x.
  sh(t.dir, pyZip + " w.zip 'sub\\deeper\\file.txt\tx'");
  auto st = fetch::Unpack(t.dir / "w.zip", target);
  ASSERT_TRUE(st) << st.error().message();
  EXPECT_EQ(slurp(target / "sub" / "deeper" / "file.txt"), "x");
}

TEST_F(Unpack, RefusedArchivesLeaveTheTargetAndNoStaging) {
  fs::create_directories(t.dir / "w" / "d");
  put(t.dir / "w" / "f", "escaped");
  put(t.dir / "w" / "d" / "a", "a");
  fs::create_symlink("/etc/passwd", t.dir / "w" / "d" / "sym");
  // tar stores the second name of the same file as a link entry, so "a" is packed first and "hard"
  // becomes the link.
  fs::create_hard_link(t.dir / "w" / "d" / "a", t.dir / "w" / "d" / "hard");
  const std::string abs = (t.dir / "w" / "f").string();
  struct Case { const char* name; std::string make, want; };
  // In several cases a good entry comes first, so the refusal may strike after files have been
  // staged. "a/../../up.txt" enters a, returns to the top and then leaves it. The -P flag stops
  // tar from stripping a leading "/" or "../", and zip's -y stores the link itself. A.TGZ is a
  // sound archive, refused because the suffix is compared with case.
  const Case cases[] = {
      {"up.zip", pyZip + " up.zip 'ok.txt\tok' '../up.txt\tx'", "archive entry \"../up.txt\" leaves the folder"},
      {"deep.zip", pyZip + " deep.zip 'a/../../up.txt\tx'", "archive entry \"a/../../up.txt\" leaves the folder"},
      {"back.zip", pyZip + " back.zip '..\\up.txt\tx'", "archive entry \"../up.txt\" leaves the folder"},
      {"drive.zip", pyZip + " drive.zip 'C:/up.txt\tx'", "archive entry \"C:/up.txt\" leaves the folder"},
      {"abs.zip", pyZip + " abs.zip '/tmp/up.txt\tx'", "archive entry \"/tmp/up.txt\" leaves the folder"},
      {"sym.zip", "cd w/d && zip -qy ../../sym.zip a sym", "archive entry \"sym\" is a link"},
      {"fifo.zip", pyZipSpecial + " fifo.zip pipe S_IFIFO", "archive entry \"pipe\" is not a file or folder"},
      {"dev.zip", pyZipSpecial + " dev.zip null S_IFCHR", "archive entry \"null\" is not a file or folder"},
      {"blk.zip", pyZipSpecial + " blk.zip disk S_IFBLK", "archive entry \"disk\" is not a file or folder"},
      {"up.tar", "cd w/d && tar -cPf ../../up.tar a ../f", "archive entry \"../f\" leaves the folder"},
      {"abs.tar.gz", "tar -czPf abs.tar.gz " + abs, "archive entry " + base::quote(abs) + " leaves the folder"},
      {"sym.tar", "tar -cf sym.tar -C w/d a sym", "archive entry \"sym\" is not a file or folder"},
      {"hard.tar", "tar -cf hard.tar -C w/d a hard", "archive entry \"hard\" is not a file or folder"},
      {"A.TGZ", "tar -czf A.TGZ -C src .", "A.TGZ: not a .zip, .tar.gz or .tar"},
      {"a.rar", "echo x > a.rar", "a.rar: not a .zip, .tar.gz or .tar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sh(t.dir, c.make);
    auto st = fetch::Unpack(t.dir / c.name, target);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), c.want);
    expectUntouched();
    EXPECT_EQ(slurp(t.dir / "w" / "f"), "escaped");
    EXPECT_FALSE(fs::exists(t.dir / "up.txt"));
    // An entry "../up.txt" resolved against tools/uv or tools/uv.partial would land here.
    EXPECT_FALSE(fs::exists(t.dir / "tools" / "up.txt"));
  }
}

TEST_F(Unpack, ACorruptArchiveIsAnErrorNamingIt) {
  put(t.dir / "bad.tar.gz", "this is not gzip");
  // The suffix selects the gzip reader, which then fails on the content. This message carries the
  // full path, unlike the one for an unknown suffix, which has only the file name.
  auto st = fetch::Unpack(t.dir / "bad.tar.gz", target);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().message().starts_with((t.dir / "bad.tar.gz").string() + ": ")) << st.error().message();
  expectUntouched();
}

TEST_F(Unpack, RemovingOldFoldersNeverFollowsALinkInside) {
  fs::path outside = t.dir / "precious";
  put(outside / "keep.txt", "keep");
  // A stale staging folder and the old target both hold links to the outside.
  fs::create_directories(t.dir / "tools" / "uv.partial");
  // Clearing the stale staging folder must remove the link itself; following it would delete
  // keep.txt in the outside folder.
  fs::create_directory_symlink(outside, t.dir / "tools" / "uv.partial" / "link");
  fs::create_directory_symlink(outside, target / "link");
  fs::create_symlink(outside / "keep.txt", target / "filelink");
  sh(t.dir, "tar -czf a.tar.gz -C src .");
  auto st = fetch::Unpack(t.dir / "a.tar.gz", target);
  ASSERT_TRUE(st) << st.error().message();
  expectTree();
  EXPECT_EQ(slurp(outside / "keep.txt"), "keep");

  ASSERT_TRUE(base::removeTree(t.dir / "tools"));
  EXPECT_FALSE(fs::exists(t.dir / "tools"));
  EXPECT_EQ(slurp(outside / "keep.txt"), "keep");
  // A folder that does not exist counts as removed, so callers need no check beforehand.
  EXPECT_TRUE(base::removeTree(t.dir / "not-there"));
}

TEST(Inside, PlacesThatStayAndPlacesThatLeave) {
  struct Case { const char* name; const char* want; };  // want "" = refused
  // The names are resolved as text, and /f need not exist. "a/../b" stays inside as /f/b, while
  // "a/../../b" climbs one level too far. A colon is enough for refusal, even in "a:b", and an
  // empty name means the folder itself.
  const Case cases[] = {
      {"a/b.txt", "/f/a/b.txt"}, {"a\\b.txt", "/f/a/b.txt"}, {"./a//b/", "/f/a/b"}, {"a/../b", "/f/b"},
      {".", "/f"},               {"", "/f"},                   {"..", ""},          {"a/../../b", ""},
      {"/abs", ""},              {"C:\\x", ""},              {"C:x", ""},         {"a:b", ""},
  };
  for (const auto& c : cases) {
    auto r = fetch::inside("/f", c.name);
    if (*c.want) {
      ASSERT_TRUE(r) << c.name;
      // Normalising keeps a trailing slash, and paths with and without one are unequal, so
      // "./a//b/" passes only if inside() drops it.
      EXPECT_EQ(r->lexically_normal(), fs::path(c.want).lexically_normal()) << c.name;
    } else {
      ASSERT_FALSE(r) << c.name;
      // The message quotes the name as it was passed in, so "C:\x" keeps its backslash here,
      // whereas the back.zip case above reports its name with a slash.
      EXPECT_EQ(r.error().message(), "archive entry " + base::quote(c.name) + " leaves the folder");
    }
  }
}

}  // namespace
