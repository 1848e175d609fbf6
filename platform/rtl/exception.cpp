#include "platform/rtl/exception.h"

#include "platform/rtl/rtlconsts.h"

namespace rtl {

EAbort::EAbort() : Exception(consts::kOperationAborted) {}
namespace {
// The out-of-memory message is a constant text (negative count, never freed), so raising it needs no allocation.
struct ConstantOutOfMemory {
  BlockHeader header{-1, 13};
  char chars[14] = "Out of memory";
};
ConstantOutOfMemory gOutOfMemoryText;
}  // namespace

EOutOfMemory::EOutOfMemory() : Exception(AnsiString::Adopt(gOutOfMemoryText.chars)) {}
ERangeError::ERangeError() : Exception(consts::kRangeError) {}
EIntOverflow::EIntOverflow() : Exception(consts::kIntOverflow) {}
EDivByZero::EDivByZero() : Exception(consts::kDivByZero) {}

}  // namespace rtl
