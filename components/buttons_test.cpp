#include "components/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "components/components_testing.h"
#include "components/progressbar.h"
#include "components/registration.h"
#include "errors/exceptions.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/stream.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace components {
namespace {

using testing::PixelAt;
using testing::TTargetForm;

gfx::TBitmap Solid(int32_t w, int32_t h, TColor color) {
  gfx::TBitmap image(w, h);
  gfx::TCanvas c(image);
  c.Brush().Color = color;
  c.FillRect({0, 0, w, h});
  return image;
}

class PressLog : public classes::TObject {
  ORB_CLASS(PressLog, classes::TObject)

 public:
  void Pressed(classes::TObject*) {
    log.push_back("press");
    if (button) {
      // Enter during the button's own press does nothing, and it cannot be destroyed from here.
      int32_t key = ui::VK_RETURN;
      button->Perform(ui::CN_KEYDOWN, key, ui::MakeKeyLParam(1, 0, 0));
      try {
        button->Free();
        log.push_back("freed");
      } catch (const errors::tInterfacedException& e) {
        log.push_back(e.Message().ToStd());
      }
    }
  }
  void Notified(classes::TObject*) { log.push_back("notify"); }
  std::vector<std::string> log;
  TGCustomButton* button = nullptr;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(gfx::clWhite);
    form.Show();
  }
  template <class C>
  C* Place(TRect bounds) {
    auto* c = new C(&form);
    c->SetBoundsRect(bounds);
    c->SetParent(&form);
    ui::ProcessAllMessages();
    return c;
  }
  void Bind(TGCustomButton* b) {
    b->OnButtonPress = TOnButtonPress::Bind<&PressLog::Pressed>(&presses);
    b->OnButtonPressNotify = classes::TNotifyEvent::Bind<&PressLog::Notified>(&presses);
  }
  gfx::TPoint Center(const ui::TControl& c) { return c.ClientToScreen({c.Width() / 2, c.Height() / 2}); }

  ui::testing::TManualClock ticks;
  TTargetForm form;
  PressLog presses;
};

TEST_F(Buttons, FireOnlyWhenLiftedInside) {
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 100, 60));
  Bind(b);
  EXPECT_EQ(b->PanelStyle(), ps3d);
  EXPECT_EQ(b->ShadowWidth(), 2);
  const TRect released = b->ClientRect();

  ui::InjectMouseMove(Center(*b));
  ui::InjectButton(true, true, Center(*b));
  ui::ProcessAllMessages();
  EXPECT_TRUE(b->Pressed());
  EXPECT_EQ(b->PanelStyle(), psButtonPressed);
  EXPECT_EQ(b->ClientRect(), gfx::Offset(released, 2, 2));  // the caption sinks by the shadow
  ui::InjectButton(true, false, Center(*b));
  ui::ProcessAllMessages();
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(b->PanelStyle(), ps3d);
  EXPECT_EQ(presses.log, (std::vector<std::string>{"press", "notify"}));

  // Pressed, then moved off and lifted outside: released without firing.
  presses.log.clear();
  ui::Drag(Center(*b), {300, 250});
  ui::ProcessAllMessages();
  EXPECT_FALSE(b->Pressed());
  EXPECT_TRUE(presses.log.empty());
}

TEST_F(Buttons, EnterPressesAFocusedButtonButNotFromItsOwnPress) {
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 100, 60));
  Bind(b);
  presses.button = b;
  b->SetTabStop(true);
  b->SetFocus();
  ui::ProcessAllMessages();
  EXPECT_EQ(b->BorderWidth(), 2);  // focus widens the border
  ui::PressKey(ui::VK_RETURN);
  ui::ProcessAllMessages();
  EXPECT_EQ(presses.log, (std::vector<std::string>{"press", "Can not destroy button from PressButton", "notify"}));
  EXPECT_EQ(b->PressDepth(), 0);
  b->SetEnabled(false);
  b->PressButton();  // a disabled button does not fire
  EXPECT_EQ(presses.log.size(), 3u);
}

