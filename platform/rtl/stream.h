// Streams of the platform: the abstract `TStream` with its four virtual operations in slot order (SetSize, Read,
// Write, Seek) and the helpers built on them, a growable memory stream and a file stream.
// A stream belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/resizableblock.h"

namespace rtl {

enum class SeekOrigin : uint16_t { Beginning = 0, Current = 1, End = 2 };

class TStream {
 public:
  virtual ~TStream() = default;

  virtual void SetSize(int64_t newSize) = 0;
  // Reads or writes at most count bytes; returns how many were moved (0 at the end).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Beginning); }
  virtual int64_t Size();

  // Whole-buffer forms: a short read raises EReadError "Stream read error", a short write EWriteError
  // "Stream write error".
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source at its position (count 0: the whole source from its start). Returns the count.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// Memory stream: a growable buffer from the C heap. Capacity grows geometrically.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return size_; }

  void Clear();
  const uint8_t* Memory() const { return Data(); }
  uint8_t* Memory() { return Data(); }
  void LoadFromStream(TStream& source);
  void LoadFromFile(const AnsiString& path);
  void SaveToStream(TStream& target);
  void SaveToFile(const AnsiString& path);

 private:
  void Reserve(int64_t capacity);
  uint8_t* Data() const { return static_cast<uint8_t*>(block_.Data()); }
  TResizableBlock block_;  // the capacity
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// A read-only stream over bytes that the caller keeps alive (nothing is copied). Writing writes nothing; SetSize
// raises EStreamError "Stream write error".
class TViewStream : public TStream {
 public:
  explicit TViewStream(std::string_view bytes) : bytes_(bytes) {}

  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }

 private:
  std::string_view bytes_;
  int64_t position_ = 0;
};

// File stream over the operating system's file. Modes follow the platform: create (truncates or makes the file),
// open for reading, for writing, or for both. The path is as hosts write it, named through filesystem.h. Failing to
// open raises EFOpenError "Cannot open file %s", failing to create EFCreateError "Cannot create file %s", each with
// the path as given.
class TFileStream : public TStream {
 public:
  enum Mode { fmCreate = 0xFFFF, fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };
  TFileStream(const AnsiString& path, int mode);
  // Takes over a file opened elsewhere (a descriptor on Linux, a HANDLE on Windows); the stream closes it.
  explicit TFileStream(intptr_t handle) : handle_(handle) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 private:
  int Fd() const { return static_cast<int>(handle_); }
  intptr_t handle_ = -1;  // the system's file: -1 (INVALID_HANDLE_VALUE on Windows) when none is open
};

}  // namespace rtl
