#include <windows.h>

#include <random>
#include <string>

#include "platform/gfx/savefile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace gfx {
namespace {

[[noreturn]] void RaiseCreateError(const rtl::AnsiString& path) {
  throw rtl::EFCreateError(rtl::Format(rtl::consts::kFCreateError, {path}));
}

// Makes a new file with an unused name in the target's folder; returns its handle and name, or
// INVALID_HANDLE_VALUE when the folder takes no new file.
HANDLE CreateBeside(const std::wstring& target, std::wstring& name) {
  const size_t slash = target.find_last_of(L"/\\:");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::minstd_rand pick(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + L".orbelin-save-";
    for (int i = 0; i < 8; ++i) name += kLetters[pick() % (std::size(kLetters) - 1)];
    // CREATE_NEW never opens what is already there, a planted link included.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// Puts the finished file in the place of the target with one rename that replaces it (MoveFileExW): readers see
// the old file or the new one, never none. A target that is read-only, a folder, or held open by a reader that
// does not share its deletion is not replaced. (ReplaceFileW would keep the old file's attributes, but under Wine
// it leaves a file of its own behind when it fails.)
bool PutInPlace(const std::wstring& temporary, const std::wstring& target) {
  // A read-only target is kept whoever asks (Wine's rename would replace it), and a folder is never a picture.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write) {
  std::wstring temporary;
  const std::wstring target = rtl::ToFileSystemPath(path.View());
  // A zero byte would end the name early: the file made would not be the one named.
  HANDLE h = path.View().find('\0') == std::string_view::npos ? CreateBeside(target, temporary) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) RaiseCreateError(path);
  try {
    {
      rtl::TFileStream file(reinterpret_cast<intptr_t>(h));
      write(file);
    }
    if (!PutInPlace(temporary, target)) RaiseCreateError(path);
  } catch (...) {
    DeleteFileW(temporary.c_str());
    throw;
  }
}

}  // namespace gfx
