// The hall plan picture of report kind 14. The server answers with a payload that holds the plan's background
// picture and its table labels; DrawHallPlan draws the labels onto the picture and writes it as a BMP and a JPEG
// file into the folder the host named. The file names come from the host's arguments and the configuration path
// alone, never from the payload.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>

#include "components/fonttype.h"
#include "monitor/hallplanitems.h"
#include "monitor/hallplanpayload.h"
#include "monitor/monparam.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"
#include "platform/rtl/ansistring.h"

namespace monitor {

// The output files' name without ".bmp" or ".jpg": `folder` joined as it is (the host gives the trailing separator)
// with the file name of `configFile`, the extension of the joined text removed, then `number` in decimal.
// '\', '/' and ':' all end a path component (rtl/filepath.h), so a dot in a folder name is never taken for an
// extension.
rtl::AnsiString HallPlanBaseName(std::string_view folder, std::string_view configFile, int32_t number);

// The top-left corner of a label's text of the given extent: centred on (left, top), then moved for the text
// alignment so that a label placed to a side lies outside the touch square of half side `touchRange`; a value
// beyond htaBottom centres it. Computed without overflow; corners beyond the 32-bit range stop at its ends (nothing
// of such a label is on the picture).
gfx::TPoint LabelCorner(int32_t left, int32_t top, int32_t touchRange, THallItemTextAlign textAlign,
                        gfx::TSize extent);

// One label as the drawing needs it: the fields of its item and the face and size of its font kind.
struct HallPlanLabel {
  std::string_view Text;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t TouchRange = 0;
  THallItemTextAlign TextAlign = htaCenter;
  std::string_view FontFace;
  int32_t FontSize = 0;  // points
  int32_t FontColor = 0;
  uint8_t FontType = components::ftProp13;  // the item's font kind, named when no font can be had for it
};

// The label of an item, with the face and size of its FontType from the font table. A FontType beyond the table
// (14 to 255) takes the platform's default font, "MS Sans Serif" of 8 points (the table's ftProp13).
HallPlanLabel LabelOf(const THallPlanItem& item);

// Draws the label in bold in its colour with a clear brush, so that the picture shows between the letters.
// Raises tInterfacedException `no font for the font kind ftProp11 ("Small Fonts", 7 pt, bold)` when the font engine
// has no face for it (a machine without usable fonts) instead of drawing a label that vanishes.
void DrawHallPlanLabel(gfx::TCanvas& canvas, const HallPlanLabel& label);

// Makes the font engine ready for the labels on a thread of its own while the payload is on its way: fontconfig's
// set-up (about 7 ms in a fresh process), then each kind of the font table in bold with the glyphs of the digits,
// so that the first picture of a process is drawn as fast as a later one. Once per load of the library: after a
// complete pass nothing is started again. Finish (or the destructor) stops after the step at hand and waits.
class HallPlanFontWarmUp {
 public:
  HallPlanFontWarmUp();
  ~HallPlanFontWarmUp() { Finish(); }
  HallPlanFontWarmUp(const HallPlanFontWarmUp&) = delete;
  HallPlanFontWarmUp& operator=(const HallPlanFontWarmUp&) = delete;

  void Finish();

 private:
  void Run();

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Writes `<baseName>.bmp`, then `<baseName>.jpg` (baseline, colour, quality 60), each replacing an existing file,
// which is removed just before. A failing JPEG leaves the new BMP file in place and no JPEG; the platform's file and
// encoder errors pass through.
void SaveHallPlanFiles(const gfx::TBitmap& picture, const rtl::AnsiString& baseName);

// Turns the hall plan payload in context.ResultText into picture files and returns the JPEG file's name without
// its folder. The payload is taken out of the context (its ResultText is empty afterwards), and drawn on where it
// lies when nothing else holds the text. context.Args holds the report kind, then the host's arguments: the plan (not read here), the number
// and the folder of the files. Returns the empty text, and makes no picture, when Args has fewer than four values,
// the payload is empty or SplitHallPlanPayload refuses it. Raises "illegal type for string" for a folder that is no
// text, EInvalidGraphic "Bitmap image is not valid" for an empty picture part, and passes on the errors of the BMP
// reader, of the object stream reader (the collection part is read into a THallPlanItems), of the labels' fonts and
// of writing the files. Nothing is written before the picture, the items and every label have been accepted; a BMP
// file written before a failing JPEG stays.
rtl::AnsiString DrawHallPlan(TMonParam& context);

}  // namespace monitor
