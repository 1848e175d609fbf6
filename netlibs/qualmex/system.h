// The error library's calls into the operating system: its log file, the time, thread ids and error texts. One
// implementation per system (system_posix.cpp, system_win32.cpp); paths are the library's 8-bit texts, handed to
// the system as they are (the ANSI file calls on Windows).
#ifndef QUALMEX_SYSTEM_H
#define QUALMEX_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace qualmex::os {

using File = intptr_t;
inline constexpr File kNoFile = -1;

// What tells two files apart while both exist: device and inode, volume and file index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Opens the file for appending, made when missing; its size and identity. kNoFile when it cannot be opened.
File OpenForAppend(const std::string& path, uint64_t& size, FileIdentity& identity);
bool WriteAll(File file, const char* data, size_t length);
void Close(File file);
// True while the path names the open file (of that identity): false once it was removed, or moved away and
// something else (or nothing) is there.
bool StillAt(File file, const std::string& path, const FileIdentity& identity);
// Tells whether a file may have been removed, moved or replaced since the last look, without looking its path up:
// an inotify watch on Linux. Windows has no such watch on one file: there nothing is watched and every look says
// "may have changed", so that the caller looks the path up.
class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch() { Release(); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches what `path` names now (after ending the watch before); false when it cannot.
  bool Start(const std::string& path);
  // Ends the watch and drops what it reported; what it needs stays for the next Start.
  void End();
  // True when the watch reports nothing since the last look; false when it reported something or none runs.
  bool Unchanged();
  // Ends the watch and releases what it needs. In a forked child, whose inotify instance would share its events
  // with the parent's, this drops the child's copy only.
  void Release();

 private:
  int instance_ = -1;  // the inotify instance, made by the first Start
  int watch_ = -1;
};

// Renames, replacing what `to` names; an open file may be renamed.
bool Rename(const std::string& from, const std::string& to);

uint32_t CurrentThreadId();
timespec WallClockNow();
void LocalTime(time_t seconds, tm& out);
// The system's text for an error code, zero-ended in `buffer`; returns `buffer`.
const char* ErrorText(uint32_t code, char* buffer, size_t size);

// The calling thread's last error (errno, GetLastError), kept across a call of the library.
class LastErrorKeeper {
 public:
  LastErrorKeeper();
  ~LastErrorKeeper();
  LastErrorKeeper(const LastErrorKeeper&) = delete;
  LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

 private:
  int saved_;
};

}  // namespace qualmex::os

#endif  // QUALMEX_SYSTEM_H
