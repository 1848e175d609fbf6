// A form of panels written with the object stream here and read back by another process (panelform_reader),
// which paints it on its own headless screen: both show the same pixels.
#include <gtest/gtest.h>

#include <string>

#include "Standart/comprw.h"
#include "Standart/netwriter.h"
#include "components/components_testing.h"
#include "components/registration.h"
#include "platform/gfx/png.h"
#include "platform/rtl/stream.h"
#include "platform/sys/process_testing.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace {

// Loads the stream units before the component library and unloads them in reverse, also when a
// failed assertion leaves the test early.
struct LibraryUnits {
  LibraryUnits() {
    standart::LoadCompRW();
    components::LoadComponentLibrary();
  }
  ~LibraryUnits() {
    components::UnloadComponentLibrary();
    standart::UnloadCompRW();
  }
};

TEST(PanelStream, AFormOfPanelsReadBackInAnotherProcessPaintsTheSamePixels) {
  // Declared before the form so that it is destroyed after it: the library must stay loaded while
  // the form exists.
  LibraryUnits units;
  components::testing::TSampleForm form;
  components::testing::BuildPanelSample(form);
  form.Show();
  // Handles the pending messages, painting among them, before the picture is taken.
  ui::ProcessAllMessages();
  const gfx::TBitmap shown = ui::Screenshot(form.Handle());
  gfx::SavePngFile(shown, ui::testing::OutputPath("components_panelform_written.png").c_str());
  shown.SaveToFile(ui::testing::OutputPath("components_panelform_written.bmp").c_str());

  const std::string stream = ui::testing::OutputPath("components_panelform.stream");
  const std::string shot = ui::testing::OutputPath("components_panelform_read.bmp");
  {
    // The inner scope closes the file, so the stream is completely written before the other
    // process opens it.
    rtl::TFileStream out(stream.c_str(), rtl::TFileStream::fmCreate);
    standart::WriteObject(&form, nullptr, out, "*");
  }
  // Removes the picture of an earlier run, which could otherwise pass for a fresh result.
  std::remove(shot.c_str());
  ASSERT_EQ(sys::testing::RunProgram({PANELFORM_READER_PATH, stream, shot}), 0);

  gfx::TBitmap read;
  read.LoadFromFile(shot.c_str());
  gfx::SavePngFile(read, ui::testing::OutputPath("components_panelform_read.png").c_str());
  // The sizes must agree first, because the loop below uses the written picture's bounds to index
  // both.
  ASSERT_EQ(read.Width(), shown.Width());
  ASSERT_EQ(read.Height(), shown.Height());
  int differing = 0;
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) differing += read.Pixel(x, y) != shown.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
