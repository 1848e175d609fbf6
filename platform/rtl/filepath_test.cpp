#include "platform/rtl/filepath.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/rtl/filesystem.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/stream.h"

namespace rtl {
namespace {

// "зал" in Windows-1251 and in UTF-8.
const std::string kHall1251 = "\xE7\xE0\xEB";
const std::string kHallUtf8 = "\xD0\xB7\xD0\xB0\xD0\xBB";

TEST(FilePath, BackslashSlashAndColonEndAComponent) {
  const struct {
    std::string path, name, folder, withoutExtension, log;
  } cases[] = {
      {"C:\\cfg\\mon.ini", "mon.ini", "C:\\cfg\\", "C:\\cfg\\mon", "C:\\cfg\\mon.log"},
      {"..\\cfg\\bar.ini", "bar.ini", "..\\cfg\\", "..\\cfg\\bar", "..\\cfg\\bar.log"},
      {"/srv/mon/hall.ini", "hall.ini", "/srv/mon/", "/srv/mon/hall", "/srv/mon/hall.log"},
      {"out\\n1/bar.2.ini", "bar.2.ini", "out\\n1/", "out\\n1/bar.2", "out\\n1/bar.2.log"},
      {"C:\\mon.d\\hall", "hall", "C:\\mon.d\\", "C:\\mon.d\\hall", "C:\\mon.d\\hall.log"},
      {"/srv/mon.d/hall", "hall", "/srv/mon.d/", "/srv/mon.d/hall", "/srv/mon.d/hall.log"},
      {"C:mon.ini", "mon.ini", "C:", "C:mon", "C:mon.log"},
      {"out\\n1\\", "", "out\\n1\\", "out\\n1\\", "out\\n1\\.log"},
      {"hall", "hall", "", "hall", "hall.log"},
      {".ini", ".ini", "", "", ".log"},
      {"", "", "", "", ".log"},
      {kHall1251 + ".ini", kHall1251 + ".ini", "", kHall1251, kHall1251 + ".log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(WithoutFileExt(c.path), c.withoutExtension) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".log").ToStd(), c.log) << c.path;
  }
}

TEST(FileSystemPath, SeparatorsAndTheCodePageBecomeTheFileSystemsForm) {
  EXPECT_EQ(ToFileSystemPath("out\\n1\\bar5.bmp"), "out/n1/bar5.bmp");
  EXPECT_EQ(ToFileSystemPath("..\\cfg/bar.ini"), "../cfg/bar.ini");
  EXPECT_EQ(ToFileSystemPath("out\\" + kHall1251 + "\\"), "out/" + kHallUtf8 + "/");
  EXPECT_EQ(ToNarrowFileSystemPath("C:\\" + kHall1251 + ".log"), "C:/" + kHallUtf8 + ".log");
  EXPECT_EQ(FromFileSystemPath("/srv/" + kHallUtf8 + "/bar.ini").ToStd(), "/srv/" + kHall1251 + "/bar.ini");
  EXPECT_EQ(FromFileSystemPath("/srv/\xE4\xB8\xAD"), "/srv/?");  // not in the code page
}

class TmpDirSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* set = std::getenv("TMPDIR")) saved_ = set;
  }
  void TearDown() override {
    if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::optional<std::string> saved_;
};

TEST_F(TmpDirSetting, TheTemporaryFolderFollowsTmpDir) {
  setenv("TMPDIR", ("/var/tmp/" + kHallUtf8).c_str(), 1);
  EXPECT_EQ(TemporaryFolder().ToStd(), "/var/tmp/" + kHall1251 + "/");
  setenv("TMPDIR", "/scratch/", 1);
  EXPECT_EQ(TemporaryFolder(), "/scratch/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TemporaryFolder(), "/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryFolder(), "/tmp/");
}

// Files named as a host writes them land where the file system's form of the name says.
TEST(FileSystemPath, FilesAreMadeAndReadUnderTheConvertedName) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "orb_rtl_file_names";
  fs::remove_all(folder);
  fs::create_directories(folder / kHallUtf8);
  const std::string base = FromFileSystemPath(folder.string()).ToStd();
  {
    TFileStream file(AnsiString(base + "\\" + kHall1251 + "\\bar.ini"), TFileStream::fmCreate);
    file.WriteBuffer("[Config]\nStation=Bar2\n", 22);
  }
  EXPECT_TRUE(fs::is_regular_file(folder / kHallUtf8 / "bar.ini"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);  // no file named with a backslash beside it
  const TIniFile ini(AnsiString(base + "\\" + kHall1251 + "\\..\\" + kHall1251 + "\\bar.ini"));
  EXPECT_EQ(ini.ReadString("Config", "Station", "Orbix"), "Bar2");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace rtl
