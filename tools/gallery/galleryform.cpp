/*
 * Drives a touch form in which an on-screen keypad types into whichever editor has the focus, and
 * builds, loads, saves and plays input into a sample of it. A key press sends the key's character
 * as a message from the button; the form, asked for the target, answers with an editor's handle.
 * Handlers and input steps look controls up by component name when they run, so the names given in
 * the sample are part of the contract. The same handlers serve a form built in code and one read
 * from a stream, where they are bound through their published names.
 */
#include "tools/gallery/galleryform.h"

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "components/labels.h"
#include "components/numeditor.h"
#include "components/panels.h"
#include "components/progressbar.h"
#include "components/statictext.h"
#include "components/texteditor.h"
#include "components/timelabel.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"

namespace gallery {

using namespace components;

TGalleryForm::TGalleryForm(classes::TComponent* owner) : TForm(owner) {
  // The sample's places are written for this size: its status bar is 640 wide and ends at 360 + 40
  // = 400.
  SetBounds(0, 0, 640, 400);
  SetColor(gfx::RGB(44, 62, 80));
}

// A form stream refers to the handlers by these strings, and that is how the keys of a loaded form
// come to work. Renaming one means writing the sample stream anew.
void TGalleryForm::Publish(classes::Publisher<TGalleryForm>& p) {
  p.Property("Color", &TGalleryForm::Color, &TGalleryForm::SetColor).Type(classes::ColorTypeInfo());
  p.Property("Width", &TGalleryForm::Width, &TGalleryForm::SetWidth);
  p.Property("Height", &TGalleryForm::Height, &TGalleryForm::SetHeight);
  p.Method<&TGalleryForm::KeypadPress>("KeypadPress");
  p.Method<&TGalleryForm::PayPress>("PayPress");
}

// The guest's text editor passes this cast too, so keypad input follows the focus between both
// editors. With the focus elsewhere, or nowhere yet, Amount takes the input; without such a
// control the result is null, which WndProc turns into 0.
ui::TWinControl* TGalleryForm::InputTarget() const {
  if (auto* editor = classes::As<TCustomNumEditor>(ActiveControl())) return editor;
  return classes::As<ui::TWinControl>(FindComponent("Amount"));
}

void TGalleryForm::WndProc(ui::TMessage& m) {
  if (m.Msg == GM_GETTARGET) {
    ui::TWinControl* target = InputTarget();
    // A target without a window handle counts as no target. The early return keeps the inherited
    // procedure from touching the answer.
    m.Result = target && target->HandleAllocated() ? target->Handle() : 0;
    return;
  }
  TForm::WndProc(m);
}

void TGalleryForm::KeypadPress(classes::TObject* sender) {
  auto* button = classes::As<TGCustomButton>(sender);
  // The first character is read below and the message needs a window to start from, so an empty
  // caption or a button without a handle ends the press here.
  if (!button || button->Text().IsEmpty() || !button->HandleAllocated()) return;
  char c = button->Text()[0];
  if (c == '<') {
    // Backspace as each editor understands it: the text editor by its key, the numeric editor by the character "D".
    if (auto* text = classes::As<TGEditor>(InputTarget())) {
      text->Perform(ui::CN_KEYDOWN, ui::VK_BACK, ui::MakeKeyLParam(1, 0, 0));
      return;
    }
    c = 'D';
  }
  // Routed up from the button to the form, which names the editor that takes it.
  ui::SendMessage(button->Handle(), GM_INPUTCHAR, 0, static_cast<unsigned char>(c));
}

void TGalleryForm::PayPress(classes::TObject*) {
  auto* progress = classes::As<TGProgressBar>(FindComponent("Progress"));
  auto* status = classes::As<TGStatusBar>(FindComponent("Status"));
  if (!progress) return;
  // One press adds a tenth of Max, and a press on a full bar starts again from 0: with Max 100, 40
  // becomes 50 and 100 becomes 0. The division is an integer one, so Max has to be at least 10 for
  // the bar to move.
  progress->SetPosition(progress->Position() >= progress->Max() ? 0 : progress->Position() + progress->Max() / 10);
  if (status)
    status->SetText(rtl::AnsiString("Paid ") + rtl::IntToStr(progress->Position()) + " of " + rtl::IntToStr(progress->Max()));
}

// The status bar gets the bare message; the general report follows even when the form has no
// status bar.
void TGalleryForm::ShowError(const ui::TLoopException& e) {
  if (auto* status = classes::As<TGStatusBar>(FindComponent("Status"))) status->SetText(e.message);
  ui::ShowException(e);
}

TGalleryErrors::TGalleryErrors(TGalleryForm& form) {
  // The handler keeps a reference to the form, so this object must be destroyed before the form:
  // declare it after the form in the same scope. The destructor clears the handler and does not
  // bring back an earlier one.
  ui::SetExceptionHandler([&form](const ui::TLoopException& e) { form.ShowError(e); });
}

TGalleryErrors::~TGalleryErrors() { ui::SetExceptionHandler(nullptr); }

namespace {

// The form is the owner even of a control that lies in a panel, which is why
// form.FindComponent("Key7") finds a key of the keypad. The bounds are relative to the parent.
template <class C>
C* Make(TGalleryForm& form, ui::TWinControl* parent, const char* name, int x, int y, int w, int h) {
  auto* c = new C(&form);
  c->SetName(name);
  c->SetBounds(x, y, w, h);
  c->SetParent(parent);
  return c;
}

// A small picture of a cup, drawn here so that the sample carries its own bitmap.
void DrawCup(ui::TBitmap& picture) {
  gfx::TBitmap image(48, 48);
  gfx::TCanvas c(image);
  c.Brush().Color = gfx::RGB(255, 0, 255);  // the transparent colour (the bottom-left pixel)
  // Later shapes must leave the pixel at x 0, y 47 alone, since its colour marks what is
  // transparent.
  c.FillRect({0, 0, 48, 48});
  c.Brush().Color = gfx::RGB(250, 250, 245);
  c.FillRect({10, 14, 34, 40});
  // Three bars form the handle and leave its middle, x 34 to 38 and y 24 to 28, in the transparent
  // colour.
  c.FillRect({34, 20, 42, 24});
  c.FillRect({38, 20, 42, 32});
  c.FillRect({34, 28, 42, 32});
  c.Brush().Color = gfx::RGB(120, 72, 40);
  c.FillRect({12, 16, 32, 22});
  c.Brush().Color = gfx::RGB(200, 200, 195);
  c.FillRect({6, 40, 38, 43});
  c.Pen().Color = gfx::RGB(170, 170, 170);
  c.MoveTo(16, 4);
  c.LineTo(16, 11);
  c.MoveTo(22, 2);
  c.LineTo(22, 11);
  c.MoveTo(28, 4);
  c.LineTo(28, 11);
  picture.SetImage(image);
}

}  // namespace

// A test compares the saved result byte for byte with the committed stream, so a change to a value
// here also needs that file rewritten, and usually the reference picture.
void MakeSampleForm(TGalleryForm& form) {
  form.SetName("Gallery");

  // A label's gradient starts near white (a label does not carry a GradColor of its own) and ends in Color: a light
  // face under dark text reads from the top to the bottom.
  auto* title = Make<TGLabel>(form, &form, "Title", 10, 10, 450, 36);
  title->SetPanelStyle(ps3dGrad);
  title->SetColor(gfx::RGB(150, 185, 230));
  title->Font()->SetFontType(ftProp20);
  title->Font()->SetBold(true);
  title->Font()->SetColor(gfx::RGB(16, 42, 92));
  title->SetHorAlign(thCenter);
  title->SetVerAlign(tvCenter);
  title->SetCaption("Orbelin touch gallery");

  auto* clock = Make<TTimeLabel>(form, &form, "Clock", 470, 10, 160, 36);
  clock->SetPanelStyle(ps3d);
  clock->SetShadowWidth(1);
  clock->SetColor(gfx::RGB(30, 30, 30));
  clock->Font()->SetFontType(ftProp24);
  clock->Font()->SetColor(gfx::RGB(120, 230, 120));
  clock->SetHorAlign(thCenter);
  clock->SetVerAlign(tvCenter);

  // Captions line up with the text of their editors (their border and the editors' five pixels of margin).
  auto* amountCaption = Make<TGLabel>(form, &form, "AmountCaption", 16, 56, 204, 20);
  amountCaption->SetColor(form.Color());
  amountCaption->Font()->SetFontType(ftProp13);
  amountCaption->Font()->SetColor(gfx::RGB(220, 220, 220));
  amountCaption->SetCaption("Amount");

  auto* amount = Make<TNumEditor>(form, &form, "Amount", 10, 78, 210, 40);
  amount->SetColor(gfx::clWhite);
  amount->SetBorderWidth(1);
  amount->SetBorderColor(gfx::RGB(52, 101, 164));
  amount->Font()->SetFontType(ftProp24);
  amount->SetEditFloat(true);
  amount->SetMaxLength(9);

  auto* keypad = Make<TGPanel>(form, &form, "Keypad", 10, 126, 210, 224);
  keypad->SetPanelStyle(ps3d);
  keypad->SetShadowWidth(1);
  keypad->SetColor(gfx::RGB(85, 87, 83));
  static constexpr const char* kKeys[12] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "<"};
  for (int i = 0; i < 12; ++i) {
    const int row = i / 3, col = i % 3;
    // Row by row, relative to the keypad: i = 7 is row 2, column 1, so Key2 lies at x 72, y 112.
    // The steps of 66 and 53 leave four pixels between keys. The dot and the backspace get names
    // in letters, by which the input steps find them.
    auto* key = Make<TGButton>(form, keypad, (std::string("Key") + (i == 9 ? "Dot" : i == 11 ? "Back" : kKeys[i])).c_str(),
                               6 + col * 66, 6 + row * 53, 62, 49);
    key->SetButtonLayout(i == 11 ? blGrad : bl3D);
    key->SetColor(i == 11 ? gfx::RGB(204, 0, 0) : gfx::RGB(186, 189, 182));
    key->SetGradColor(i == 11 ? gfx::RGB(239, 41, 41) : gfx::RGB(186, 189, 182));
    // The caption is also the input: KeypadPress sends its first character and takes "<" as
    // backspace.
    key->SetText(kKeys[i]);
    key->OnButtonPress = TOnButtonPress::Bind<&TGalleryForm::KeypadPress>(&form);
  }

