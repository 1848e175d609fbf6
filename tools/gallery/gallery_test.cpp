// The gallery's sample form: the committed stream file is what MakeSampleForm writes, and the form read from it,
// touched and typed into headless, looks like the committed reference screenshot.
//
// Tolerance of the comparison: the text engine's antialiasing and hinting may differ a little between FreeType and
// font versions, so a pixel counts as different only when one of its channels is more than 40 apart from the
// reference, and up to 1% of the pixels (2560 of 640 x 400) may differ. A changed layout, colour or caption changes
// far more than that.
#include "tools/gallery/galleryform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/labels.h"
#include "components/numeditor.h"
#include "components/registration.h"
#include "components/texteditor.h"
#include "components/timelabel.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/png.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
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

TEST_F(Gallery, AnErrorOfAHandlerShowsInTheStatusBarAndTheFormGoesOn) {
  TGalleryForm form;
  LoadForm(form, kSample.c_str());
  TGalleryErrors errors(form);
  auto* amount = classes::As<components::TNumEditor>(form.FindComponent("Amount"));
  auto* status = classes::As<components::TGStatusBar>(form.FindComponent("Status"));
  // Cents entry without a length limit: thirteen digits make a whole part past the 32-bit range, which the
  // conversion refuses as it raises (twelve are the most).
  amount->SetCentsEntry(true);
  amount->SetMaxLength(0);
  form.Show();
  ui::ProcessAllMessages();
  auto touch = [&](const char* name) {
    auto* c = classes::As<ui::TControl>(form.FindComponent(name));
    ui::Click(c->ClientToScreen({c->Width() / 2, c->Height() / 2}));
    ui::ProcessAllMessages();
  };
  touch("Amount");
  for (const char* key : {"Key1", "Key2", "Key3", "Key4", "Key5"}) touch(key);
  for (int i = 0; i < 7; ++i) touch("Key0");
  EXPECT_EQ(amount->Text(), "1234500000.00");
  ::testing::internal::CaptureStderr();
  touch("Key0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "EConvertError: '12345000000' is not a valid integer value\n");
  EXPECT_EQ(status->Text(), "'12345000000' is not a valid integer value");
  EXPECT_EQ(amount->Text(), "1234500000.00");
  // The form is still there and takes the next key.
  touch("KeyBack");
  EXPECT_EQ(amount->Text(), "123450000.00");
  ui::SaveScreenshot(ui::testing::OutputPath("gallery-error.png").c_str());
}

TEST_F(Gallery, TheBackKeyDeletesInTheEditorThatHasTheFocus) {
  TGalleryForm form;
  LoadForm(form, kSample.c_str());
  form.Show();
  ui::ProcessAllMessages();
  auto touch = [&](const char* name) {
    auto* c = classes::As<ui::TControl>(form.FindComponent(name));
    ui::Click(c->ClientToScreen({c->Width() / 2, c->Height() / 2}));
    ui::ProcessAllMessages();
  };
  auto* guest = classes::As<components::TGEditor>(form.FindComponent("Guest"));
  auto* amount = classes::As<components::TNumEditor>(form.FindComponent("Amount"));
  touch("Guest");
  for (uint8_t key : {'V', 'F', 'R'}) ui::PressKey(key);
  touch("Key7");
  ui::ProcessAllMessages();
  EXPECT_EQ(guest->Text(), "\xCC\xC0\xCA" "7");
  touch("KeyBack");
  touch("KeyBack");
  EXPECT_EQ(guest->Text(), "\xCC\xC0");
  EXPECT_EQ(guest->CaretPos(), 3);
  touch("Amount");
  for (const char* key : {"Key4", "Key2", "KeyBack"}) touch(key);
  EXPECT_EQ(amount->Text(), "4");
  EXPECT_EQ(guest->Text(), "\xCC\xC0");
}

// The relative luminance of a colour (0 black to 1 white), and the contrast of two colours (1 to 21).
double Luminance(gfx::TColor c) {
  auto channel = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(gfx::GetRValue(c)) + 0.7152 * channel(gfx::GetGValue(c)) + 0.0722 * channel(gfx::GetBValue(c));
}
double Contrast(gfx::TColor a, gfx::TColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Gallery, CaptionsOnGradientsReadAtRestAndPressed) {
  // The caption against the face right beside each of its lines: the title on its gradient (from near white), and
  // the pay button's caption at rest and held down (its pressed gradient lightens towards the bottom).
  TGalleryForm form;
  LoadForm(form, kSample.c_str());
  form.Show();
  ui::ProcessAllMessages();
  auto worstContrast = [](const components::TBasePanel& c, gfx::TColor text) {
    const gfx::TBitmap shot = ui::Screenshot();
    const gfx::TPoint o = c.ClientToScreen({0, 0});
    const gfx::TRect client = c.ClientRect();
    double worst = 21;
    for (int32_t y = client.top; y < client.bottom; ++y) {
      bool ink = false;
      gfx::TColor face = shot.Pixel(o.x + client.left + 2, o.y + y);
      for (int32_t x = client.left; x < client.right; ++x) ink = ink || shot.Pixel(o.x + x, o.y + y) == text;
      if (ink) worst = std::min(worst, Contrast(text, face));
    }
    return worst;
  };
  auto* title = classes::As<components::TGLabel>(form.FindComponent("Title"));
  auto* pay = classes::As<components::TGCustomButton>(form.FindComponent("Pay"));
  EXPECT_GE(worstContrast(*title, title->Font()->Color()), 4.5);
  EXPECT_GE(worstContrast(*pay, pay->FontColor()), 4.5);
  const gfx::TPoint middle = pay->ClientToScreen({pay->Width() / 2, pay->Height() / 2});
  ui::InjectMouseMove(middle);
  ui::InjectButton(true, true, middle);
  ui::ProcessAllMessages();
  ASSERT_TRUE(pay->Pressed());
  EXPECT_EQ(pay->PanelStyle(), components::ps3dGradPressed);
  EXPECT_GE(worstContrast(*pay, pay->FontColor()), 4.5);
  ui::SaveScreenshot(ui::testing::OutputPath("gallery-pressed.png").c_str());
  ui::InjectButton(true, false, middle);
  ui::ProcessAllMessages();
}

}  // namespace
}  // namespace gallery
