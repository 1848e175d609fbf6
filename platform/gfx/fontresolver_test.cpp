// The Linux face resolution: fontconfig and the substitution table.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fontresolver.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/textengine.h"

namespace gfx {
namespace {

using testing::Filled;
using testing::InkBox;
using testing::MakeFont;

TEST(FontResolver, PlatformFacesMapToInstalledMetricCompatibleFaces) {
  struct Case {
    const char* face;
    bool bold;
    const char* family;
  };
  const Case cases[] = {
      {"MS Sans Serif", false, "Liberation Sans"}, {"MS Sans Serif", true, "Liberation Sans"},
      {"Small Fonts", false, "DejaVu Sans"},       {"Courier New", false, "Liberation Mono"},
      {"Courier NEW", true, "Liberation Mono"},    {"No Such Face At All", false, "DejaVu Sans"},
      {"", false, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    FontFace f = ResolveFace(c.face, c.bold);
    EXPECT_EQ(f.family, c.family) << c.face;
    EXPECT_EQ(f.bold, c.bold) << c.face;
    EXPECT_FALSE(f.path.empty());
  }
  SetFaceSubstitute("MS Sans Serif", "DejaVu Sans Mono");
  EXPECT_EQ(ResolveFace("ms sans serif", false).family, "DejaVu Sans Mono");
  SetFaceSubstitute("MS Sans Serif", "");
  EXPECT_EQ(ResolveFace("MS Sans Serif", false).family, "DejaVu Sans");  // no entry, not installed: the fallback
  ResetFaceSettings();
  EXPECT_EQ(ResolveFace("MS Sans Serif", false).family, "Liberation Sans");
}

// The library's unload step frees the faces, FreeType and our fontconfig configuration, and drops changed
// settings; the next measure starts afresh with the defaults and measures the same.
TEST(FontResolver, AfterTheReleaseTextIsMeasuredAsBefore) {
  const TFont font = MakeFont("MS Sans Serif", 10, true);
  const TextMetrics before = MeasureText(font, "Table 12");
  SetFaceSubstitute("MS Sans Serif", "DejaVu Sans Mono");
  ReleaseTextEngine();
  EXPECT_EQ(ResolveFace("MS Sans Serif", false).family, "Liberation Sans");
  const TextMetrics after = MeasureText(font, "Table 12");
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.ascent, before.ascent);
  EXPECT_EQ(after.descent, before.descent);
}

// Ink stays within the text's cell, up to a glyph's overhang of one pixel left of the first advance or right of the
// last (lightly hinted glyphs keep their fractional side bearings).
}  // namespace
}  // namespace gfx