TEST_F(Buttons, TagGivesTheFirstObjIDAndLayoutsSetTheStyle) {
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 100, 60));
  b->SetTag(7);
  EXPECT_EQ(b->ObjID(), 7);
  b->SetTag(8);
  EXPECT_EQ(b->ObjID(), 7);
  const struct {
    TButtonLayout layout;
    TPanelStyle style;
    int32_t offset;
  } layouts[] = {{blGrad, ps3dGrad, 1}, {blFlat, psNormal, 2}, {bl3D, ps3d, 2}, {blLabel, psNormal, 0}};
  for (const auto& l : layouts) {
    b->SetButtonLayout(l.layout);
    EXPECT_EQ(b->PanelStyle(), l.style);
    EXPECT_EQ(b->PressOffset(), l.offset);
  }
  EXPECT_FALSE(b->Enabled());  // a label button is disabled
  FlatPanels = true;
  b->SetButtonLayout(blGrad);
  EXPECT_EQ(b->ButtonLayout(), blFlat);
  EXPECT_EQ(b->PressOffset(), 0);
  FlatPanels = false;
  auto* bar = Place<TGStatusBar>(gfx::Bounds(0, 200, 400, 30));
  EXPECT_EQ(bar->ButtonLayout(), blFlat);
  EXPECT_EQ(bar->PanelStyle(), psNormal);
}

TEST_F(Buttons, CaptionsTakeTheLargestAutomaticKindThatFits) {
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 160, 90));
  b->SetText("OK");
  ui::ProcessAllMessages();
  EXPECT_EQ(b->FontType(), ftPropAuto);
  EXPECT_EQ(b->TextFont()->FontType(), ftProp37);
  EXPECT_EQ(b->LineCount(), 1);
  b->SetText("Pay and close the table");
  ui::ProcessAllMessages();
  EXPECT_LT(b->TextFont()->FontType(), ftProp37);
  EXPECT_GE(b->LineCount(), 2);
  EXPECT_LE(b->LineCount(), 10);
  // Every line fits the caption box in the kind chosen.
  const TRect box = b->CaptionBox();
  b->TextFont()->ApplyCharset();
  for (int i = 0; i < b->LineCount(); ++i) {
    const TLineSpan& span = b->Lines().spans[static_cast<size_t>(i)];
    EXPECT_LT(gfx::MeasureText(b->TextFont()->Font(),
                               b->Text().View().substr(static_cast<size_t>(span.start - 1),
                                                       static_cast<size_t>(span.length)))
                  .width,
              box.Width());
  }
  EXPECT_LE((FontLineHeight(b->TextFont()->FontType()) + 1) * b->LineCount(), box.Height());
  // A carriage return and line feed between two words: two lines.
  b->SetFontType(ftPropAuto);
  b->SetText("Two\r\nwords");
  ui::ProcessAllMessages();
  EXPECT_EQ(b->LineCount(), 2);
  ui::SaveScreenshot(ui::testing::OutputPath("buttons.png").c_str());
}

TEST_F(Buttons, AFontTypeBeyondTheTableIsIgnoredFromCodeAndFromAStream) {
  // The caption layout measures in one font per kind of the table: a kind of 14 or more once read past its end.
  auto* bar = Place<TGStatusBar>(gfx::Bounds(0, 200, 400, 30));
  bar->SetText("Ready");
  auto* button = Place<TGButton>(gfx::Bounds(20, 20, 160, 90));
  button->SetText("Table 12");
  button->SetFontType(ftFixed16);
  const classes::PropInfo* published = classes::FindProperty(bar, "FontType");
  ASSERT_NE(published, nullptr);
  for (int64_t value : {14, 77, 255}) {
    bar->SetFontType(static_cast<TFontType>(value));
    published->SetOrdinal(button, value);  // what the stream reader does with an ordinal beyond the names
    ui::ProcessAllMessages();
    EXPECT_EQ(bar->FontType(), ftPropAuto) << value;
    EXPECT_EQ(button->FontType(), ftFixed16) << value;
    EXPECT_EQ(bar->LineCount(), 1);
    EXPECT_EQ(button->LineCount(), 1);
  }
  // The families' last kinds, the host's settings, are held to their families.
  const TFontType lastProp = LastPropFontType;
  LastPropFontType = static_cast<TFontType>(200);
  bar->SetText("Ready now");
  ui::ProcessAllMessages();
  EXPECT_LE(int{bar->TextFont()->FontType()}, int{ftProp37});
  EXPECT_EQ(bar->LineCount(), 1);
  LastPropFontType = lastProp;
}

