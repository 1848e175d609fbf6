// Helpers of the component library's tests: a host's form that answers GM_GETTARGET, and the screen's pixels.
#pragma once

#include <functional>
#include <vector>

#include "components/buttons.h"
#include "components/gmessages.h"
#include "components/numeditor.h"
#include "components/panels.h"
#include "components/texteditor.h"
#include "platform/gfx/bitmap.h"
#include "platform/classes/reflection.h"
#include "platform/ui/form.h"

namespace components::testing {

// A form as a host builds it: it answers GM_GETTARGET with the window of `target` (0 while null; `choose`, when
// set, picks the target instead), counts the questions, and keeps every other message of the library and every
// key-down notification that reaches it. The library's messages it keeps it answers with `answer`.
class TTargetForm : public ui::TForm {
  ORB_CLASS(TTargetForm, ui::TForm)

 public:
  TTargetForm();
  void WndProc(ui::TMessage& m) override;

  ui::TWinControl* target = nullptr;
  std::function<ui::TWinControl*(const ui::TMessage& toDeliver)> choose;
  ui::LRESULT answer = 0;
  int questions = 0;
  // The message of the last question.
  ui::TMessage asked;
  std::vector<ui::TMessage> received;
  // How many received messages have the number.
  int Count(uint32_t msg) const;
};

// A host's form class that publishes its place and colour, as host forms do, so that a form read from a stream
// takes the place it was written with.
class TSampleForm : public TTargetForm {
  ORB_CLASS(TSampleForm, TTargetForm)

 public:
  TSampleForm() = default;
  static void Publish(classes::Publisher<TSampleForm>& p);
};

// A host's form of 400 x 300 with a numeric editor `amount`, which is the target, a text editor `guest`, and the
// keypad buttons "4", "2" and "7" under them: a touch sends the button's caption up to the form as GM_INPUTCHAR,
// and the form names the editor that takes it. Shown, on no screen yet.
class TKeypadForm : public TTargetForm {
  ORB_CLASS(TKeypadForm, TTargetForm)

 public:
  TKeypadForm();

  TNumEditor* amount = nullptr;
  TGEditor* guest = nullptr;
  std::vector<TGButton*> keys;

 private:
  void Press(classes::TObject* sender);
};

// A TGPanel owned by the form on `parent`, with its bounds, style, border and shadow widths and colour.
TGPanel* AddPanel(ui::TForm& form, ui::TWinControl* parent, const char* name, gfx::TRect bounds, TPanelStyle style,
                  int32_t border, int32_t shadow, gfx::TColor color);

// Fills the form (placed at the screen's corner, 560 x 300) with named panels of every style: borders, bevels of
// one and more rings, gradients, pressed faces, panels inside panels, an aligned strip and a fallback colour.
void BuildPanelSample(TSampleForm& form);

// The screen's pixel at client (x, y) of the control.
gfx::TColor PixelAt(const ui::TControl& control, int32_t x, int32_t y);

}  // namespace components::testing
