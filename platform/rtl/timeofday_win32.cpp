/*
 * Takes hour, minute and second from one GetLocalTime call, so they belong together.
 */
#include <windows.h>

#include "platform/rtl/timeformat.h"

namespace rtl {

TTimeOfDay LocalTimeOfDay() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond};
}

}  // namespace rtl
