#include <windows.h>

#include <string>

#include "system.h"

namespace travix {

// Thread descriptions (Windows 10 and Wine) belong to the thread in the kernel, so that every module of the process,
// whatever thread library it carries, reads the same name. Looked up at run time: older systems lack them.
namespace {
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

template <typename Proc>
Proc Kernel(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
  if (!kernel) kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}
}  // namespace

bool SetCurrentThreadName(const char* name) {
  static const auto set = Kernel<SetDescription>("SetThreadDescription");
  if (!set) return false;
  const int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), n);
  return SUCCEEDED(set(GetCurrentThread(), wide.c_str()));
}

bool CurrentThreadName(char* name, size_t size) {
  static const auto get = Kernel<GetDescription>("GetThreadDescription");
  if (!get || size == 0) return false;
  PWSTR wide = nullptr;
  if (FAILED(get(GetCurrentThread(), &wide)) || !wide) return false;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, name, static_cast<int>(size), nullptr, nullptr);
  LocalFree(wide);
  if (n <= 0) name[0] = 0;
  name[size - 1] = 0;
  return n > 0;
}

}  // namespace travix
