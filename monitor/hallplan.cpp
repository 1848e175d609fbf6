#include "monitor/hallplan.h"

#include <algorithm>
#include <climits>

#include "Standart/netreader.h"
#include "components/fonttype.h"
#include "platform/gfx/jpeg.h"
#include "platform/rtl/strutils.h"
#include "rpc/varrec.h"

namespace monitor {
namespace {

constexpr int kJpegQuality = 60;
constexpr std::string_view kPathEnds = "\\:/";
constexpr std::string_view kExtensionOrPathEnds = ".\\:/";

// The part of a path after its last '\', ':' or '/'.
std::string_view FileNamePart(std::string_view path) {
  const size_t end = path.find_last_of(kPathEnds);
  return end == std::string_view::npos ? path : path.substr(end + 1);
}

// The path without its extension: cut at the last '.' when no path end follows it.
std::string_view WithoutExtension(std::string_view path) {
  const size_t last = path.find_last_of(kExtensionOrPathEnds);
  return last != std::string_view::npos && path[last] == '.' ? path.substr(0, last) : path;
}

int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

rtl::AnsiString HallPlanBaseName(std::string_view folder, std::string_view configFile, int32_t number) {
  const rtl::AnsiString joined = rtl::AnsiString(folder) + FileNamePart(configFile);
  return rtl::AnsiString(WithoutExtension(joined.View())) + rtl::IntToStr(number).View();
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
          .FontColor = item.FontColor};
}

void DrawHallPlanLabel(gfx::TCanvas& canvas, const HallPlanLabel& label) {
  gfx::TFont& font = canvas.Font();
  font.SetName(rtl::AnsiString(label.FontFace));
  font.SetSize(label.FontSize);
  font.SetColor(label.FontColor);
  font.SetBold(true);
  canvas.Brush().Style = gfx::TBrushStyle::bsClear;
  const gfx::TPoint corner =
      LabelCorner(label.Left, label.Top, label.TouchRange, label.TextAlign, canvas.TextExtent(label.Text));
  canvas.TextOut(corner.x, corner.y, label.Text);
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
  const std::optional<HallPlanPayload> payload = SplitHallPlanPayload(context.ResultText.View());
  if (!payload) return rtl::AnsiString();

  THallPlanItems items;
  gfx::TBitmap picture;
  rtl::TViewStream pictureFile(payload->Picture);  // read in place: the picture is most of the payload
  picture.LoadFromStream(pictureFile);
  standart::ReadObjectFromText(&items, payload->Items);
  gfx::TCanvas& canvas = picture.Canvas();
  for (int32_t i = 0; i < items.Count(); ++i) DrawHallPlanLabel(canvas, LabelOf(*items.Items(i)));
  SaveHallPlanFiles(picture, baseName);
  return rtl::AnsiString(FileNamePart(baseName.View())) + ".jpg";
}

}  // namespace monitor
