#include "components/registration.h"

#include "components/buttons.h"
#include "components/labels.h"
#include "components/numeditor.h"
#include "components/panels.h"
#include "components/progressbar.h"
#include "components/statictext.h"
#include "components/texteditor.h"
#include "components/timelabel.h"
#include "components/sharedbitmaps.h"
#include "components/visualcomponent.h"
#include "platform/classes/registry.h"
#include "platform/sys/system.h"

namespace components {

namespace {

// The component classes in the order they register: TGPanel, TGLabel, TGStaticText, TNumEditor, TGEditor,
// TTimeLabel, TGBMPPanel, TGButton, TGMNButton, TGStatusBar, TGProgressBar. Each takes its place here as it joins
// the library.
template <class F>
void ForEachComponentClass(F&& f) {
  for (const classes::TClass* cls :
       {TGPanel::StaticClass(), TGLabel::StaticClass(), TGStaticText::StaticClass(), TNumEditor::StaticClass(),
        TGEditor::StaticClass(), TTimeLabel::StaticClass(), TGBMPPanel::StaticClass(), TGButton::StaticClass(),
        TGMNButton::StaticClass(), TGStatusBar::StaticClass(), TGProgressBar::StaticClass()})
    f(cls);
}

}  // namespace

void LoadComponentLibrary() {
  // The keyboard layouts and the library's settings are constants and variables with their starting values: they
  // have nothing to load.
  LoadSharedBitmaps(sys::ModuleHandle(reinterpret_cast<const void*>(&LoadComponentLibrary)));
  ForEachComponentClass([](const classes::TClass* cls) { classes::RegisterClass(cls); });
  ImageSource = &SharedImageLookup;
}

void UnloadComponentLibrary() {
  if (ImageSource == &SharedImageLookup) ImageSource = nullptr;
  ForEachComponentClass([](const classes::TClass* cls) { classes::UnRegisterClass(cls); });
  // The font table's face names are constants: nothing to release.
  ClearAltDigits();
  ReleaseSharedBitmaps();
}

}  // namespace components
