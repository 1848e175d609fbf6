/*
 * Exercises the memory, file and view streams through their public calls: whole-buffer and partial
 * transfers, gaps, clamped positions and the exceptions that failures raise. Only the file test
 * works on disk; it removes its file before checking that opening it fails.
 */
#include "platform/rtl/stream.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/rtl/exception.h"

namespace rtl {

TEST(MemoryStream, ReadWriteSeek) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  EXPECT_EQ(m.Size(), 6);
  m.SetPosition(2);
  char buf[4] = {};
  m.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  // Three bytes read from offset 2 leave the position at 5, so only "f" remains; the next read
  // finds the end.
  EXPECT_EQ(m.Read(buf, 4), 1);
  EXPECT_EQ(m.Read(buf, 4), 0);
  m.Seek(10, SeekOrigin::Beginning);  // writing past the end fills the gap with zeros
  m.WriteBuffer("z", 1);
  EXPECT_EQ(m.Size(), 11);
  // Offset 8 lies in the gap between the old end, 6, and the write at 10.
  EXPECT_EQ(m.Memory()[8], 0);
  // Positions past the 64-bit range stay at its ends, and nothing can be written there.
  EXPECT_EQ(m.Seek(INT64_MAX, SeekOrigin::End), INT64_MAX);
  EXPECT_EQ(m.Seek(1, SeekOrigin::Current), INT64_MAX);
  // Even one byte more would carry the end past INT64_MAX, so the write is refused and the size
  // below stays 11.
  EXPECT_EQ(m.Write("z", 1), 0);
  EXPECT_EQ(m.Seek(INT64_MIN, SeekOrigin::Current), 0);
  EXPECT_EQ(m.Size(), 11);
}

TEST(MemoryStream, ShortWholeBufferReadRaises) {
  TMemoryStream m;
  m.WriteBuffer("ab", 2);
  m.SetPosition(0);
  char buf[3];
  try {
    m.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(FileStream, CreateReadAndErrors) {
  std::string path = testing::TempDir() + "/orb_stream_test.bin";
  {
    // The inner scope ends this stream before the file is opened again for loading.
    TFileStream f(AnsiString(path), TFileStream::fmCreate);
    f.WriteBuffer("hello", 5);
  }
  TMemoryStream m;
  m.LoadFromFile(AnsiString(path));
  EXPECT_EQ(m.Size(), 5);
  {
    TFileStream f(AnsiString(path), TFileStream::fmOpenRead);
    EXPECT_EQ(f.Size(), 5);
    // The file was opened for reading only, so the write moves no bytes and WriteBuffer turns that
    // into an exception.
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
  }
  std::remove(path.c_str());
  EXPECT_THROW(TFileStream(AnsiString(path), TFileStream::fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("/nonexistent/dir/x", TFileStream::fmCreate), EFCreateError);
}

TEST(ViewStream, ReadsTheCallersBytesInPlaceAndWritesNothing) {
  const std::string bytes = "abcdef";
  // The view refers to the characters of `bytes`, which must outlive it.
  TViewStream view(bytes);
  char buf[4] = {};
  EXPECT_EQ(view.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(view.Read(buf, 4), 2);
  EXPECT_EQ(view.Read(buf, 4), 0);
  EXPECT_EQ(view.Size(), 6);
  // 6 - 2 gives 4; from there, 10 back would be -6, which the next line expects to be held at 0.
  EXPECT_EQ(view.Seek(-2, SeekOrigin::End), 4);
  EXPECT_EQ(view.Seek(-10, SeekOrigin::Current), 0);
  EXPECT_EQ(view.Write("x", 1), 0);
  EXPECT_THROW(view.SetSize(1), EStreamError);
  EXPECT_THROW(view.ReadBuffer(buf, 7), EReadError);
}

}  // namespace rtl
