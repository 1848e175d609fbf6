/*
 * Exercises labels, the clock label and static text on a shown white form, then reads their state
 * back or counts pixels of an exact colour. Place puts a control on the form and runs the event
 * loop; after later changes the tests run the loop again, so that painting is done before they
 * look. Time comes from the fixture's manual clock, which the clock test advances by one timer
 * period per step. That test also replaces the library-wide ClockSource and must put it back at
 * its end.
 */
#include "components/labels.h"

#include <gtest/gtest.h>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "components/components_testing.h"
#include "components/registration.h"
#include "components/statictext.h"
#include "components/timelabel.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/stream.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace components {
namespace {

using testing::PixelAt;
using testing::TTargetForm;

// How many pixels of the control's client area have exactly the colour.
int CountPixels(const ui::TControl& c, TColor color) {
  // Only exact matches add 1; a blended shade of the colour does not count.
  int n = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) n += PixelAt(c, x, y) == color;
  return n;
}

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadComponentLibrary();
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(gfx::clWhite);
    form.Show();
  }
  // The form is a member, so it and the controls it owns are destroyed only after this call.
  void TearDown() override { UnloadComponentLibrary(); }
  template <class C>
  C* Place(C* c, TRect bounds) {
    // Bounds come before the parent, so the control is already in its final place when it joins
    // the form.
    c->SetBoundsRect(bounds);
    c->SetParent(&form);
    ui::ProcessAllMessages();
    return c;
  }

  // Declared before the form, the clock is built first and destroyed last, so it outlives the
  // form's controls.
  ui::testing::TManualClock ticks;
  TTargetForm form;
};

TEST_F(Labels, AnEmptyLabelReadFromAStreamShowsItsHintInGreyUntilFocused) {
  TGLabel source;
  source.SetName("Who");
  source.SetHint("Guest name");
  source.Font()->SetFontType(ftProp16);
  rtl::TMemoryStream stream;
  standart::WriteObject(&source, nullptr, stream, "*");
  stream.Seek(0, rtl::SeekOrigin::Beginning);
  auto* label = classes::As<TGLabel>(standart::ReadObject(nullptr, nullptr, stream));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->HintShown());
  EXPECT_EQ(label->DisplayText(), "Guest name");
  Place(label, gfx::Bounds(10, 10, 200, 40));
  EXPECT_GT(CountPixels(*label, gfx::clGray), 10);
  // The message is sent directly, so the label needs no real focus. WParam 1 clears the hint, and
  // the empty caption then leaves nothing grey to draw.
  label->Perform(GM_FOCUSCHANGED, 1);
  ui::ProcessAllMessages();
  EXPECT_FALSE(label->HintShown());
  EXPECT_EQ(label->DisplayText(), "");
  EXPECT_EQ(CountPixels(*label, gfx::clGray), 0);
}

TEST_F(Labels, CaptionsSwitchTheHintOffAndDisabledLabelsWriteInSilverOnGrey) {
  auto* label = Place(new TGLabel(&form), gfx::Bounds(10, 10, 200, 40));
  label->SetHint("hint");
  EXPECT_EQ(label->DisplayText(), "hint");  // a label made in code shows its hint at first
  label->SetCaption("Table 5");
  EXPECT_FALSE(label->HintShown());
  EXPECT_EQ(label->DisplayText(), "Table 5");
  // From "Table 5" to an empty text is a real change, so SetCaptionText runs and switches the hint
  // off rather than back on.
  label->SetCaption("");
  EXPECT_EQ(label->DisplayText(), "");  // set by code, outside a stream read: no hint

  label->SetCaption("Closed");
  label->Font()->SetFontType(ftProp24);
  // The grey background comes first: enabled text is still black on it, disabled text turns
  // silver, and on white the disabled text is grey.
  label->SetColor(gfx::clGray);
  ui::ProcessAllMessages();
  EXPECT_GT(CountPixels(*label, gfx::clBlack), 10);
  label->SetEnabled(false);
  ui::ProcessAllMessages();
  EXPECT_GT(CountPixels(*label, gfx::clSilver), 10);
  EXPECT_EQ(CountPixels(*label, gfx::clBlack), 0);
  label->SetColor(gfx::clWhite);
  ui::ProcessAllMessages();
  EXPECT_GT(CountPixels(*label, gfx::clGray), 10);
}

