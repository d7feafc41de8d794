// The Windows host facts, run for real (under wine on the build host): the
// known folders, the program's path, free space through the looked-up
// GetDiskFreeSpaceExW, volumes and tree sizes.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "hostinfo/hostinfo.h"

namespace fs = std::filesystem;

namespace {

std::string env(const wchar_t* name) {
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(name, buf, 32768);
  return n ? base::pathText(fs::path(std::wstring(buf, n))) : "";
}

TEST(WindowsHost, KnownFoldersAndTheProgramsPath) {
  ASSERT_FALSE(env(L"APPDATA").empty());
  EXPECT_EQ(hostinfo::userConfigDir(), env(L"APPDATA"));
  EXPECT_EQ(hostinfo::homeDir(), env(L"USERPROFILE"));
  EXPECT_EQ(hostinfo::SettingsDir("velo"), base::pathFrom(env(L"APPDATA")) / "velo-wizard");
  EXPECT_EQ(hostinfo::DefaultRoot("velo"), base::pathFrom(env(L"LOCALAPPDATA") + "\\velo-ferrin"));
  auto self = hostinfo::programPath();
  ASSERT_TRUE(self) << self.error().message();
  EXPECT_TRUE(self->is_absolute());
  EXPECT_EQ(self->filename(), "test_windows.exe");
  EXPECT_FALSE(hostinfo::IsDeck());
}

TEST(WindowsHost, FreeSpaceVolumesAndTreeSize) {
  fs::path sys = base::pathFrom(env(L"SystemRoot"));
  ASSERT_FALSE(sys.empty());
  auto free = hostinfo::Free(sys);
  ASSERT_TRUE(free) << free.error().message();
  EXPECT_GT(*free, 0u);
  // A folder still to be made counts with its nearest existing ancestor.
  auto later = hostinfo::Free(sys / "no" / "such" / "folder");
  ASSERT_TRUE(later) << later.error().message();
  EXPECT_GT(*later, 0u);

  fs::path tmp = fs::temp_directory_path() / "wizard-hostinfo-test";
  fs::remove_all(tmp);
  fs::create_directories(tmp / "sub");
  std::ofstream(tmp / "a.bin", std::ios::binary) << std::string(1000, 'a');
  std::ofstream(tmp / "sub" / "b.bin", std::ios::binary) << std::string(24, 'b');
  EXPECT_EQ(hostinfo::TreeSize(tmp), 1024u);
  // Volumes are told apart by their names, case ignored.
  std::string drive = base::pathText(sys).substr(0, 2);
  EXPECT_TRUE(hostinfo::SameVolume(sys, base::pathFrom(drive + "\\")));
  std::string lower = drive;
  lower[0] = char(std::tolower(static_cast<unsigned char>(lower[0])));
  EXPECT_TRUE(hostinfo::SameVolume(sys, base::pathFrom(lower + "\\no\\such\\folder")));
  if (GetFileAttributesW(L"Z:\\") != INVALID_FILE_ATTRIBUTES && drive != "Z:") {
    EXPECT_FALSE(hostinfo::SameVolume(sys, base::pathFrom("Z:\\")));  // wine's view of the host's "/"
  }
  fs::remove_all(tmp);
}

}  // namespace
