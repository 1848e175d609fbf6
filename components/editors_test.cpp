#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/components_testing.h"
#include "components/keyboardlayout.h"
#include "components/numeditor.h"
#include "components/texteditor.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/locale.h"
#include "platform/ui/caret.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace components {
namespace {

using testing::TTargetForm;

class Handlers : public classes::TObject {
  ORB_CLASS(Handlers, classes::TObject)

 public:
  void EnterKeepsFocus(TCustomNumEditor*, bool& goNext) {
    ++enters;
    goNext = false;
  }
  void ShowList(classes::TObject*) { ++lists; }
  void ShowList2(classes::TObject*) { ++lists2; }
  bool RefuseX(rtl::AnsiString& text) { return text.View().find('X') == std::string_view::npos; }
  void Changed(classes::TObject*) { ++changes; }
  int enters = 0, lists = 0, lists2 = 0, changes = 0;
};

class Editors : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetDecimalSeparator('.');
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(gfx::clWhite);
    form.Show();
  }
  void TearDown() override {
    SecondLayoutActive = false;
    ui::DestroyCaret();
  }
  template <class C>
  C* Place(TRect bounds) {
    auto* c = new C(&form);
    c->SetBoundsRect(bounds);
    c->SetParent(&form);
    c->Font()->SetFontType(ftProp16);
    ui::ProcessAllMessages();
    return c;
  }
  // Types the characters as an on-screen keypad does.
  static void Keypad(TCustomNumEditor& e, std::string_view chars) {
    for (char c : chars) EXPECT_EQ(e.Perform(GM_INPUTCHAR, 0, static_cast<unsigned char>(c)), 1);
  }
  static void Key(ui::TWinControl& c, uint8_t vk, bool alt = false) {
    c.Perform(ui::CN_KEYDOWN, vk, ui::MakeKeyLParam(1, 0, alt ? ui::KF_ALTDOWN : 0));
  }

  ui::testing::TManualClock ticks;
  TTargetForm form;
};

