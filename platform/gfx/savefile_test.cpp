#include "platform/gfx/savefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/jpeg.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, so that anything a save leaves behind shows.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("orb_gfx_save_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path folder_;
};

TEST_F(SaveFile, APictureLibjpegRefusesKeepsThePreviousFile) {
  const std::string path = PathOf("plan.jpg");
  TJPEGImage good;
  good.Assign(testing::SmoothPicture(40, 30));
  good.SaveToFile(rtl::AnsiString(path));
  const std::string before = Contents(path);
  ASSERT_GT(before.size(), 100u);

  TJPEGImage refused;
  refused.Assign(TBitmap(3, 400000));  // taller than libjpeg's limit
  EXPECT_THROW(refused.SaveToFile(rtl::AnsiString(path)), rtl::EInvalidGraphic);
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"plan.jpg"});
}

TEST_F(SaveFile, ASavedFileReplacesTheOldOneWhileItsReadersKeepTheOld) {
  const std::string path = PathOf("plan.bmp");
  Put(path, "old picture");
  TBitmap b = testing::SmoothPicture(7, 5);
  {
    std::ifstream reader(path, std::ios::binary);  // opened before the save
#ifdef _WIN32
    // Windows replaces no file that a reader holds open without sharing its deletion: the save fails and leaves
    // the old picture whole, with nothing beside it.
    EXPECT_THROW(b.SaveToFile(rtl::AnsiString(path)), rtl::EFCreateError);
    EXPECT_EQ(Names(), std::vector<std::string>{"plan.bmp"});
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "old picture");
  }
  b.SaveToFile(rtl::AnsiString(path));
#else
    b.SaveToFile(rtl::AnsiString(path));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "old picture");
  }
#endif
  TBitmap back;
  back.LoadFromFile(rtl::AnsiString(path));
  EXPECT_EQ(back.Width(), 7);
  EXPECT_EQ(back.Pixel(3, 2), b.Pixel(3, 2));
  EXPECT_EQ(Names(), std::vector<std::string>{"plan.bmp"});

  // The new file has the mode a plain create gives.
  { rtl::TFileStream plain(rtl::AnsiString(PathOf("plain")), rtl::TFileStream::fmCreate); }
  struct stat saved {}, plain {};
  ASSERT_EQ(::stat(path.c_str(), &saved), 0);
  ASSERT_EQ(::stat(PathOf("plain").c_str(), &plain), 0);
  EXPECT_EQ(saved.st_mode, plain.st_mode);
}

TEST_F(SaveFile, FailuresLeaveWhatWasThereAndNothingElse) {
  Put(PathOf("plan.bmp"), "old picture");
  fs::create_directory(folder_ / "folder.bmp");
  const auto writeSome = [](rtl::TStream& s) { s.WriteBuffer("new", 3); };
  struct Case {
    const char* what;
    std::string path;
    std::function<void(rtl::TStream&)> write;
    const char* message;  // null: the writer's own error
  };
  const Case cases[] = {
      {"the writer fails half-way", PathOf("plan.bmp"),
       [](rtl::TStream& s) {
         s.WriteBuffer("partial", 7);
         throw rtl::EWriteError("Stream write error");
       },
       nullptr},
      {"no such folder", PathOf("missing/plan.bmp"), writeSome, "Cannot create file "},
      {"a folder of that name", PathOf("folder.bmp"), writeSome, "Cannot create file "},
      {"a zero byte in the name", PathOf("plan.bmp") + std::string(1, '\0') + "x", writeSome, "Cannot create file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      SaveReplacing(rtl::AnsiString(c.path.data(), c.path.size()), c.write);
      ADD_FAILURE() << "saved";
    } catch (const rtl::EFCreateError& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_EQ(e.Message().View().substr(0, 19), c.message);
    } catch (const rtl::EWriteError&) {
      EXPECT_EQ(c.message, nullptr);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder.bmp", "plan.bmp"}));
    EXPECT_EQ(Contents(PathOf("plan.bmp")), "old picture");
  }
}

TEST_F(SaveFile, AReadOnlyFileIsKeptAndAReplacedOneKeepsItsPermissions) {
  const std::string readOnly = PathOf("kept.bmp"), narrow = PathOf("narrow.bmp");
  Put(readOnly, "read-only picture");
  Put(narrow, "old picture");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(narrow, fs::perms::owner_read | fs::perms::owner_write);
  const TBitmap picture = testing::SmoothPicture(4, 4);
  // Kept even when this process could write it (as a privileged one can): no write permission is read-only.
  try {
    picture.SaveToFile(rtl::AnsiString(readOnly));
    ADD_FAILURE() << "replaced";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message().ToStd(), "Cannot create file " + readOnly);
  }
  EXPECT_EQ(Contents(readOnly), "read-only picture");
#ifndef _WIN32
  // Windows files carry a read-only attribute, not permission bits.
  EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#endif

  picture.SaveToFile(rtl::AnsiString(narrow));
  EXPECT_NE(Contents(narrow), "old picture");
#ifndef _WIN32
  EXPECT_EQ(fs::status(narrow).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept.bmp", "narrow.bmp"}));
  // Writable again, so that the folder can be removed (Windows removes no read-only file).
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_write);
}

#ifndef _WIN32
// A file this process may not write, in a folder it may write: kept, although the folder would take the rename.
// (Owners and users of the POSIX kind.)
TEST_F(SaveFile, AFileThisProcessMayNotWriteIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
  for (fs::path p = folder_.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
    if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
      GTEST_SKIP() << p << " is closed to other users";
  fs::permissions(folder_, fs::perms::all);
  const std::string path = PathOf("theirs.bmp");
  Put(path, "their picture");  // root's, mode 0644
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
        try {
          testing::SmoothPicture(4, 4).SaveToFile(rtl::AnsiString(path));
        } catch (const rtl::EFCreateError&) {
          std::_Exit(Contents(path) == "their picture" && Names().size() == 1 ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace gfx
