/*
 * Checks that loading the library makes ImageSource serve the shared slots and that unloading
 * clears both.
 */
#include "components/registration.h"

#include <gtest/gtest.h>

#include "components/sharedbitmaps.h"

namespace components {
namespace {

TEST(ComponentLibrary, StartSetsTheImageSourceAndEndReleasesTheSharedBitmaps) {
  LoadComponentLibrary();
  EXPECT_EQ(ImageSource, &SharedImageLookup);
  auto* b = new tReusableBitmap;
  SetSharedBitmap(-1, b);
  ui::TBitmap* got = ImageSource(0, -1);
  EXPECT_EQ(got, b);
  // Gives back the lookup's reference; the slot's own keeps the bitmap until unload.
  Release(b);
  UnloadComponentLibrary();
  EXPECT_EQ(ImageSource, nullptr);
  EXPECT_EQ(SharedImageLookup(0, -1), nullptr);
}

}  // namespace
}  // namespace components
