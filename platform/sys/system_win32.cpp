#include <windows.h>
// Our functions of these names, not the compiler intrinsics that windows.h maps them to.
#undef InterlockedIncrement
#undef InterlockedDecrement

#include <cstdlib>
#include <string>

#include "platform/rtl/locale.h"
#include "platform/sys/system.h"

namespace sys {

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

uint32_t GetTickCount() { return ::GetTickCount(); }

int LastOsError() { return static_cast<int>(::GetLastError()); }
void SetLastOsError(int error) { ::SetLastError(static_cast<DWORD>(error)); }

std::string OsErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string wide;
  if (n && text) wide.assign(text, text + n);
  if (text) LocalFree(text);
  // The system's texts end with a line break.
  while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u' ')) wide.pop_back();
  if (wide.empty()) return "system error " + std::to_string(error);
  return rtl::EncodeFromUtf16(wide);
}

namespace {
HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}
}  // namespace

std::string ModuleFileName(const void* address) {
  HMODULE module = ModuleOf(address);
  if (!module) return {};
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) return {};
  return rtl::EncodeFromUtf16(std::u16string(path, path + n));
}

void* ModuleHandle(const void* address) { return ModuleOf(address); }

// _putenv_s changes the C runtime's copy and the process's own; an empty value removes the name.
void SetEnvironment(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

// Wine's ntdll exports wine_get_version; Windows' does not.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Windows has no fork: a process starts from a program, never as a copy of another, so there is nothing to watch.
bool WatchForks(void (*)(), void (*)(), void (*)()) { return true; }

// GetVersionEx answers what the program's manifest asks for; ntdll's RtlGetVersion tells the truth.
void OsVersion(int& major, int& minor) {
  major = minor = 0;
  using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionProc>(
                                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                          : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (getVersion && getVersion(&info) == 0) {
    major = static_cast<int>(info.dwMajorVersion);
    minor = static_cast<int>(info.dwMinorVersion);
  }
}

}  // namespace sys
