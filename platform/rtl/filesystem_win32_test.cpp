// Where a path meets the Windows file system: the wide API, names converted from the system code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/filesystem.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/stream.h"

namespace rtl {
namespace {

// "зал" in Windows-1251 and in UTF-16.
const std::string kHall1251Name = "\xE7\xE0\xEB";
const std::wstring kHallWide = L"\x0437\x0430\x043B";

TEST(FileSystemPath, TextsInTheCodePageBecomeWideNames) {
  EXPECT_EQ(ToFileSystemPath("out\\" + kHall1251Name + "\\bar5.bmp"), L"out\\" + kHallWide + L"\\bar5.bmp");
  EXPECT_EQ(ToNarrowFileSystemPath("C:\\" + kHall1251Name + ".log"), "C:\\" + kHall1251Name + ".log");
  EXPECT_EQ(FromFileSystemPath(L"C:\\" + kHallWide + L"\\bar.ini").ToStd(), "C:\\" + kHall1251Name + "\\bar.ini");
  EXPECT_EQ(FromFileSystemPath(L"C:\\\x4E2D"), "C:\\?");  // not in the code page
  const AnsiString temporary = TemporaryFolder();
  ASSERT_FALSE(temporary.IsEmpty());
  EXPECT_EQ(temporary.View().back(), '\\');
}

// Files named as a host writes them, '\' or '/' between folders, land under the wide form of the name.
TEST(FileSystemPath, FilesAreMadeAndReadUnderTheConvertedName) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "orb_rtl_file_names";
  fs::remove_all(folder);
  fs::create_directories(folder / kHallWide);
  const std::string base = FromFileSystemPath(folder.wstring()).ToStd();
  {
    TFileStream file(AnsiString(base + "\\" + kHall1251Name + "/bar.ini"), TFileStream::fmCreate);
    file.WriteBuffer("[Config]\nStation=Bar2\n", 22);
  }
  EXPECT_TRUE(fs::is_regular_file(folder / kHallWide / L"bar.ini"));
  const TIniFile ini(AnsiString(base + "\\" + kHall1251Name + "\\..\\" + kHall1251Name + "\\bar.ini"));
  EXPECT_EQ(ini.ReadString("Config", "Station", "Orbix"), "Bar2");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace rtl
