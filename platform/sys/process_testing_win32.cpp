/*
 * Joins the arguments into the single command line that CreateProcessW takes, quoting each one so
 * that the child's parser splits it back unchanged. The object then owns the process handle: Wait
 * waits on it and fixes the status once, and the destructor ends a process still running before
 * closing the handle.
 */
#include "platform/rtl/locale.h"
#include "platform/sys/process_testing.h"

// After our headers: windows.h's macros would rename theirs.
#include <windows.h>

namespace sys::testing {

namespace {

// One argument as the C runtime's command-line parser gives it back: quoted, with its quotes escaped and the
// backslashes before them doubled.
void AppendArgument(std::wstring& line, const std::string& arg) {
  const std::u16string wide = rtl::DecodeToUtf16(arg);
  if (!line.empty()) line += L' ';
  line += L'"';
  size_t backslashes = 0;
  for (char16_t c : wide) {
    if (c == u'\\') {
      ++backslashes;
    } else {
      // The backslashes before the quote are already in the line, so adding as many again plus one
      // doubles them and escapes the quote: one backslash and a quote become three backslashes and
      // a quote.
      if (c == u'"') line.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    line += static_cast<wchar_t>(c);
  }
  // Doubled as well, or a final backslash, as in C:\dir\, would escape the closing quote.
  line.append(backslashes, L'\\');
  line += L'"';
}

}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::wstring line;
  for (const std::string& a : args) AppendArgument(line, a);
  const std::u16string program = rtl::DecodeToUtf16(args[0]);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The path goes in separately, so spaces in it cannot split it. The command line must be a
  // writable buffer.
  if (!CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()), line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    return;
  CloseHandle(process.hThread);
  handle_ = process.hProcess;
  id_ = process.dwProcessId;
  started_ = true;
}

TChildProcess::~TChildProcess() {
  if (started_ && !ended_) Wait(0);
  if (handle_) CloseHandle(handle_);
}

int TChildProcess::Wait(uint32_t waitMs) {
  if (!started_ || ended_) return status_;
  ended_ = true;
  if (WaitForSingleObject(handle_, waitMs) != WAIT_OBJECT_0) {
    TerminateProcess(handle_, 9);
    // TerminateProcess returns before the process is gone, so this waits for the real end.
    WaitForSingleObject(handle_, INFINITE);
    return status_ = -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(handle_, &code);
  return status_ = static_cast<int>(code);
}

int RunProgram(const std::vector<std::string>& args, uint32_t waitMs) {
  TChildProcess child(args);
  return child.Started() ? child.Wait(waitMs) : -1;
}

}  // namespace sys::testing