TEST_F(Buttons, AFixedKindLaidOutByCharactersKeepsItsLinesApart) {
  // A word too long for the box in a fixed 20-pixel kind: by characters, only the lines the box holds, each in a
  // band at least a line high (ten lines in a box for two once shared it, drawn over each other).
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 120, 50));
  b->SetFontType(ftProp20);
  b->SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ui::ProcessAllMessages();
  const TRect box = b->CaptionBox();
  ASSERT_GE(b->LineCount(), 1);
  EXPECT_LE((FontLineHeight(ftProp20) + 1) * b->LineCount(), box.Height());
  EXPECT_GE(box.Height() / b->LineCount(), FontLineHeight(ftProp20));
  ui::SaveScreenshot(b->Handle(), ui::testing::OutputPath("button_characters.png").c_str());
}

TEST_F(Buttons, DisabledButtonsAreShadedExceptLabels) {
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 100, 60));
  b->SetButtonLayout(blFlat);
  b->SetColor(gfx::clWhite);
  b->SetEnabled(false);
  ui::ProcessAllMessages();
  // A checkerboard of the face colour over the face: neighbours differ where the shade lies over the bevel-free
  // face only when the shade colour differs from what is under it, so the shade is seen on a black caption.
  b->SetFontColor(gfx::clBlack);
  b->SetText("WWWW");
  b->SetColor(gfx::RGB(200, 0, 0));
  ui::ProcessAllMessages();
  // Shade pixels: black ones whose four neighbours are the face colour, as the checkerboard leaves them. A caption's
  // strokes, however the font engine edges them, have no such lone pixels.
  auto shadedPairs = [&] {
    const gfx::TColor face = gfx::RGB(200, 0, 0);
    int n = 0;
    for (int y = 2; y < 58; ++y)
      for (int x = 2; x < 98; ++x)
        n += PixelAt(*b, x, y) == gfx::clBlack && PixelAt(*b, x - 1, y) == face && PixelAt(*b, x + 1, y) == face &&
             PixelAt(*b, x, y - 1) == face && PixelAt(*b, x, y + 1) == face;
    return n;
  };
  EXPECT_GT(shadedPairs(), 0);
  b->SetButtonLayout(blLabel);
  ui::ProcessAllMessages();
  EXPECT_FALSE(b->HasDisabledLook());
  EXPECT_EQ(shadedPairs(), 0) << "solid black strokes of the caption stay unshaded";
}

TEST_F(Buttons, PicturesLabelStripsAndTheirTripThroughAStream) {
  LoadComponentLibrary();
  auto* b = Place<TGButton>(gfx::Bounds(20, 20, 160, 90));
  ui::TBitmap picture;
  picture.SetImage(Solid(20, 30, gfx::RGB(0, 0, 255)));
  b->SetPicture(&picture);
  b->SetButtonStyle(bsPictureLeft);
  b->SetText("Bar");
  b->BLabel()->SetVisible(true);
  b->BLabel()->SetNumber(12);
  b->BLabel()->SetColor(gfx::RGB(0, 200, 0));
  b->BLabel()->Font()->SetFontType(ftProp13);
  ui::ProcessAllMessages();
  EXPECT_EQ(b->BLabel()->Height(), 13);
  const TRect client = b->ClientRect();
  EXPECT_EQ(client.top, 2 + 13);
  EXPECT_EQ(b->CaptionBox().left, client.left + 20);
  EXPECT_EQ(PixelAt(*b, client.left + 1, client.top + client.Height() / 2), gfx::RGB(0, 0, 255));  // picture left
  EXPECT_EQ(PixelAt(*b, 4, client.top - 13), gfx::RGB(0, 200, 0));  // the strip above the client area

  rtl::TMemoryStream stream;
  b->SetName("Bar");
  standart::WriteObject(b, nullptr, stream, "*");
  stream.SetPosition(0);
  auto* copy = classes::As<TGButton>(standart::ReadObject(nullptr, nullptr, stream));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Text(), "Bar");
  EXPECT_EQ(copy->ButtonStyle(), bsPictureLeft);
  ASSERT_NE(copy->Picture(), nullptr);
  EXPECT_EQ(copy->Picture()->Width(), 20);
  EXPECT_EQ(copy->Picture()->Image().Pixel(5, 5), gfx::RGB(0, 0, 255));
  EXPECT_TRUE(copy->BLabel()->Visible());
  EXPECT_EQ(copy->BLabel()->Number(), 12);
  EXPECT_EQ(copy->BLabel()->Font()->FontType(), ftProp13);
  delete copy;
  UnloadComponentLibrary();
}

