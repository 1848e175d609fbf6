#include "platform/rtl/resizableblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kPaged = size_t{8} << 20;  // where blocks get pages of their own

// Fills the block with a pattern of its offsets, so that kept bytes can be told from new ones.
void Fill(rtl::TResizableBlock& block) {
  auto* bytes = static_cast<uint8_t*>(block.Data());
  for (size_t i = 0; i < block.Bytes(); ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
}

// Through the heap, into pages of its own, shrunk inside its last page, grown again and back to the heap: the kept
// bytes stay, and with zeroGrown every byte past the old length reads zero, also those a shrink left in a page.
TEST(ResizableBlock, KeepsItsBytesAndZeroesGrownOnesAcrossTheHeapAndPages) {
  struct Step {
    size_t bytes;
    bool zeroGrown;
  };
  const Step steps[] = {{100, true},          {4000, true},  {kPaged - 1, true}, {kPaged + 5000, true},
                        {kPaged + 10, true}, {3 * kPaged, true}, {kPaged + 10, false}, {2 * kPaged, true},
                        {200, true},          {kPaged, true}};
  rtl::TResizableBlock block;
  Fill(block);
  for (const Step& step : steps) {
    const size_t before = block.Bytes();
    block.Resize(step.bytes, step.zeroGrown);
    ASSERT_EQ(block.Bytes(), step.bytes);
    const auto* bytes = static_cast<const uint8_t*>(block.Data());
    for (size_t i = 0; i < step.bytes; ++i) {
      const uint8_t expected = i < before ? static_cast<uint8_t>(i % 251 + 1) : 0;
      if (i < before || step.zeroGrown) {
        ASSERT_EQ(bytes[i], expected) << step.bytes << " at " << i;
      }
    }
    Fill(block);
  }
  block.Resize(0, true);
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Bytes(), 0u);
}

}  // namespace
