// The gallery's sample form: the committed stream file is what MakeSampleForm writes, and the form read from it,
// touched and typed into headless, looks like the committed reference screenshot.
//
// Tolerance of the comparison: the text engine's antialiasing and hinting may differ a little between FreeType and
// font versions, so a pixel counts as different only when one of its channels is more than 40 apart from the
// reference, and up to 1% of the pixels (2560 of 640 x 400) may differ. A changed layout, colour or caption changes
// far more than that.
#include "tools/gallery/galleryform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/numeditor.h"
#include "components/registration.h"
#include "components/texteditor.h"
#include "components/timelabel.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/png.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace gallery {
namespace {

const std::string kSample = std::string(ORB_SOURCE_DIR) + "/tools/gallery/sample.form";
const std::string kReference = std::string(ORB_SOURCE_DIR) + "/tests/reference/gallery.png";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PNG's pixels as RGB triples; empty when the file cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path, uint32_t& width, uint32_t& height) {
  const gfx::TBitmap picture = gfx::testing::ReadPng(path);
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const gfx::TColor c = picture.Pixel(x, y);
      pixels.insert(pixels.end(), {gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)});
    }
  width = static_cast<uint32_t>(picture.Width());
  height = static_cast<uint32_t>(picture.Height());
  return pixels;
}

rtl::TTimeOfDay Fixed() { return {10, 42, 17}; }

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    components::LoadComponentLibrary();
    components::ClockSource = &Fixed;
    ui::SetScreenSize(640, 400);
  }
  void TearDown() override {
    components::ClockSource = &rtl::LocalTimeOfDay;
    components::UnloadComponentLibrary();
    ui::SetScreenSize(1024, 768);
  }
  ui::testing::TManualClock ticks;  // still: no blinking, no timers
};

TEST_F(Gallery, TheCommittedSampleIsWhatTheCodeMakes) {
  TGalleryForm form;
  MakeSampleForm(form);
  const std::string made = ui::testing::OutputPath("gallery-sample.form");
  SaveForm(form, made.c_str());
  EXPECT_EQ(FileBytes(made), FileBytes(kSample)) << "rewrite " << kSample << " with gallery --write-sample";
}

TEST_F(Gallery, TheSampleTouchedAndTypedLooksLikeTheReference) {
  TGalleryForm form;
  LoadForm(form, kSample.c_str());
  form.Show();
  ui::ProcessAllMessages();
  TouchAndType(form);
  ui::ProcessAllMessages();
  EXPECT_EQ(classes::As<components::TNumEditor>(form.FindComponent("Amount"))->Text(), "123.45");
  EXPECT_EQ(classes::As<components::TGEditor>(form.FindComponent("Guest"))->Text(), "\xCC\xC0\xCA\xD1\xC8\xCC");
  EXPECT_EQ(classes::As<components::TGStatusBar>(form.FindComponent("Status"))->Text(), "Paid 50 of 100");

  const std::string shot = ui::testing::OutputPath("gallery.png");
  ui::SaveScreenshot(shot.c_str());
  uint32_t w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint8_t> actual = ReadPng(shot, w, h);
  std::vector<uint8_t> reference = ReadPng(kReference, rw, rh);
  ASSERT_FALSE(reference.empty()) << kReference;
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  int differing = 0;
  for (size_t i = 0; i < actual.size(); i += 3) {
    bool differs = false;
    for (size_t c = 0; c < 3; ++c) differs |= std::abs(int{actual[i + c]} - int{reference[i + c]}) > 40;
    differing += differs;
  }
#ifdef _WIN32
  // The reference is FreeType's rendering; GDI draws the same texts with glyphs that differ by a pixel here and
  // there, which over every caption of the form comes to about 2% of the pixels. The layout must still match.
  EXPECT_LE(differing, static_cast<int>(w * h / 40)) << "compare " << shot << " with " << kReference;
#else
  EXPECT_LE(differing, static_cast<int>(w * h / 100)) << "compare " << shot << " with " << kReference;
#endif
}

}  // namespace
}  // namespace gallery
