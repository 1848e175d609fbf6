#include "errors/errorfacade.h"

#include <cstring>

#include "errors/errorrec.h"
#include "errors/exceptions.h"
#include "qualmex32.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"

namespace errors {
namespace {

constexpr const char* kErrorMessageFormat = "QVTERR(%d):%s";
// A raw text variable, constant-initialised: no exit handler destroys it before the unload step empties it.
constinit char* gErrorMessageFormat = nullptr;

// Offsets of the error library's information block that the facade reads.
constexpr size_t kInfoTextOffset = 0;
constexpr size_t kInfoCodeOffset = 280;

}  // namespace

rtl::AnsiString ErrorMessageFormat() { return rtl::AnsiString::Share(gErrorMessageFormat); }

rtl::AnsiString FormatErrorMessage(int32_t code, std::string_view text) {
  if (!text.empty() && text[0] == '\x01') return rtl::AnsiString(text);
  // Outside the load steps the format is not set; the same format still applies.
  const rtl::AnsiString loaded = ErrorMessageFormat();
  std::string_view format = loaded.IsEmpty() ? kErrorMessageFormat : loaded.View();
  return rtl::Format(format, {code, text});
}

void ProcessError(int32_t code, std::string_view text) {
  tErrorRec record;
  std::memset(&record, 0, sizeof record);
  record.Code = code;
  FillErrorRec(record);
  size_t n = text.size() > 255 ? 255 : text.size();
  record.Message[0] = static_cast<uint8_t>(n);
  if (n) std::memcpy(record.Message + 1, text.data(), n);  // an empty view may have no address
  uint8_t raise = 0;
  ProcessErrorRec(&record, &raise, 0);
  if (!raise) return;
  const auto* info = static_cast<const uint8_t*>(GetErrorInfoPtr());
  if (!info) throw ProcessErrorException(code, text.substr(0, n));
  int32_t infoCode;
  std::memcpy(&infoCode, info + kInfoCodeOffset, sizeof infoCode);
  std::string_view infoText(reinterpret_cast<const char*>(info + kInfoTextOffset + 1), info[kInfoTextOffset]);
  throw ProcessErrorException(infoCode, infoText);
}

void SetLogFile(std::string_view path) {
  // Cut to 255 characters as the system hands it over, then named as the error library opens it (a name longer
  // than 255 bytes in the file system's form is cut there too).
  rtl::ShortString shortPath(rtl::ToNarrowFileSystemPath(path.substr(0, 255)));
  SetLogFileInfo(0, shortPath.Bytes(), 1048576, 65536);
}

void ExceptErrorList(std::initializer_list<int32_t> codes) {
  for (int32_t code : codes) ExceptError(code);
}

void ClearErrorSpecialsList(std::initializer_list<int32_t> codes) {
  for (int32_t code : codes) ClearErrorSpecials(code);
}

void LoadErrorFacade() {
  GetErrorInfoSize();
  if (!gErrorMessageFormat) gErrorMessageFormat = rtl::AnsiString(kErrorMessageFormat).Detach();
}

void UnloadErrorFacade() { rtl::textraw::Release(gErrorMessageFormat); }

}  // namespace errors