TEST_F(Editors, NumericEntryRules) {
  const struct {
    const char* start;
    bool editFloat, cents, clearOnFirst;
    const char* typed;
    const char* text;
  } cases[] = {
      {"", false, false, false, "123", "123"},
      {"", false, false, false, "1.5", "15"},         // no decimals: the separator is not taken
      {"", true, false, false, "1.5.2", "1.52"},      // a second separator is refused
      {"", true, false, false, "12D3", "13"},         // "D" is the backspace
      {"", true, true, false, "12345", "123.45"},     // cents fill from the right
      {"", true, true, false, "5", "0.05"},
      {"", true, true, false, "1.", "1.00"},          // the separator in cents entry: two zeros follow
      {"77", false, false, true, "12", "12"},         // the first character replaces, the second extends
      {"77", false, false, false, "1", "771"},
      {"", false, false, false, "a+-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* e = Place<TNumEditor>(gfx::Bounds(10, 10, 150, 40));
    e->SetEditFloat(c.editFloat);
    e->SetCentsEntry(c.cents);
    e->SetClearOnFirstChar(c.clearOnFirst);
    e->SetText(c.start);
    EXPECT_FALSE(e->Typing());
    Keypad(*e, c.typed);
    EXPECT_EQ(e->Text(), c.text);
    delete e;
  }
}

TEST_F(Editors, KeysOfTheNumericEditor) {
  auto* e = Place<TNumEditor>(gfx::Bounds(10, 10, 150, 40));
  auto* next = Place<TNumEditor>(gfx::Bounds(10, 60, 150, 40));
  e->SetEditFloat(true);
  e->SetFocus();
  ui::ProcessAllMessages();
  for (int vk : {int{'4'}, ui::VK_NUMPAD0 + 2, int{ui::VK_DECIMAL}, int{'5'}, int{ui::VK_BACK}, int{ui::VK_OEM_PERIOD}, int{'7'}}) Key(*e, static_cast<uint8_t>(vk));
  EXPECT_EQ(e->Text(), "42.7");
  EXPECT_TRUE(e->Typing());
  EXPECT_TRUE(e->Modified());
  Key(*e, ui::VK_DELETE);
  EXPECT_EQ(e->Text(), "");
  e->SetReadOnly(true);
  Key(*e, '9');
  EXPECT_EQ(e->Text(), "");
  e->SetReadOnly(false);

  // Enter without a handler moves the focus on as Tab would; a handler that clears GoNextField keeps it.
  Key(*e, ui::VK_RETURN);
  ui::ProcessAllMessages();
  EXPECT_TRUE(next->Focused());
  Handlers h;
  next->OnEnterKey = TOnEnterKey::Bind<&Handlers::EnterKeepsFocus>(&h);
  Key(*next, ui::VK_RETURN);
  ui::ProcessAllMessages();
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(h.enters, 1);

  // F11 without OnShowList goes the panel's way, up to the form; Alt+F11 calls OnShowList2.
  form.questions = 0;
  Key(*next, ui::VK_F11);
  EXPECT_EQ(form.questions, 1);
  EXPECT_EQ(form.asked.Msg, ui::CN_KEYDOWN);
  EXPECT_EQ(form.asked.WParam, ui::VK_F11);
  next->OnShowList = classes::TNotifyEvent::Bind<&Handlers::ShowList>(&h);
  next->OnShowList2 = classes::TNotifyEvent::Bind<&Handlers::ShowList2>(&h);
  Key(*next, ui::VK_F11);
  Key(*next, ui::VK_F11, true);
  EXPECT_EQ(h.lists, 1);
  EXPECT_EQ(h.lists2, 1);
}

TEST_F(Editors, ChangesLimitsDecimalsAndPasswords) {
  auto* e = Place<TNumEditor>(gfx::Bounds(10, 10, 150, 40));
  Handlers h;
  e->OnChange = TOnChangeText::Bind<&Handlers::RefuseX>(&h);
  e->OnChanged = classes::TNotifyEvent::Bind<&Handlers::Changed>(&h);
  e->SetText("12");
  e->SetText("1X");  // refused: nothing changes
  EXPECT_EQ(e->Text(), "12");
  EXPECT_EQ(h.changes, 1);

  e->SetMaxLength(3);
  e->SetText("98765");
  EXPECT_EQ(e->Text(), "987");
  e->SetMaxLength(2);
  EXPECT_EQ(e->Text(), "98");
  e->SetMaxLength(0);  // no limit: the text stays
  EXPECT_EQ(e->Text(), "98");

  const struct {
    const char* text;
    const char* rounded;
  } rounding[] = {{"2.5", "2"}, {"3.5", "4"}, {"7.49", "7"}, {"1.2.3", ""}, {"12", "12"}};
  for (const auto& r : rounding) {
    e->SetEditFloat(true);
    e->SetText(r.text);
    e->SetEditFloat(false);
    EXPECT_EQ(e->Text(), r.rounded) << r.text;
  }

  e->SetText("1234");
  EXPECT_TRUE(classes::FindProperty(e, "Text")->IsStored(e));
  e->SetPasswordChar('*');
  EXPECT_EQ(e->DisplayText(), "****");
  EXPECT_FALSE(classes::FindProperty(e, "Text")->IsStored(e));  // a secret stays out of streams
  EXPECT_FALSE(e->IsEmpty());
  e->SetText("  ");
  EXPECT_TRUE(e->IsEmpty());
}

TEST_F(Editors, FocusWidensTheBorderWithoutMovingTheText) {
  auto* e = Place<TNumEditor>(gfx::Bounds(10, 10, 150, 40));
  e->SetBorderWidth(1);
  const TRect before = e->ClientRect();
  EXPECT_EQ(before, gfx::Rect(6, 1, 144, 39));
  e->SetFocus();
  ui::ProcessAllMessages();
  EXPECT_EQ(e->BorderWidth(), 3);
  EXPECT_EQ(e->SavedBorderWidth(), 1);
  EXPECT_EQ(e->ClientRect(), before);
  EXPECT_EQ(testing::PixelAt(*e, 2, 20), ResolveColor(e->BorderColor()));
  form.FocusControl(nullptr);
  e->Perform(GM_FOCUSCHANGED, 0);
  ui::ProcessAllMessages();
  EXPECT_EQ(e->BorderWidth(), 1);
  EXPECT_EQ(e->SavedBorderWidth(), -1);
  EXPECT_EQ(testing::PixelAt(*e, 2, 20), ResolveColor(e->Color()));
}

TEST_F(Editors, TheTextEditorTypesItsLayoutsLetters) {
  auto* e = Place<TGEditor>(gfx::Bounds(10, 10, 200, 40));
  e->SetFocus();
  ui::ProcessAllMessages();
  for (uint8_t vk : {uint8_t{'Q'}, ui::VK_OEM_7, ui::VK_OEM_PLUS, ui::VK_SEPARATOR, uint8_t{'5'}}) ui::PressKey(vk);
  ui::ProcessAllMessages();
  EXPECT_EQ(e->Text(), "\xC9\xDD=|5");  // Й Э = | 5 in Windows-1251
  SecondLayoutActive = true;
  for (uint8_t vk : {uint8_t{'Q'}, ui::VK_OEM_7}) ui::PressKey(vk);
  ui::ProcessAllMessages();
  EXPECT_EQ(e->Text(), "\xC9\xDD=|5Q\"");
  EXPECT_EQ(e->CaretPos(), 8);

  // Editing keys move the caret and delete around it.
  const struct {
    uint8_t vk;
    const char* text;
    int32_t caret;
  } steps[] = {{ui::VK_HOME, "\xC9\xDD=|5Q\"", 1}, {ui::VK_DELETE, "\xDD=|5Q\"", 1}, {ui::VK_RIGHT, "\xDD=|5Q\"", 2},
               {ui::VK_BACK, "=|5Q\"", 1},         {ui::VK_END, "=|5Q\"", 6},     {ui::VK_LEFT, "=|5Q\"", 5},
               {'Z', "=|5QZ\"", 6},                {ui::VK_END, "=|5QZ\"", 7},    {ui::VK_DELETE, "=|5QZ", 7}};
  for (const auto& s : steps) {
    Key(*e, s.vk);
    EXPECT_EQ(e->Text(), s.text) << int(s.vk);
    EXPECT_EQ(e->CaretPos(), std::min<int32_t>(s.caret, static_cast<int32_t>(e->Text().Length()) + 1)) << int(s.vk);
  }

  // Read-only: Backspace still deletes, typed letters do not arrive.
  e->SetReadOnly(true);
  Key(*e, ui::VK_BACK);
  Key(*e, 'W');
  EXPECT_EQ(e->Text(), "=|5Q");
}

TEST_F(Editors, TheCaretSitsUnderTheCharacterItStandsBefore) {
  auto* e = Place<TGEditor>(gfx::Bounds(10, 10, 200, 40));
  e->SetColor(gfx::clWhite);
  e->SetText("AB");
  e->SetFocus();
  ui::ProcessAllMessages();
  // After the last character: as wide as "1", at the text's end, 5 above the client bottom.
  e->Font()->ApplyCharset();
  const gfx::TFont& font = e->Font()->Font();
  const TRect client = e->ClientRect();
  const TRect expected = gfx::Bounds(client.left + gfx::MeasureText(font, "AB").width, client.bottom - 5,
                                     gfx::MeasureText(font, "1").width, TGEditor::kCaretHeight);
  EXPECT_EQ(e->CaretPos(), 3);
  EXPECT_EQ(e->CaretRect(), expected);
  TRect shown;
  ASSERT_TRUE(ui::CaretShowing(shown));
  const gfx::TPoint origin = e->ClientToScreen({0, 0});
  EXPECT_EQ(shown, gfx::Offset(expected, origin.x, origin.y));
  // On the screen the caret inverts the white face under it.
  gfx::TBitmap screen = ui::Screenshot();
  EXPECT_EQ(screen.Pixel(shown.left, shown.top), gfx::clBlack);
  EXPECT_EQ(screen.Pixel(shown.right - 1, shown.bottom - 1), gfx::clBlack);
  EXPECT_EQ(screen.Pixel(shown.left, shown.top - 1), gfx::clWhite);
  EXPECT_EQ(screen.Pixel(shown.right, shown.top), gfx::clWhite);
  ui::SaveScreenshot(ui::testing::OutputPath("editor_caret.png").c_str());

  // Before a character: as wide as that character.
  Key(*e, ui::VK_HOME);
  EXPECT_EQ(e->CaretRect(), gfx::Bounds(client.left, client.bottom - 5, gfx::MeasureText(font, "A").width, 2));
  ASSERT_TRUE(ui::CaretShowing(shown));
  EXPECT_EQ(shown.left, origin.x + client.left);
}

}  // namespace
}  // namespace components

