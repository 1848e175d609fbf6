/*
 * Runs one table of paths through the four functions that split a path or change its extension;
 * each row holds the input and the four expected texts.
 */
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

// "зал" in Windows-1251.
const std::string kHall1251 = "\xE7\xE0\xEB";

// Edge rows to keep in mind: a path ending in a separator has an empty name, so ".log" lands right
// after the separator; ".ini" is all extension, so nothing is left without it; the Windows-1251
// row shows that bytes above 0x7F pass through unconverted.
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
  // The path is streamed into each check so that a failure names its row.
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(WithoutFileExt(c.path), c.withoutExtension) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".log").ToStd(), c.log) << c.path;
  }
}

}  // namespace
}  // namespace rtl