  auto* nameCaption = Make<TGLabel>(form, &form, "NameCaption", 236, 56, 244, 20);
  nameCaption->SetColor(form.Color());
  nameCaption->Font()->SetFontType(ftProp13);
  nameCaption->Font()->SetColor(gfx::RGB(220, 220, 220));
  nameCaption->SetCaption("Guest");

  auto* name = Make<TGEditor>(form, &form, "Guest", 230, 78, 250, 40);
  name->SetColor(gfx::clWhite);
  name->SetBorderWidth(1);
  name->SetBorderColor(gfx::RGB(52, 101, 164));
  name->Font()->SetFontType(ftProp20);
  name->SetHint("Guest name");
  name->SetMaxLength(20);

  // The note in a frame, with room around its text.
  auto* noteFrame = Make<TGPanel>(form, &form, "NoteFrame", 230, 126, 250, 92);
  noteFrame->SetBorderWidth(1);
  noteFrame->SetColor(gfx::RGB(255, 252, 230));
  // Centred in the frame: 7 + 236 + 7 = 250 and 6 + 80 + 6 = 92.
  auto* note = Make<TGStaticText>(form, noteFrame, "Note", 7, 6, 236, 80);
  note->SetPanelStyle(psNormal);
  note->SetColor(noteFrame->Color());
  note->Font()->SetFontType(ftProp13);
  note->SetLineHeight(17);
  note->SetWordWrap(true);
  note->Lines()->Add("Touch the keys to enter an amount; the letters of the guest editor come from the Russian "
                     "layout, whatever the keyboard says.");