TEST_F(Labels, HintColorStopsFollowingTheGlobalOneAndAPressFocusesTheAssociatedControl) {
  auto* label = Place(new TGLabel(&form), gfx::Bounds(10, 10, 200, 40));
  auto* other = Place(new TGLabel(&form), gfx::Bounds(10, 60, 200, 40));
  label->SetHint("pick");
  label->Font()->SetFontType(ftProp16);
  EXPECT_TRUE(label->UseGlobalHintColor());
  label->SetHintColor(gfx::RGB(200, 0, 0));
  EXPECT_FALSE(label->UseGlobalHintColor());
  // SetHintColor only stores the colour, so the test asks for the repaint itself.
  label->Repaint();
  ui::ProcessAllMessages();
  EXPECT_GT(CountPixels(*label, gfx::RGB(200, 0, 0)), 10);

  other->SetTabStop(true);
  label->SetAssociatedControl(other);
  ui::Click(label->ClientToScreen({5, 5}));
  ui::ProcessAllMessages();
  EXPECT_TRUE(other->Focused());
  delete other;  // the label hears of it
  EXPECT_EQ(label->AssociatedControl(), nullptr);
  // MousePressed would call through the pointer to the deleted control had Notification not
  // cleared it.
  ui::Click(label->ClientToScreen({5, 5}));
  ui::ProcessAllMessages();
}

TEST_F(Labels, TheClockBlinksEverySecond) {
  // Static, so that the lambda below can read it without a capture.
  static rtl::TTimeOfDay now{10, 42, 16};
  ClockSource = [] { return now; };
  rtl::SetShortTimeFormat("hh:mm");
  auto* clock = Place(new TTimeLabel(&form), gfx::Bounds(10, 10, 120, 40));
  EXPECT_TRUE(clock->TimerStarted());
  EXPECT_EQ(clock->Caption(), "10:42");
  // While blinking is on, the rows show a space at the odd seconds and a colon at the even ones.
  // Second 21 is odd but has blinking off, so its colon stays.
  const struct {
    int second;
    bool blink;
    const char* caption;
  } steps[] = {{17, true, "10 42"}, {18, true, "10:42"}, {19, true, "10 42"}, {20, false, "10:42"}, {21, false, "10:42"},
               {22, true, "10:42"}, {23, true, "10 42"}};
  for (const auto& s : steps) {
    now.second = s.second;
    // Set before the clock advances, so that the tick already sees the new setting.
    clock->SetBlink(s.blink);
    ticks.Advance(TTimeLabel::kTimerPeriod);
    ui::ProcessAllMessages();
    EXPECT_EQ(clock->Caption(), s.caption) << s.second;
  }
  // A hidden clock is not updated.
  clock->SetVisible(false);
  now.second = 25;
  ticks.Advance(TTimeLabel::kTimerPeriod);
  ui::ProcessAllMessages();
  EXPECT_EQ(clock->Caption(), "10 42");
  // ClockSource outlives the test, so the real time source is put back for whatever runs next.
  ClockSource = &rtl::LocalTimeOfDay;
}

