// Shared bitmaps: tReusableBitmap is a picture with a reference count, handed between components so that many
// buttons can show one image. The library keeps a table of nine shared slots for the image indexes -1 to -9, and
// ImageSource, the library-wide function through which components ask for an image by type and index.
//
// Reference counts change only atomically, so a shared bitmap may be released from any thread; the table and
// ImageSource belong to the thread that owns the windows.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/graphics.h"

namespace components {

class tReusableBitmap : public ui::TBitmap {
  ORB_CLASS(tReusableBitmap, ui::TBitmap)

 public:
  tReusableBitmap() = default;
  int32_t RefCount() const { return refCount_.load(); }

 private:
  friend void AddRef(tReusableBitmap* bitmap);
  friend void Release(tReusableBitmap* bitmap);
  std::atomic<int32_t> refCount_{0};
};

// Raises the count; null is ignored.
void AddRef(tReusableBitmap* bitmap);
// Lowers the count and destroys the bitmap when it reaches 0; null is ignored. A count already at 0 drops below 0
// and the bitmap stays.
void Release(tReusableBitmap* bitmap);

// Asks for an image by type and index. A tReusableBitmap comes with one reference added for the caller, who
// releases it; any other bitmap stays its source's, and the caller copies it. Null: no image.
using TImageSource = ui::TBitmap* (*)(uint8_t imageType, int32_t index);
// Set at library start to SharedImageLookup; a host may set its own.
extern TImageSource ImageSource;

inline constexpr int kSharedBitmapCount = 9;  // slots for the indexes -1 to -9

// Type 0 and an index from -1 to -9: the slot's bitmap with a reference added, or null while the slot is empty.
// Null for every other type or index.
ui::TBitmap* SharedImageLookup(uint8_t imageType, int32_t index);
// Puts a bitmap into the slot of an index from -1 to -9 (the slot takes a reference, the bitmap it held loses its
// own); null empties the slot. Other indexes are ignored. This is how a host provides shared images.
void SetSharedBitmap(int32_t index, tReusableBitmap* bitmap);
// The table's loader, run at library start with the library's module: the library carries no image resources,
// so it loads nothing and the slots stay empty.
void LoadSharedBitmaps(void* module);
// Empties every slot, releasing what they hold (library end).
void ReleaseSharedBitmaps();

}  // namespace components