  auto* progress = Make<TGProgressBar>(form, &form, "Progress", 230, 226, 250, 18);
  progress->SetColor(gfx::RGB(211, 215, 207));
  progress->SetSelColor(gfx::RGB(78, 154, 6));
  progress->SetMax(100);
  // The first press of Pay makes this 50, and the reference test expects "Paid 50 of 100".
  progress->SetPosition(40);

  auto* picture = Make<TGBMPPanel>(form, &form, "Cup", 490, 56, 140, 120);
  picture->SetPanelStyle(ps3dGrad);
  picture->SetColor(gfx::RGB(117, 80, 123));
  ui::TBitmap cup;
  DrawCup(cup);
  picture->SetTransparent(true);
  picture->SetPicture(&cup);

  // A gradient button is lighter at the top, and pressed its bottom lightens by 100 a channel: a dark caption reads
  // in both.
  auto* pay = Make<TGMNButton>(form, &form, "Pay", 490, 186, 140, 80);
  pay->SetButtonLayout(blGrad);
  pay->SetColor(gfx::RGB(115, 210, 22));
  pay->SetGradColor(gfx::RGB(183, 240, 120));
  // A test holds the caption's contrast with the face beside it to at least 4.5, at rest and
  // pressed, so weigh this colour together with the two above.
  pay->SetFontColor(gfx::RGB(25, 50, 5));
  pay->SetFontType(ftProp20);
  pay->SetText("Pay and close\nthe table");
  pay->OnButtonPress = TOnButtonPress::Bind<&TGalleryForm::PayPress>(&form);

