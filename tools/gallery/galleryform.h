// The gallery's form: a touch-screen form of the component library, read from a component stream file (or built
// by MakeSampleForm, which is how the repository's sample was made). The form answers GM_GETTARGET with the editor
// that should take typed characters, so that keypad buttons type into it through GM_INPUTCHAR, and publishes the
// methods its buttons' events name in the stream.
#pragma once

#include <cstdint>
#include <vector>

#include "components/buttons.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace gallery {

class TGalleryForm : public ui::TForm {
  ORB_CLASS(TGalleryForm, ui::TForm)

 public:
  explicit TGalleryForm(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGalleryForm>& p);
  void WndProc(ui::TMessage& m) override;

  // A keypad button: its caption's first character goes to the target editor as GM_INPUTCHAR; "<" is Backspace,
  // which a text editor takes as its key and a numeric editor as the character "D".
  void KeypadPress(classes::TObject* sender);
  // The pay button: the progress bar (named "Progress") moves a tenth on, the status bar ("Status") tells it.
  void PayPress(classes::TObject* sender);

  // The editor typed characters go to: the focused editor, else the component named "Amount".
  ui::TWinControl* InputTarget() const;

  // The gallery's handler of exceptions that the event loop's work lets out (an amount too large for cents entry,
  // say): the message goes into the status bar ("Status") and, as the platform reports it, to the standard error
  // stream; the loop goes on.
  void ShowError(const ui::TLoopException& e);
};

// Makes the form's ShowError the event loop's exception handler while it lives.
class TGalleryErrors {
 public:
  explicit TGalleryErrors(TGalleryForm& form);
  ~TGalleryErrors();
  TGalleryErrors(const TGalleryErrors&) = delete;
  TGalleryErrors& operator=(const TGalleryErrors&) = delete;
};

// Fills `form` with the sample: a keypad on a panel, a numeric and a text editor, labels, a clock, a static text,
// a progress bar, a picture, buttons and a status bar.
void MakeSampleForm(TGalleryForm& form);

// One step of what the headless gallery does: a touch at a point of the screen, or a key pressed by its place (a US
// keyboard's virtual key).
struct TGalleryStep {
  bool touch = false;
  gfx::TPoint point;
  uint8_t key = 0;
};
// The steps on the form as it lies now: touches on the keypad (1 2 3 . 4 5 6 and the backspace, so the amount reads
// 123.45), a touch on the guest editor, the keys V F R C B V (the Russian layout makes them "МАКСИМ"), and a touch
// on the pay button.
std::vector<TGalleryStep> TouchAndTypeSteps(TGalleryForm& form);
// What the headless gallery does: the steps through the platform's input, each handled before the next.
void TouchAndType(TGalleryForm& form);

// Reads the form from a component stream file (one-stream layout) / writes it to one.
void LoadForm(TGalleryForm& form, const rtl::AnsiString& path);
void SaveForm(TGalleryForm& form, const rtl::AnsiString& path);

}  // namespace gallery
