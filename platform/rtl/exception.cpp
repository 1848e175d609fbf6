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

AnsiString ExceptionMessage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return AnsiString(e.what());
  } catch (...) {
  }
  return AnsiString("unknown error");
}

}  // namespace rtl