TEST_F(Buttons, SharedImagesComeFromTheImageSourceWithAReference) {
  LoadComponentLibrary();
  auto* shared = new tReusableBitmap;
  shared->SetImage(Solid(10, 10, gfx::RGB(0, 128, 0)));
  SetSharedBitmap(-3, shared);
  EXPECT_EQ(shared->RefCount(), 1);
  auto* panel = Place<TGBMPPanel>(gfx::Bounds(20, 20, 50, 40));
  panel->SetImageIndex(-3);
  EXPECT_EQ(panel->CurrentImage(), shared);
  EXPECT_EQ(shared->RefCount(), 2);
  EXPECT_EQ(panel->Picture(), nullptr);  // no own picture while an index is set
  ui::ProcessAllMessages();
  EXPECT_EQ(PixelAt(*panel, 25, 20), gfx::RGB(0, 128, 0));  // centred: (50 - 10) / 2 = 20 to 30
  EXPECT_EQ(PixelAt(*panel, 19, 20), ResolveColor(panel->Color()));

  // An own picture replaces the shared one and survives the index's return to 0.
  ui::TBitmap own;
  own.SetImage(Solid(4, 4, gfx::RGB(255, 0, 0)));
  panel->SetPicture(&own);
  EXPECT_EQ(panel->ImageIndex(), 0);
  EXPECT_EQ(shared->RefCount(), 1);
  ASSERT_NE(panel->Picture(), nullptr);
  EXPECT_EQ(panel->Picture()->Width(), 4);
  EXPECT_EQ(panel->CurrentImage(), panel->Picture());
  panel->SetImageIndex(-5);  // an empty slot: nothing shows
  EXPECT_FALSE(panel->HasImage());
  delete panel;
  EXPECT_EQ(shared->RefCount(), 1);
  UnloadComponentLibrary();
}

TEST_F(Buttons, ProgressBarsFillTheirShare) {
  auto* bar = Place<TGProgressBar>(gfx::Bounds(20, 20, 200, 20));
  bar->SetColor(gfx::clWhite);
  bar->SetSelColor(gfx::RGB(0, 0, 200));
  bar->SetMax(100);
  bar->SetPosition(50);
  ui::ProcessAllMessages();
  EXPECT_EQ(bar->FilledWidth(), 100);
  EXPECT_EQ(PixelAt(*bar, 99, 10), gfx::RGB(0, 0, 200));
  EXPECT_EQ(PixelAt(*bar, 100, 10), gfx::clWhite);
  bar->SetPosition(150);
  EXPECT_EQ(bar->Position(), 100);
  const struct {
    int32_t min, max, position, filled;
  } cases[] = {{0, 0, 50, 50}, {30, 100, 10, 60}, {0, 100, 0, 0}, {50, 50, 50, 200}};
  for (const auto& c : cases) {
    bar->SetMax(c.max);
    bar->SetMin(c.min);
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->FilledWidth(), c.filled) << c.min << " " << c.max << " " << c.position;
  }
  bar->SetMax(10);
  bar->SetPosition(5);
  bar->SetMin(20);  // Max follows Min up, Position goes back to 0
  EXPECT_EQ(bar->Max(), 20);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetMax(5);  // Min follows Max down
  EXPECT_EQ(bar->Min(), 5);
  bar->SetBounds(20, 20, 0, 20);
  bar->SetMax(0);
  EXPECT_EQ(bar->FilledWidth(), 0);  // no limit at all: nothing to divide by
}

}  // namespace
}  // namespace components
