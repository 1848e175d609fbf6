#include "components/sharedbitmaps.h"

namespace components {

void AddRef(tReusableBitmap* bitmap) {
  if (bitmap) bitmap->refCount_.fetch_add(1, std::memory_order_relaxed);
}

void Release(tReusableBitmap* bitmap) {
  // The last reference destroys: acquire-release, so that every earlier use of the bitmap happens before it.
  if (bitmap && bitmap->refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete bitmap;
}

constinit TImageSource ImageSource = nullptr;

namespace {
constinit tReusableBitmap* gSlots[kSharedBitmapCount] = {};

// The slot of an index from -1 to -9, or null.
tReusableBitmap** SlotOf(int32_t index) {
  return index <= -1 && index >= -kSharedBitmapCount ? &gSlots[-index - 1] : nullptr;
}
}  // namespace

ui::TBitmap* SharedImageLookup(uint8_t imageType, int32_t index) {
  tReusableBitmap** slot = imageType == 0 ? SlotOf(index) : nullptr;
  if (!slot || !*slot) return nullptr;
  AddRef(*slot);
  return *slot;
}

void SetSharedBitmap(int32_t index, tReusableBitmap* bitmap) {
  tReusableBitmap** slot = SlotOf(index);
  if (!slot || *slot == bitmap) return;
  AddRef(bitmap);
  tReusableBitmap* old = *slot;
  *slot = bitmap;
  Release(old);
}

void LoadSharedBitmaps(void*) {}

void ReleaseSharedBitmaps() {
  for (int i = 1; i <= kSharedBitmapCount; ++i) SetSharedBitmap(-i, nullptr);
}

}  // namespace components
