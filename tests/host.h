// liborbelin as a host sees it: loaded by path with dlopen, its entry points found by name. One host object is one
// load of the library; Unload() dlcloses it and says whether it really left the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "include/orbelin.h"

namespace orbtest {

// One typed value as a test writes it; the host turns it into an element with the library's own helpers.
struct Value {
  enum Kind { Integer, Boolean, Char, Extended, Text, ShortText, CharPtr, Currency, Int64, Raw } kind = Integer;
  int64_t number = 0;
  double real = 0;
  std::string text;
  uint8_t rawTag = 0;  // Raw: this tag with `number` as the payload word, never released
};
Value I(int32_t v);
Value B(bool v);
Value C(char v);
Value D(double v);
Value S(std::string v);
Value Short(std::string v);
Value Z(std::string v);
Value M(int64_t units);
Value L(int64_t v);
Value RawTag(uint8_t tag, intptr_t word = 0);

struct Result {
  int32_t code = 0;
  std::string text;
  std::string reason;  // OrbLastError
  bool raised = false;
};

class Host {
 public:
  Host();  // loads ORBELIN_PATH; fails the test when it cannot
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void Init();
  Result Report(const std::string& configFile, uint8_t kind, const std::vector<Value>& args = {});
  // The same with the path handed over as a plain zero-ended string instead of a counted text.
  Result ReportWithPlainPath(const std::string& configFile, uint8_t kind);
  // One text, made with the host helpers and held by the host alone, is the path, the only argument (tag 11, not
  // counted, as an array of constants holds it) and the result variable, all in one call.
  Result ReportIntoThePathText(const std::string& configFile, uint8_t kind);
  void Close();
  // dlclose; true when the library is no longer in the process afterwards.
  bool Unload();

 private:
  Result Call(const char* configFile, uint8_t kind, const std::vector<Value>& args);
  void* handle_ = nullptr;
  decltype(&InitMonitor) init_ = nullptr;
  decltype(&GetReport) getReport_ = nullptr;
  decltype(&CloseMonitor) close_ = nullptr;
  decltype(&OrbLastError) lastError_ = nullptr;
  decltype(&OrbLastReportRaised) lastRaised_ = nullptr;
  decltype(&OrbNewText) newText_ = nullptr;
  decltype(&OrbReleaseText) releaseText_ = nullptr;
  decltype(&OrbTextLength) textLength_ = nullptr;
  decltype(&OrbNewArgs) newArgs_ = nullptr;
  decltype(&OrbReleaseArgs) releaseArgs_ = nullptr;
  decltype(&OrbSetInteger) setInteger_ = nullptr;
  decltype(&OrbSetBoolean) setBoolean_ = nullptr;
  decltype(&OrbSetChar) setChar_ = nullptr;
  decltype(&OrbSetExtended) setExtended_ = nullptr;
  decltype(&OrbSetText) setText_ = nullptr;
  decltype(&OrbSetShortText) setShortText_ = nullptr;
  decltype(&OrbSetCharPtr) setCharPtr_ = nullptr;
  decltype(&OrbSetCurrency) setCurrency_ = nullptr;
  decltype(&OrbSetInt64) setInt64_ = nullptr;
};

}  // namespace orbtest
