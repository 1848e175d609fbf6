/*
 * Publishes a label's fields to the object stream and ties the collection to its item class; once
 * LoadHallPlanClasses has run, both classes can be found by name.
 */
#include "monitor/hallplanitems.h"

#include "platform/classes/registry.h"

namespace monitor {

// The stream's schema lists the names in this order, so reordering the calls changes the bytes
// written.
void THallPlanItem::Publish(classes::Publisher<THallPlanItem>& p) {
  p.Property("Left", &THallPlanItem::Left);
  p.Property("Top", &THallPlanItem::Top);
  p.Property("ImageIndex", &THallPlanItem::ImageIndex);
  p.Property("Text", &THallPlanItem::Text);
  p.Property("TextAlign", &THallPlanItem::TextAlign);
  p.Property("FontColor", &THallPlanItem::FontColor).Type(classes::ColorTypeInfo());
  p.Property("FontType", &THallPlanItem::FontType);
  p.Property("TouchRange", &THallPlanItem::TouchRange);
  p.Property("Synchronized", &THallPlanItem::Synchronized);
}

THallPlanItems::THallPlanItems() { SetItemClass(THallPlanItem::StaticClass()); }

rtl::AnsiString THallPlanItems::TranslateName(const rtl::AnsiString& name) {
  return name == "$Imposible$" ? rtl::AnsiString("Table") : name;
}

void LoadHallPlanClasses() { classes::RegisterClasses({THallPlanItems::StaticClass(), THallPlanItem::StaticClass()}); }

void UnloadHallPlanClasses() {
  classes::UnRegisterClasses({THallPlanItems::StaticClass(), THallPlanItem::StaticClass()});
}

}  // namespace monitor
