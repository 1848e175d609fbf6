/*
 * One loop adds a table shape and a label at the same point on each pass, then both lists are
 * turned into bytes, so picture and labels line up and every call builds the same plan.
 */
#include "bench/hallplan_sample.h"

#include <vector>

#include "monitor/hallplanitems.h"
#include "platform/gfx/color.h"
#include "tools/relayhub/hallpicture.h"
#include "tools/relayhub/hallplanpayload.h"

namespace bench {

HallPlanSample MakeHallPlanSample() {
  constexpr int kColumns = 20, kRows = 10;
  std::vector<relayhub::TableShape> shapes;
  monitor::THallPlanItems items;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Centres of 96x108 cells, which tile 1920x1080 exactly: the last, i = 199, lies at 1872,
    // 1026.
    const int32_t x = 48 + (i % kColumns) * 96, y = 54 + (i / kColumns) * 108, range = 20;
    shapes.push_back({x, y, range, 2 + i % 4 * 2});
    auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(i + 1, nullptr));
    item->Left = x;
    item->Top = y;
    item->TouchRange = range;
    item->Text = rtl::ShortStringOf<40>((i % 2 ? "\xD1\xF2\xEE\xEB " : "Table ") + std::to_string(i + 1));
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(i % 5);
    // Every ninth label takes a kind from 9 to 13 (i = 8 gives 9 + 3 = 12); the others cycle
    // through 0 to 7.
    item->FontType = static_cast<uint8_t>(i % 9 == 8 ? 9 + i % 5 : i % 9);
    item->FontColor = gfx::RGB(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(255 - i));
  }
  return {relayhub::DrawHallPicture(kPlanWidth, kPlanHeight, 0xF0F0E0, shapes), relayhub::WriteHallPlanItems(items)};
}

}  // namespace bench