  auto* table = Make<TGButton>(form, &form, "Table", 230, 252, 250, 98);
  table->SetColor(gfx::RGB(252, 175, 62));
  table->SetButtonStyle(bsPictureLeft);
  table->SetPicture(&cup);
  table->SetTransparent(true);
  table->SetText("Table 12, hall");
  table->SetFontType(ftProp24);  // the largest kind that fits would run up to the bevel
  // The strip lies above the client rectangle, so the caption and picture have less height than
  // the button's 98.
  table->BLabel()->SetVisible(true);
  table->BLabel()->SetNumber(12);
  table->BLabel()->SetColor(gfx::RGB(206, 92, 0));
  table->BLabel()->Font()->SetFontType(ftProp13);
  table->BLabel()->Font()->SetColor(gfx::clWhite);

  auto* off = Make<TGButton>(form, &form, "Closed", 490, 276, 140, 74);
  off->SetColor(gfx::RGB(136, 138, 133));
  off->SetText("Closed");
  off->SetFontType(ftProp24);
  off->SetEnabled(false);

  // A border in the bar's own colour keeps its text off the screen's edge.
  auto* status = Make<TGStatusBar>(form, &form, "Status", 0, 360, 640, 40);
  status->SetColor(gfx::RGB(46, 52, 54));
  status->SetBorderWidth(10);
  // Read back after SetColor; in the other order the border would get the bar's earlier colour.
  status->SetBorderColor(status->Color());
  status->SetFontColor(gfx::RGB(238, 238, 236));
  status->SetFontType(ftProp16);
  status->SetHorAlign(thLeft);
  status->SetText("Ready");
}

// Touches nothing itself: the points are worked out once, so the controls must not move before the
// steps are played. The steps enter 123.456, take back the last digit to leave 123.45, type the
// guest's name and pay once.
std::vector<TGalleryStep> TouchAndTypeSteps(TGalleryForm& form) {
  std::vector<TGalleryStep> steps;
  // A negative x means the middle of the control; a name the form does not have adds no step.
  auto touch = [&](const char* name, int32_t x) {
    auto* c = classes::As<ui::TControl>(form.FindComponent(name));
    if (c) steps.push_back({true, c->ClientToScreen({x < 0 ? c->Width() / 2 : x, c->Height() / 2}), 0});
  };
  for (const char* key : {"Key1", "Key2", "Key3", "KeyDot", "Key4", "Key5", "Key6", "KeyBack"}) touch(key, -1);
  // Has to come before the letters, which go to the control with the focus.
  touch("Guest", 10);
  // These are key codes, not characters: the editor's Russian layout turns V, F, R into the bytes
  // CC C0 CA.
  for (uint8_t key : {'V', 'F', 'R', 'C', 'B', 'V'}) steps.push_back({false, {}, key});
  touch("Pay", -1);
  return steps;
}

void TouchAndType(TGalleryForm& form) {
  for (const TGalleryStep& step : TouchAndTypeSteps(form)) {
    if (step.touch) {
      ui::Click(step.point);
    } else {
      ui::PressKey(step.key);
    }
    // Handling the messages after each step lets its focus change or text arrive before the next
    // one.
    ui::ProcessAllMessages();
  }
}

// Fills a form that already exists, creating its controls from the class names in the stream; the
// tests load the component library first.
void LoadForm(TGalleryForm& form, const rtl::AnsiString& path) {
  rtl::TFileStream file(path, rtl::TFileStream::fmOpenRead);
  standart::ReadObject(&form, nullptr, file);
}

void SaveForm(TGalleryForm& form, const rtl::AnsiString& path) {
  // The stream closes as the function returns, so a caller can read the file back at once.
  rtl::TFileStream file(path, rtl::TFileStream::fmCreate);
  standart::WriteObject(&form, nullptr, file, "*");
}

}  // namespace gallery