TEST_F(Labels, StaticTextGrowsItsLinesAndWrapsThemToItsWidth) {
  auto* text = Place(new TGStaticText(&form), gfx::Bounds(10, 10, 200, 100));
  // Writing index 5 of an empty list fills it up to six lines.
  text->Lines()->Put(5, "six");
  EXPECT_EQ(text->Lines()->Count(), 6);
  text->Font()->SetFontType(ftProp16);
  text->Font()->ApplyCharset();
  const int32_t first = gfx::MeasureText(text->Font()->Font(), "Reserved ").width;
  const int32_t both = gfx::MeasureText(text->Font()->Font(), "Reserved table").width;
  ASSERT_LT(first, both);
  // Halfway between the two widths, the first word fits and the whole text does not: with 60 and
  // 90 the width is 75.
  text->SetWidth((first + both) / 2);
  // Wrapping is on before the text is added, so Add itself splits the line. The space at the break
  // stays on the first line.
  text->SetWordWrap(true);
  text->Lines()->Clear();
  text->Lines()->Add("Reserved table");
  ASSERT_EQ(text->Lines()->Count(), 2);
  EXPECT_EQ((*text->Lines())[0], "Reserved ");
  EXPECT_EQ((*text->Lines())[1], "table");

  // Lines lie LineHeight apart from the top, centred or at the bottom.
  text->SetWidth(200);
  // Two lines of 30 take 60 of the 100 pixels of height, which leaves 40 for the alignment to
  // distribute.
  text->SetLineHeight(30);
  text->SetVerAlign(tvTop);
  ui::ProcessAllMessages();
  // Lists the rows that hold a black pixel, from the top down and each once, so front() is the
  // highest inked row and back() the lowest.
  auto inkRows = [&] {
    std::vector<int> rows;
    for (int y = 0; y < text->Height(); ++y)
      for (int x = 0; x < text->Width(); ++x)
        if (PixelAt(*text, x, y) == gfx::clBlack) {
          rows.push_back(y);
          break;
        }
    return rows;
  };
  std::vector<int> top = inkRows();
  ASSERT_FALSE(top.empty());
  EXPECT_LT(top.back(), 60);
  text->SetVerAlign(tvBottom);
  ui::ProcessAllMessages();
  std::vector<int> bottom = inkRows();
  ASSERT_FALSE(bottom.empty());
  // The block moves down by what the client height leaves, each line within its box by what the line height
  // leaves of the text's cell.
  const gfx::TextMetrics cell = gfx::MeasureText(text->Font()->Font(), "Reserved");
  // With a text cell 20 high, for example, the ink moves by 40 + 10 = 50 rows.
  EXPECT_EQ(bottom.front() - top.front(), (100 - 60) + (30 - (cell.ascent + cell.descent)));
  ui::SaveScreenshot(ui::testing::OutputPath("statictext.png").c_str());

  // Scaling scales the line height with the vertical factor.
  text->ScaleBounds(2, 3, 1, 1);
  EXPECT_EQ(text->LineHeight(), 45);
}

TEST_F(Labels, StaticTextReadFromAStreamIsWrappedOnceLoaded) {
  // The stream holds the lines before the WordWrap flag: the lines read are wrapped when the text is loaded.
  TGStaticText source;
  source.SetName("Note");
  source.SetBounds(0, 0, 120, 80);
  source.Font()->SetFontType(ftProp13);
  source.Lines()->Add("Touch the keys to enter an amount, then pay.");
  source.SetWordWrap(true);  // after the lines: they stay as they are in the source
  // The source must still be a single line, or the later count above 1 would not prove that
  // loading wrapped it.
  ASSERT_EQ(source.Lines()->Count(), 1);
  rtl::TMemoryStream stream;
  standart::WriteObject(&source, nullptr, stream, "*");
  stream.Seek(0, rtl::SeekOrigin::Beginning);
  auto* text = classes::As<TGStaticText>(standart::ReadObject(nullptr, nullptr, stream));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->WordWrap());
  ASSERT_GT(text->Lines()->Count(), 1);
  text->Font()->ApplyCharset();
  for (int i = 0; i < text->Lines()->Count(); ++i)
    EXPECT_LE(gfx::MeasureText(text->Font()->Font(), (*text->Lines())[i].View()).width, text->Width()) << i;
  // The wrapped lines make the text again.
  std::string joined;
  // No separator is added, because each break keeps its space at the end of the line before it.
  for (int i = 0; i < text->Lines()->Count(); ++i) joined += (*text->Lines())[i].ToStd();
  EXPECT_EQ(joined, "Touch the keys to enter an amount, then pay.");
  Place(text, gfx::Bounds(10, 10, 120, 80));
  EXPECT_GT(CountPixels(*text, gfx::clBlack), 0);
  ui::SaveScreenshot(ui::testing::OutputPath("statictext_loaded.png").c_str());
}

}  // namespace
}  // namespace components
