// The one road by which the system writes log lines and turns error codes into exceptions. Codes below 100 are
// trace lines without error context; from 100 up the record carries the thread's last OS error and the exception
// being handled. What is written, and whether a code raises, is the error library's matter, steered by the code
// lists that the load steps fill.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace errors {

// Logs and reports one error; raises ProcessErrorException when the error library asks for it. Texts longer than
// 255 characters are cut.
void ProcessError(int32_t code, std::string_view text);
// Points the error library's log at `path`, a path as hosts write it ('\' or '/' between folders, in the system
// code page), cut to 255 characters and handed over in the file system's form.
void SetLogFile(std::string_view path);
void ExceptErrorList(std::initializer_list<int32_t> codes);
void ClearErrorSpecialsList(std::initializer_list<int32_t> codes);

// "QVTERR(%d):%s" while the library is loaded.
rtl::AnsiString ErrorMessageFormat();
// A text whose first character has the value 1 is the message itself; otherwise the format is applied.
rtl::AnsiString FormatErrorMessage(int32_t code, std::string_view text);

// The facade's load and unload steps.
void LoadErrorFacade();
void UnloadErrorFacade();

}  // namespace errors
