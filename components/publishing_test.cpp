// The component classes registered for the object stream and the properties they publish, in stream order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/buttons.h"
#include "components/labels.h"
#include "components/numeditor.h"
#include "components/progressbar.h"
#include "components/registration.h"
#include "components/statictext.h"
#include "components/texteditor.h"
#include "components/timelabel.h"
#include "platform/classes/registry.h"

namespace components {
namespace {

using Names = std::vector<std::string>;

// Keeps the order in which Properties() yields the entries, so comparing the result checks stream
// order as well as names.
Names Published(const classes::TClass* cls) {
  Names names;
  for (const classes::PropInfo* p : cls->Properties()) names.emplace_back(p->Name());
  return names;
}

// Takes a by value and appends to that copy, so a shared list passed in stays unchanged and can be
// extended again for another class.
Names Join(Names a, const Names& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The component's own Name and Tag come first; a class that publishes Tag again keeps it in that place.
const Names kBasePanel = {"Name", "Tag", "Color",   "BorderColor", "Left",        "Top",         "Width",      "Height",
                          "ShadowWidth", "OnClick", "BorderWidth", "OnShow",      "OnHide",     "OnFocus",
                          "OnLostFocus", "OnCNKeyDown", "OnOperation", "Visible", "Align",      "Anchors",
                          "TabStop",     "TabOrder",    "Enabled"};
// Objects of one source file are initialised from top to bottom, so each list has to stay below
// the one it extends; otherwise it would copy a vector not yet constructed.
const Names kFontPanel = Join(kBasePanel, {"Font"});
const Names kLabel = Join(kFontPanel, {"HorAlign", "VerAlign", "Caption", "PanelStyle", "Hint", "HintColor",
                                       "UseGlobalHintColor"});
// Extends kBasePanel directly, so buttons have no Font entry: 23 base names and 15 more make 38.
const Names kButton = Join(kBasePanel, {"Text", "ButtonStyle", "ButtonLayout", "GradColor", "FontColor", "FontType",
                                        "Picture", "ImageIndex", "Transparent", "ObjID", "OnButtonPress",
                                        "OnDestroy", "OnButtonPressNotify", "OnLabelDraw", "OnDraw"});

// Spells out the expected names instead of deriving them from a parent's Properties(), so a
// property added, dropped or moved in a shared base fails for each class built on it. For
// TGProgressBar the list is the 23 base names followed by its own 4, 27 in all.
TEST(Publishing, EveryClassPublishesItsPropertiesInStreamOrder) {
  const struct {
    const classes::TClass* cls;
    // The whole list, inherited names included; TButtonLabel's extends none of the shared lists
    // and has no Name or Tag.
    Names names;
  } cases[] = {
      {TGLabel::StaticClass(), kLabel},
      {TTimeLabel::StaticClass(), Join(kLabel, {"Blink"})},
      {TGStaticText::StaticClass(),
       Join(kFontPanel, {"Lines", "LineHeight", "HorAlign", "VerAlign", "PanelStyle", "OnTradeObject", "WordWrap"})},
      {TNumEditor::StaticClass(),
       Join(kFontPanel, {"ReadOnly", "MaxLength", "Text", "PanelStyle", "EditFloat", "OnChange", "OnChanged",
                         "OnShowList", "OnShowList2", "OnEnterKey", "OnTradeObject", "PasswordChar",
                         "ClearOnFirstChar"})},
      {TGEditor::StaticClass(),
       Join(kFontPanel, {"ReadOnly", "MaxLength", "Text", "PanelStyle", "OnChange", "OnChanged", "OnShowList",
                         "OnShowList2", "OnEnterKey", "OnTradeObject", "PasswordChar", "Hint", "HintColor",
                         "UseGlobalHintColor", "ClearOnFirstChar"})},
      {TGBMPPanel::StaticClass(), Join(kBasePanel, {"Picture", "Transparent", "HorAlign", "VerAlign", "PanelStyle",
                                                    "ImageType", "ImageIndex", "OnTradeObject"})},
      {TGButton::StaticClass(), Join(kButton, {"BLabel"})},
      {TGMNButton::StaticClass(), kButton},
      {TGStatusBar::StaticClass(),
       Join(kButton, {"DefCaption", "HorAlign", "VerAlign", "Caption", "PanelStyle", "FontBold"})},
      {TGProgressBar::StaticClass(), Join(kBasePanel, {"Position", "Min", "Max", "SelColor"})},
      {TButtonLabel::StaticClass(), {"Number", "Font", "Visible", "LabelVisible", "Color", "Width"}},
  };
  // Vector equality needs the same length and order. EXPECT carries on after a mismatch, so one
  // run reports each class that differs.
  for (const auto& c : cases) EXPECT_EQ(Published(c.cls), c.names) << c.cls->ClassName();
  // Declared defaults.
  EXPECT_EQ(classes::FindProperty(TTimeLabel::StaticClass(), "Blink")->Default(), 1);
  EXPECT_EQ(classes::FindProperty(TGButton::StaticClass(), "Tag")->Default(), 0);
}

// Registration is shared by the whole process, so the test loads the library itself and unloads it
// again. The order of the names is free here, as only lookup by name is checked.
TEST(Publishing, TheLibraryRegistersItsElevenClassesAndForgetsThemAtItsEnd) {
  const char* names[] = {"TGPanel",    "TGLabel",   "TGStaticText", "TNumEditor", "TGEditor",     "TTimeLabel",
                         "TGBMPPanel", "TGButton",  "TGMNButton",   "TGStatusBar", "TGProgressBar"};
  LoadComponentLibrary();
  for (const char* n : names) {
    const classes::TClass* cls = classes::GetClass(n);
    // Ends the test on null, since the next line dereferences the class.
    ASSERT_NE(cls, nullptr) << n;
    EXPECT_EQ(cls->ClassName(), n);
  }
  UnloadComponentLibrary();
  for (const char* n : names) EXPECT_EQ(classes::GetClass(n), nullptr) << n;
}

}  // namespace
}  // namespace components
