// The other process of the panel stream test: reads a form of panels from an object stream file (the one-stream
// layout) into a sample form, shows it on the headless screen and writes what the form shows as a BMP file.
//   panelform_reader STREAM-FILE BMP-FILE
#include <cstdio>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "components/components_testing.h"
#include "components/registration.h"
#include "platform/rtl/stream.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: panelform_reader STREAM-FILE BMP-FILE\n");
    return 2;
  }
  standart::LoadCompRW();
  components::LoadComponentLibrary();
  int status = 0;
  try {
    components::testing::TSampleForm form;
    {
      rtl::TFileStream in(argv[1], rtl::TFileStream::fmOpenRead);
      standart::ReadObject(&form, nullptr, in);
    }
    form.Show();
    ui::ProcessAllMessages();
    ui::Screenshot(form.Handle()).SaveToFile(argv[2]);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "panelform_reader: %s\n", e.Message().c_str());
    status = 1;
  }
  components::UnloadComponentLibrary();
  standart::UnloadCompRW();
  return status;
}
