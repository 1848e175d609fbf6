// The library's C entry points and its load and unload hooks. No exception crosses this boundary.
#include <cstddef>
#include <exception>
#include <string>

#include "include/orbelin.h"
#include "monitor/monitor.h"
#include "monitor/unitsteps.h"
#include "platform/rtl/exception.h"
#include "rpc/varrec.h"

static_assert(sizeof(OrbVarRec) == sizeof(rpc::TVarRec));
static_assert(offsetof(OrbVarRec, Tag) == offsetof(rpc::TVarRec, VType));

namespace {

thread_local std::string tLastError;
thread_local bool tLastRaised = false;

void NoteCurrentError() noexcept {
  try {
    try {
      throw;
    } catch (const rtl::Exception& e) {
      tLastError = std::string(e.Message().View());
    } catch (const std::exception& e) {
      tLastError = e.what();
    } catch (...) {
      tLastError = "unknown error";
    }
  } catch (...) {
    tLastError.clear();
  }
}

__attribute__((constructor)) void OrbelinLoad() {
  try {
    monitor::RunLoadSteps();
  } catch (...) {
  }
}

__attribute__((destructor)) void OrbelinUnload() {
  try {
    monitor::RunUnloadSteps();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

ORB_API void InitMonitor(void) {
  if (!monitor::LoadFailure().IsEmpty()) return;
  try {
    monitor::InitMonitor();
  } catch (...) {
  }
}

ORB_API void GetReport(const char* configFile, uint8_t kind, const OrbVarRec* args, char** resultText,
                       int32_t* resultCode) {
  char* ignoredText = nullptr;
  char*& text = resultText ? *resultText : ignoredText;
  int32_t code = ORB_RESULT_RAISED;
  tLastError.clear();
  tLastRaised = false;
  try {
    if (!monitor::LoadFailure().IsEmpty()) throw rtl::Exception(monitor::LoadFailure());
    rtl::AnsiString reason;
    monitor::GetReport(configFile, kind, reinterpret_cast<const rpc::TVarRec*>(args), text, code, reason);
    tLastError = std::string(reason.View());
  } catch (...) {
    NoteCurrentError();
    tLastRaised = true;
    code = ORB_RESULT_RAISED;
    rtl::textraw::Release(text);
    try {
      text = rtl::AnsiString(tLastError).Detach();
    } catch (...) {
    }
  }
  rtl::textraw::Release(ignoredText);
  if (resultCode) *resultCode = code;
}

ORB_API void CloseMonitor(void) {
  tLastError.clear();
  tLastRaised = false;
  if (!monitor::LoadFailure().IsEmpty()) return;
  try {
    monitor::CloseMonitor();
  } catch (...) {
    NoteCurrentError();
  }
}

ORB_API const char* OrbLastError(void) { return tLastError.c_str(); }

ORB_API int32_t OrbLastReportRaised(void) { return tLastRaised ? 1 : 0; }

}  // extern "C"
