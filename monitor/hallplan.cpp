#include "monitor/hallplan.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <system_error>

#include "Standart/netreader.h"
#include "components/fonttype.h"
#include "errors/exceptions.h"
#include "platform/gfx/jpeg.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/filepath.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strutils.h"
#include "rpc/varrec.h"

namespace monitor {
namespace {

constexpr int kJpegQuality = 60;
// Set once a warm-up has been through the whole font table.
constinit std::atomic<bool> gFontsWarm{false};

int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

rtl::AnsiString NoFontMessage(const HallPlanLabel& label) {
  const std::string kind = label.FontType < components::kFontTypeCount
                               ? std::string(classes::TypeInfoOf<components::TFontType>()->EnumName(label.FontType))
                               : "number " + std::to_string(label.FontType);
  return rtl::AnsiString("no font for the font kind " + kind + " (\"" + std::string(label.FontFace) + "\", " +
                         std::to_string(label.FontSize) + " pt, bold)");
}

}  // namespace

rtl::AnsiString HallPlanBaseName(std::string_view folder, std::string_view configFile, int32_t number) {
  const rtl::AnsiString joined = rtl::AnsiString(folder) + rtl::ExtractFileName(configFile);
  return rtl::AnsiString(rtl::WithoutFileExt(joined.View())) + rtl::IntToStr(number).View();
}

gfx::TPoint LabelCorner(int32_t left, int32_t top, int32_t touchRange, THallItemTextAlign textAlign,
                        gfx::TSize extent) {
  const int64_t cx = extent.cx, cy = extent.cy, range = touchRange;
  int64_t x = int64_t{left} - (cx + 1) / 2;
  int64_t y = int64_t{top} - (cy + 1) / 2;
  switch (textAlign) {
    case htaLeft: x -= range + cx / 2; break;
    case htaRight: x += range + cx / 2; break;
    case htaTop: y -= range + cy / 2; break;
    case htaBottom: y += range + cy / 2; break;
    default: break;
  }
  return {Clamped(x), Clamped(y)};
}

HallPlanLabel LabelOf(const THallPlanItem& item) {
  const components::TFontTableEntry* font = components::FontTableEntry(item.FontType);
  if (!font) font = components::FontTableEntry(components::ftProp13);
  return {.Text = item.Text.View(),
          .Left = item.Left,
          .Top = item.Top,
          .TouchRange = item.TouchRange,
          .TextAlign = item.TextAlign,
          .FontFace = font->face,
          .FontSize = font->size,
          .FontColor = item.FontColor,
          .FontType = item.FontType};
}

void DrawHallPlanLabel(gfx::TCanvas& canvas, const HallPlanLabel& label) {
  gfx::TFont& font = canvas.Font();
  font.SetName(rtl::AnsiString(label.FontFace));
  font.SetSize(label.FontSize);
  font.SetColor(label.FontColor);
  font.SetBold(true);
  if (!gfx::FontAvailable(font)) throw errors::tInterfacedException(NoFontMessage(label));
  canvas.Brush().Style = gfx::TBrushStyle::bsClear;
  const gfx::TPoint corner =
      LabelCorner(label.Left, label.Top, label.TouchRange, label.TextAlign, canvas.TextExtent(label.Text));
  canvas.TextOut(corner.x, corner.y, label.Text);
}

HallPlanFontWarmUp::HallPlanFontWarmUp() {
  if (gFontsWarm.load(std::memory_order_acquire)) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the drawing makes the fonts ready itself.
  }
}

void HallPlanFontWarmUp::Finish() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void HallPlanFontWarmUp::Run() {
  try {
    for (uint8_t kind = 0; kind < components::kFontTypeCount; ++kind) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const components::TFontTableEntry* entry = components::FontTableEntry(kind);
      gfx::TFont font;
      font.SetName(rtl::AnsiString(entry->face));
      font.SetSize(entry->size);
      font.SetBold(true);
      gfx::MeasureText(font, "0123456789");
    }
    gFontsWarm.store(true, std::memory_order_release);
  } catch (...) {
    // Only a head start: whatever failed here fails again, and is reported, where the labels are drawn.
  }
}

// The BMP first, then the JPEG. Each replaces its previous file only when it is complete, so a failed save keeps
// the earlier picture under that name and a BMP written before a failing JPEG stays.
void SaveHallPlanFiles(const gfx::TBitmap& picture, const rtl::AnsiString& baseName) {
  picture.SaveToFile(baseName + ".bmp");
  gfx::TJPEGImage jpeg;
  jpeg.Assign(picture);
  jpeg.SetCompressionQuality(kJpegQuality);
  jpeg.SaveToFile(baseName + ".jpg");
}

rtl::AnsiString DrawHallPlan(TMonParam& context) {
  if (context.Args.Length() < 4 || context.ResultText.IsEmpty()) return rtl::AnsiString();
  const rtl::AnsiString baseName =
      HallPlanBaseName(rpc::ValueAsText(context.Args[3]).View(), context.ConfigFile.View(), context.Args[2].VInteger);
  // The payload is taken out of the context. When nothing else holds it (ReportProc lets go of the kernel's result
  // first), its characters are the picture's pixels: the labels are drawn where the picture lies, with no copy.
  auto text = std::make_shared<rtl::AnsiString>(std::move(context.ResultText));
  const std::string_view whole(text->UniqueChars(), text->Length());
  const std::optional<HallPlanPayload> payload = SplitHallPlanPayload(whole);
  if (!payload) return rtl::AnsiString();

  THallPlanItems items;
  gfx::TBitmap picture;
  auto* pictureFile = reinterpret_cast<uint8_t*>(const_cast<char*>(payload->Picture.data()));
  picture.LoadFromBlock(std::shared_ptr<uint8_t[]>(text, pictureFile), payload->Picture.size());
  if (picture.Empty()) throw rtl::EInvalidGraphic(rtl::consts::kInvalidBitmap);
  standart::ReadObjectFromText(&items, payload->Items);
  text.reset();  // the bitmap alone holds the payload now, if it draws in it
  gfx::TCanvas& canvas = picture.Canvas();
  for (int32_t i = 0; i < items.Count(); ++i) DrawHallPlanLabel(canvas, LabelOf(*items.Items(i)));
  SaveHallPlanFiles(picture, baseName);
  return rtl::AnsiString(rtl::ExtractFileName(baseName.View())) + ".jpg";
}

}  // namespace monitor
