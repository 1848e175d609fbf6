/*
 * Exercises the INI reader mostly through FromText, so that the exact bytes, line ends and repeats
 * are visible in the test itself. Two tests go through the file constructor instead, one with a
 * path that cannot be opened and one with a file written for the purpose. Lookups deliberately use
 * another letter case than the text in many places.
 */
#include "platform/rtl/inifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rtl {

TEST(IniFile, PlatformRules) {
  TIniFile ini = TIniFile::FromText(
      "; comment\r\n"
      "[Config]\r\n"
      "  Station =  Bar 1  \r\n"
      "station=second\n"
      "Quoted=\"a b\"\n"
      "noequals\n"
      "[config]\n"
      "Server=LATER\n"
      "Station=third\n"
      "[Other]\n"
      "Number=42\n"
      "Bad=4x2");  // no final newline
  EXPECT_EQ(ini.ReadString("CONFIG", "STATION", "d"), "Bar 1");  // first of equal keys wins, trimmed
  EXPECT_EQ(ini.ReadString("config", "quoted", "d"), "a b");
  EXPECT_EQ(ini.ReadString("Config", "Server", "RELAYHUB"), "LATER");  // repeated section adds new keys
  EXPECT_EQ(ini.ReadString("Config", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "Station", "Orbix"), "Orbix");
  EXPECT_EQ(ini.ReadInteger("Other", "Number", 0), 42);
  EXPECT_EQ(ini.ReadInteger("Other", "Bad", -1), -1);
  // Station, Quoted and Server: the repeats of Station add nothing, and the line without '=' is
  // not a key.
  EXPECT_EQ(ini.ReadSection("Config").size(), 3u);
}

TEST(IniFile, MissingFileGivesDefaults) {
  TIniFile ini("/nonexistent/folder/none.ini");
  EXPECT_FALSE(ini.SectionExists("Config"));
  EXPECT_EQ(ini.ReadString("Config", "Station", "Orbix"), "Orbix");
}

TEST(IniFile, OddBytesAndLongLines) {
  std::string text = "[Config]\nStation=";
  text.append(200000, 'x');
  text += "\n";
  // The bytes 10 and 13 in this run end lines. The stretch from 14 to 255 is one line that starts
  // with '!' after trimming, so its '[' opens no section and its '=' makes it an odd key of
  // Config.
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  text += "\n[\xff\xfe\nKey=\x01\x02=\x03\n[Config]\nServer=S\n[unterminated\nServer=T";
  TIniFile ini = TIniFile::FromText(text);
  EXPECT_EQ(ini.ReadString("Config", "Station", "").Length(), 200000u);
  EXPECT_EQ(ini.ReadString("Config", "Server", ""), "S");
  EXPECT_EQ(ini.ReadString("unterminated", "Server", ""), "T");
}

TEST(IniFile, ManyKeysAndSections) {
  std::string text;
  // Each of the 1000 sections is reopened 50 times with a new key, which would be slow if every
  // header or key were searched for linearly.
  for (int i = 0; i < 50000; ++i)
    text += "[S" + std::to_string(i % 1000) + "]\nKey" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "[s7]\nKEY7=later\nNew=n\n";
  TIniFile ini = TIniFile::FromText(text);
  EXPECT_EQ(ini.ReadString("S999", "key49999", ""), "49999");
  EXPECT_EQ(ini.ReadString("S7", "Key7", ""), "7");  // the first of equal keys, across repeated sections
  EXPECT_EQ(ini.ReadString("S7", "new", ""), "n");
  // Fifty keys from the loop (Key7, Key1007 up to Key49007) plus New; KEY7 is a repeat.
  EXPECT_EQ(ini.ReadSection("S7").size(), 51u);
}

// Only a mark at the very start is skipped; the same bytes anywhere else are part of the text.
TEST(IniFile, ByteOrderMarkAtTheStart) {
  TIniFile marked = TIniFile::FromText("\xEF\xBB\xBF[Config]\r\nStation=Bar2\r\n");
  EXPECT_EQ(marked.ReadString("Config", "Station", "Orbix"), "Bar2");
  // The second mark stays in front of '[', so that line is no header and Station, having no
  // section, is dropped.
  TIniFile twice = TIniFile::FromText("\xEF\xBB\xBF\xEF\xBB\xBF[Config]\nStation=Bar2\n");
  EXPECT_FALSE(twice.SectionExists("Config"));
  // The literal is split because the hex escape would otherwise swallow the 'B' and 'a' of "Bar2"
  // as further digits.
  TIniFile inside = TIniFile::FromText("[Config]\nStation=\xEF\xBB\xBF" "Bar2\n");
  EXPECT_EQ(inside.ReadString("Config", "Station", ""), "\xEF\xBB\xBF" "Bar2");
}

TEST(IniFile, ReadsARealFile) {
  std::string path = testing::TempDir() + "/orb_ini_test.ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\xEF\xBB\xBF[Config]\nServer=HUB2\n", f);
  std::fclose(f);
  TIniFile ini{AnsiString(path)};
  EXPECT_EQ(ini.ReadString("Config", "Server", "RELAYHUB"), "HUB2");
  std::remove(path.c_str());
}

}  // namespace rtl
