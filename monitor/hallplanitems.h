// The data model of the hall plan: the table labels that the server sends as a THallPlanItems collection in the
// structured object stream. Each THallPlanItem is a label at a point of the picture with its text, font kind,
// colour, placement and touch square. The hall plan classes' load step registers both classes by name.
#pragma once

#include <cstdint>

#include "Standart/sortcoll.h"
#include "platform/classes/typeinfo.h"

namespace monitor {

// Where a label goes relative to its point: centred on it, or beside its touch square.
ORB_ENUM(THallItemTextAlign, htaCenter, htaLeft, htaRight, htaTop, htaBottom)

class THallPlanItem : public standart::TIntegerId {
  ORB_CLASS(THallPlanItem, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  // Left, Top, ImageIndex, Text, TextAlign, FontColor, FontType, TouchRange, Synchronized; no defaults.
  static void Publish(classes::Publisher<THallPlanItem>& p);

  int32_t ImageIndex = 0;       // not used by the drawing
  int32_t TouchRange = 0;       // half the side of the touch square around the point
  rtl::ShortStringOf<40> Text;  // the label
  int32_t FontColor = 0;        // red in the low byte
  uint8_t FontType = 0;         // a TFontType value (components/fonttype.h)
  THallItemTextAlign TextAlign = htaCenter;
  int32_t Left = 0;           // the label point, picture pixels from the left
  int32_t Top = 0;            // and from the top
  bool Synchronized = false;  // carried, not used by the drawing
};

class THallPlanItems : public standart::TSortCollection {
  ORB_CLASS(THallPlanItems, standart::TSortCollection)

 public:
  // Item class THallPlanItem.
  THallPlanItems();
  // The item at the index; null outside 0..Count-1.
  THallPlanItem* Items(int32_t index) const { return static_cast<THallPlanItem*>(GetItem(index)); }
  // "$Imposible$" becomes "Table"; every other name stays.
  rtl::AnsiString TranslateName(const rtl::AnsiString& name) override;
};

// The hall plan classes' load step (registers THallPlanItems and THallPlanItem) and unload step.
void LoadHallPlanClasses();
void UnloadHallPlanClasses();

}  // namespace monitor
