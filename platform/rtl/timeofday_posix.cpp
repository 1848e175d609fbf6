/*
 * Converts the current time with localtime_r, which writes to the caller's own buffer.
 */
#include <ctime>

#include "platform/rtl/timeformat.h"

namespace rtl {

TTimeOfDay LocalTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace rtl