namespace components {
namespace {

TEST_F(Editors, ArrowsMoveTheFocusFromEditorToEditorPastTheirCaptions) {
  // Caption, amount, caption, guest, caption, count: the arrows never leave the focus on a caption, where it would
  // not show (and typed characters would then go elsewhere).
  std::vector<ui::TWinControl*> order;
  auto caption = [&](int y) {
    auto* l = Place<TGLabel>(gfx::Bounds(10, y, 200, 20));
    l->SetCaption("Caption");
    order.push_back(l);
  };
  caption(0);
  auto* amount = Place<TNumEditor>(gfx::Bounds(10, 22, 200, 30));
  order.push_back(amount);
  caption(60);
  auto* guest = Place<TGEditor>(gfx::Bounds(10, 82, 200, 30));
  order.push_back(guest);
  caption(120);
  auto* count = Place<TNumEditor>(gfx::Bounds(10, 142, 200, 30));
  order.push_back(count);
  for (size_t i = 0; i < order.size(); ++i) order[i]->SetTabOrder(static_cast<int>(i));
  amount->SetFocus();
  const struct {
    uint8_t key;
    ui::TWinControl* reaches;
  } steps[] = {{ui::VK_DOWN, guest}, {ui::VK_DOWN, count}, {ui::VK_RIGHT, amount}, {ui::VK_UP, count},
               {ui::VK_LEFT, guest}, {ui::VK_UP, amount}, {ui::VK_UP, count}};
  for (const auto& step : steps) {
    ui::PressKey(step.key);
    ui::ProcessAllMessages();
    EXPECT_EQ(form.ActiveControl(), step.reaches) << int{step.key};
  }
  // The guest editor keeps its left and right arrows for the caret.
  guest->SetFocus();
  ui::PressKey(ui::VK_LEFT);
  ui::ProcessAllMessages();
  EXPECT_EQ(form.ActiveControl(), guest);
}

}  // namespace
}  // namespace components

