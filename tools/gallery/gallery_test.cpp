// The gallery's sample form: the committed stream file is what MakeSampleForm writes, and the form read from it,
// touched and typed into headless, looks like the committed reference screenshot.
//
// Comparison with the reference, which FreeType drew: every text of the form (each control's caption in its font's
// colour) has its ink box where the reference has it, within three pixels an edge, and outside those boxes a pixel
// counts as different only when one of its channels is more than 40 apart from the reference; up to 1% of the pixels
// (2560 of 640 x 400) may differ. With FreeType, as the reference was drawn, the whole picture is held to that
// tolerance as well (antialiasing and hinting may differ a little between FreeType and font versions); GDI draws the
// same texts with glyphs that differ by a pixel here and there, which the ink boxes allow. A changed layout, colour
// or caption changes far more than that.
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

// Pixels that differ by more than `tolerance` in a channel.
bool Apart(gfx::TColor a, gfx::TColor b, int tolerance = 40) {
  return std::abs(gfx::GetRValue(a) - gfx::GetRValue(b)) > tolerance ||
         std::abs(gfx::GetGValue(a) - gfx::GetGValue(b)) > tolerance ||
         std::abs(gfx::GetBValue(a) - gfx::GetBValue(b)) > tolerance;
}

// A touch in the middle of the named control, and what it sets off.
void Touch(TGalleryForm& form, const char* name) {
  auto* c = classes::As<ui::TControl>(form.FindComponent(name));
  ui::Click(c->ClientToScreen({c->Width() / 2, c->Height() / 2}));
  ui::ProcessAllMessages();
}

// A text the form draws: the part of the screen it is drawn in and its colour.
struct TextArea {
  std::string name;
  gfx::TRect area;
  gfx::TColor color;
};

// The texts of the form's controls that hold no controls themselves: captions of buttons (and their label strips)
// and of the controls with a font.
std::vector<TextArea> TextsOf(TGalleryForm& form) {
  std::vector<TextArea> texts;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* c = classes::As<ui::TWinControl>(form.Components(i));
    if (!c || !c->Showing() || c->ControlCount() > 0) continue;
    const gfx::TPoint o = c->ClientToScreen({0, 0});
    const gfx::TRect client = gfx::Offset(c->ClientRect(), o.x, o.y);
    const std::string name(c->Name().View());
    if (auto* button = classes::As<components::TGCustomButton>(c)) {
      // The label strip lies across the top, above the client rectangle.
      if (const components::TButtonLabel* strip = button->BLabel(); strip && strip->Visible())
        texts.push_back({name + " strip", {client.left, client.top - strip->Height(), client.right, client.top},
                         strip->Font()->Color()});
      texts.push_back({name, client, button->FontColor()});
    } else if (auto* panel = classes::As<components::TGFontPanel>(c)) {
      texts.push_back({name, client, panel->Font()->Color()});
    }
  }
  return texts;
}

// The smallest rectangle holding the pixels of the area within 48 a channel of the colour: the text's ink.
gfx::TRect InkOf(const gfx::TBitmap& screen, const TextArea& text) {
  gfx::TRect box;
  bool any = false;
  for (int32_t y = text.area.top; y < text.area.bottom; ++y)
    for (int32_t x = text.area.left; x < text.area.right; ++x) {
      if (Apart(screen.Pixel(x, y), text.color, 48)) continue;
      box = any ? gfx::TRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                             std::max(box.bottom, y + 1)}
                : gfx::TRect{x, y, x + 1, y + 1};
      any = true;
    }
  return box;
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
  const gfx::TBitmap actual = ui::Screenshot();
  gfx::SavePngFile(actual, shot.c_str());
  const gfx::TBitmap reference = gfx::testing::ReadPng(kReference);
  ASSERT_FALSE(reference.Empty()) << kReference;
  ASSERT_EQ(actual.Width(), reference.Width());
  ASSERT_EQ(actual.Height(), reference.Height());
  const int32_t w = actual.Width(), h = actual.Height();

  // Each text's ink where the reference has it; the boxes, a pixel wider, are left out of the pixel comparison.
  std::vector<bool> inText(static_cast<size_t>(w) * h, false);
  for (const TextArea& text : TextsOf(form)) {
    const gfx::TRect ink = InkOf(actual, text), expected = InkOf(reference, text);
    EXPECT_EQ(ink.IsEmpty(), expected.IsEmpty()) << text.name;
    EXPECT_LE(std::abs(ink.left - expected.left), 3) << text.name;
    EXPECT_LE(std::abs(ink.top - expected.top), 3) << text.name;
    EXPECT_LE(std::abs(ink.right - expected.right), 3) << text.name;
    EXPECT_LE(std::abs(ink.bottom - expected.bottom), 3) << text.name;
    for (const gfx::TRect& box : {ink, expected}) {
      if (box.IsEmpty()) continue;
      const gfx::TRect grown = gfx::Intersect({box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, {0, 0, w, h});
      for (int32_t y = grown.top; y < grown.bottom; ++y)
        for (int32_t x = grown.left; x < grown.right; ++x) inText[static_cast<size_t>(y) * w + x] = true;
    }
  }
  int outside = 0, everywhere = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool differs = Apart(actual.Pixel(x, y), reference.Pixel(x, y));
      everywhere += differs;
      outside += differs && !inText[static_cast<size_t>(y) * w + x];
    }
  EXPECT_LE(outside, w * h / 100) << "compare " << shot << " with " << kReference;
#ifndef _WIN32
  EXPECT_LE(everywhere, w * h / 100) << "compare " << shot << " with " << kReference;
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
  Touch(form, "Amount");
  for (const char* key : {"Key1", "Key2", "Key3", "Key4", "Key5"}) Touch(form, key);
  for (int i = 0; i < 7; ++i) Touch(form, "Key0");
  EXPECT_EQ(amount->Text(), "1234500000.00");
  ::testing::internal::CaptureStderr();
  Touch(form, "Key0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "EConvertError: '12345000000' is not a valid integer value\n");
  EXPECT_EQ(status->Text(), "'12345000000' is not a valid integer value");
  EXPECT_EQ(amount->Text(), "1234500000.00");
  // The form is still there and takes the next key.
  Touch(form, "KeyBack");
  EXPECT_EQ(amount->Text(), "123450000.00");
  ui::SaveScreenshot(ui::testing::OutputPath("gallery-error.png").c_str());
}

TEST_F(Gallery, TheBackKeyDeletesInTheEditorThatHasTheFocus) {
  TGalleryForm form;
  LoadForm(form, kSample.c_str());
  form.Show();
  ui::ProcessAllMessages();
  auto* guest = classes::As<components::TGEditor>(form.FindComponent("Guest"));
  auto* amount = classes::As<components::TNumEditor>(form.FindComponent("Amount"));
  Touch(form, "Guest");
  for (uint8_t key : {'V', 'F', 'R'}) ui::PressKey(key);
  Touch(form, "Key7");
  ui::ProcessAllMessages();
  EXPECT_EQ(guest->Text(), "\xCC\xC0\xCA" "7");
  Touch(form, "KeyBack");
  Touch(form, "KeyBack");
  EXPECT_EQ(guest->Text(), "\xCC\xC0");
  EXPECT_EQ(guest->CaretPos(), 3);
  Touch(form, "Amount");
  for (const char* key : {"Key4", "Key2", "KeyBack"}) Touch(form, key);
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
