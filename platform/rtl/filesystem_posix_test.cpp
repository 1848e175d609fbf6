// Where a path meets the Linux file system: '/' between folders, names in UTF-8, TMPDIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/filesystem.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/stream.h"

namespace rtl {
namespace {

// "зал" in Windows-1251 and in UTF-8.
const std::string kHall1251Name = "\xE7\xE0\xEB";
const std::string kHallUtf8 = "\xD0\xB7\xD0\xB0\xD0\xBB";

TEST(FileSystemPath, SeparatorsAndTheCodePageBecomeTheFileSystemsForm) {
  EXPECT_EQ(ToFileSystemPath("out\\n1\\bar5.bmp"), "out/n1/bar5.bmp");
  EXPECT_EQ(ToFileSystemPath("..\\cfg/bar.ini"), "../cfg/bar.ini");
  EXPECT_EQ(ToFileSystemPath("out\\" + kHall1251Name + "\\"), "out/" + kHallUtf8 + "/");
  EXPECT_EQ(ToNarrowFileSystemPath("C:\\" + kHall1251Name + ".log"), "C:/" + kHallUtf8 + ".log");
  EXPECT_EQ(FromFileSystemPath("/srv/" + kHallUtf8 + "/bar.ini").ToStd(), "/srv/" + kHall1251Name + "/bar.ini");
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
  EXPECT_EQ(TemporaryFolder().ToStd(), "/var/tmp/" + kHall1251Name + "/");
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
    TFileStream file(AnsiString(base + "\\" + kHall1251Name + "\\bar.ini"), TFileStream::fmCreate);
    file.WriteBuffer("[Config]\nStation=Bar2\n", 22);
  }
  EXPECT_TRUE(fs::is_regular_file(folder / kHallUtf8 / "bar.ini"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);  // no file named with a backslash beside it
  const TIniFile ini(AnsiString(base + "\\" + kHall1251Name + "\\..\\" + kHall1251Name + "\\bar.ini"));
  EXPECT_EQ(ini.ReadString("Config", "Station", "Orbix"), "Bar2");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace rtl
