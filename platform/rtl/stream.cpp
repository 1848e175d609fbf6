/*
 * Builds size queries, whole-buffer transfers and copying on a stream's Read, Write and Seek, and
 * implements the memory and view streams. The memory stream keeps its capacity in block_ and its
 * length in size_; writes go through Reserve before they touch the buffer. Bytes between size_ and
 * the capacity are unspecified, so whatever raises size_ must clear or overwrite them. A position
 * may lie past the end: reading there gives nothing, and a memory stream fills the gap on the next
 * write.
 */
#include "platform/rtl/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace rtl {

int64_t TStream::Size() {
  int64_t pos = Seek(0, SeekOrigin::Current);
  int64_t size = Seek(0, SeekOrigin::End);
  // Measuring moved the position to the end; it goes back so that the caller finds it where it
  // was.
  Seek(pos, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Read takes a 32-bit count, so larger requests go in pieces: 5,000,000,000 bytes become two
    // of 2,147,483,647 and one of 705,032,706.
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    int32_t got = Read(p, chunk);
    // One short read is final, with no retry. The bytes already read stay in the buffer and the
    // position stays advanced.
    if (got != chunk) throw EReadError(consts::kReadError);
    p += got;
    count -= got;
  }
  // A negative count skips the loop and is refused here; zero returns quietly.
  if (count < 0) throw EReadError(consts::kReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    int32_t put = Write(p, chunk);
    if (put != chunk) throw EWriteError(consts::kWriteError);
    p += put;
    count -= put;
  }
  if (count < 0) throw EWriteError(consts::kWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  uint8_t buf[64 * 1024];
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, sizeof buf));
    // The last piece is cut to what remains: 150,000 bytes go as 65,536, 65,536 and 18,928. If the
    // source ends early this raises, and the pieces written before stay in the target.
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    count -= n;
  }
  return total;
}

void TMemoryStream::Reserve(int64_t capacity) {
  const auto held = static_cast<int64_t>(block_.Bytes());
  if (capacity <= held) return;
  // Growing by at least half keeps repeated small writes from resizing each time: with 1000 held,
  // a need of 1001 gives 1500. A first write of 6 bytes gives 256.
  int64_t grown = std::max<int64_t>(capacity, held + held / 2);
  grown = std::max<int64_t>(grown, 256);
  try {
    block_.Resize(static_cast<size_t>(grown), false);
  } catch (const EOutOfMemory&) {
    // The spare room is optional, so the bare request is tried before giving up. A second
    // EOutOfMemory reaches the caller with the block unchanged.
    block_.Resize(static_cast<size_t>(capacity), false);
  }
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  Reserve(newSize);
  // The capacity may still hold bytes from before a shrink, which must not reappear as contents.
  if (newSize > size_) std::memset(Data() + size_, 0, static_cast<size_t>(newSize - size_));
  size_ = newSize;
  if (position_ > size_) position_ = size_;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, Data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  // The last test keeps position_ + count within 64 bits.
  if (count <= 0 || position_ < 0 || position_ > INT64_MAX - count) return 0;
  int64_t end = position_ + count;
  if (end > size_) {
    Reserve(end);
    // With size 6 and position 10, offsets 6 to 9 are cleared before the new bytes land at 10.
    if (position_ > size_) std::memset(Data() + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  std::memcpy(Data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? position_ : size_;
  int64_t target;
  // A position past the 64-bit range stays at its end rather than wrap.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  if (target < 0) target = 0;
  position_ = target;
  return position_;
}

void TMemoryStream::Clear() {
  // Gives the memory back, whereas SetSize(0) keeps the capacity.
  block_.Release();
  size_ = position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  int64_t n = source.Size();
  SetSize(n);
  // The size is already set here, so a read that raises leaves the stream at full length with
  // partly loaded contents.
  if (n) source.ReadBuffer(Data(), n);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& path) {
  TFileStream f(path, TFileStream::fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (size_) target.WriteBuffer(Data(), size_);
}

void TMemoryStream::SaveToFile(const AnsiString& path) {
  TFileStream f(path, TFileStream::fmCreate);
  SaveToStream(f);
}

void TViewStream::SetSize(int64_t) { throw EStreamError(consts::kWriteError); }

int32_t TViewStream::Read(void* buffer, int32_t count) {
  const auto size = static_cast<int64_t>(bytes_.size());
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = std::min<int64_t>(count, size - position_);
  std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int64_t TViewStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Beginning ? 0
                       : origin == SeekOrigin::Current ? position_
                                                       : static_cast<int64_t>(bytes_.size());
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  // Only the lower end is clamped to the view; past its end the position is kept and Read returns
  // 0.
  position_ = target < 0 ? 0 : target;
  return position_;
}

}  // namespace rtl
