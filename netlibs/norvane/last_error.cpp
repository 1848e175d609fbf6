#include "netlibs/norvane/last_error.h"

namespace norvane {
namespace {
thread_local std::string tLastError;
}

void ClearLastError() { tLastError.clear(); }
void SetLastError(std::string text) { tLastError = std::move(text); }
const char* LastErrorText() { return tLastError.c_str(); }

}  // namespace norvane