namespace components {
namespace {

// Columns of the editor (its own coordinates, from `from` up to `to`, inside its border) in which the text has ink,
// as the screen shows it (the caret's rows left out).
std::vector<int32_t> InkColumns(const TGEditor& e, int32_t from, int32_t to) {
  std::vector<int32_t> columns;
  const TRect client = e.ClientRect();
  const int32_t border = e.BorderWidth();
  for (int32_t x = std::max(from, border); x < std::min(to, e.Width() - border); ++x)
    for (int32_t y = std::max(client.top, border); y < client.bottom - 6; ++y)
      if (testing::PixelAt(e, x, y) != gfx::clWhite) {
        columns.push_back(x);
        break;
      }
  return columns;
}

TEST_F(Editors, AWideTextScrollsToKeepTheCaretInViewAndBackAsItShrinks) {
  auto* e = Place<TGEditor>(gfx::Bounds(10, 10, 150, 40));
  e->SetColor(gfx::clWhite);
  e->SetBorderWidth(0);
  SecondLayoutActive = true;
  e->SetFocus();
  const TRect client = e->ClientRect();
  const gfx::TPoint origin = e->ClientToScreen({0, 0});
  // Ten letters fit; past the right edge the text moves left and the caret stays at the end, inside.
  for (int i = 0; i < 30; ++i) Key(*e, 'W');
  ui::ProcessAllMessages();
  EXPECT_GT(e->ScrollX(), 0);
  TRect caret;
  ASSERT_TRUE(ui::CaretShowing(caret));
  EXPECT_GE(caret.left, origin.x + client.left);
  EXPECT_LE(caret.right, origin.x + client.right);
  EXPECT_GE(caret.left, origin.x + client.right - 30) << "the caret sits at the right edge";
  EXPECT_FALSE(InkColumns(*e, caret.left - origin.x - 10, caret.left - origin.x).empty()) << "the last letter shows";
  EXPECT_TRUE(InkColumns(*e, 0, client.left).empty()) << "nothing is drawn left of the client rectangle";
  EXPECT_TRUE(InkColumns(*e, client.right, e->Width()).empty()) << "nor right of it";
  ui::SaveScreenshot(e->Handle(), ui::testing::OutputPath("editor_scrolled.png").c_str());

  // Home shows the start again; End the end.
  Key(*e, ui::VK_HOME);
  ui::ProcessAllMessages();
  EXPECT_EQ(e->ScrollX(), 0);
  ASSERT_TRUE(ui::CaretShowing(caret));
  EXPECT_EQ(caret.left, origin.x + client.left);
  EXPECT_FALSE(InkColumns(*e, client.left, client.left + 3).empty()) << "the first W starts at the left";
  Key(*e, ui::VK_END);
  ui::ProcessAllMessages();
  const int32_t scrolled = e->ScrollX();
  EXPECT_GT(scrolled, 0);

  // Deleting from the end scrolls back, a letter at a time, until the text fits and starts at the left again.
  Key(*e, ui::VK_BACK);
  ui::ProcessAllMessages();
  EXPECT_LT(e->ScrollX(), scrolled);
  for (int i = 0; i < 25; ++i) Key(*e, ui::VK_BACK);
  ui::ProcessAllMessages();
  EXPECT_EQ(e->Text(), "WWWW");
  EXPECT_EQ(e->ScrollX(), 0);
  EXPECT_FALSE(InkColumns(*e, client.left, client.left + 3).empty());
  ASSERT_TRUE(ui::CaretShowing(caret));
  e->Font()->ApplyCharset();
  EXPECT_EQ(caret.left, origin.x + client.left + gfx::MeasureText(e->Font()->Font(), "WWWW").width);
  // Text set by code starts at the left.
  e->SetText(rtl::AnsiString(std::string(40, 'M')));
  ui::ProcessAllMessages();
  EXPECT_EQ(e->ScrollX(), 0);
  EXPECT_FALSE(InkColumns(*e, client.left, client.left + 3).empty());
}

}  // namespace
}  // namespace components
