/*
 * Converts typed values to and from a byte stream and frees whatever they point to. The storage
 * class registers the array as a binary property, so the object stream calls back into the array
 * writer or reader, and these go value by value. A value that is itself an object goes back
 * through the object stream, so storages nest to whatever depth the data has. Reading fills the
 * value only once its payload is complete, and releasing relies on that: the tag alone decides how
 * a payload is given back.
 */
#include "storage/varrecstorage.h"

#include <cstdlib>
#include <cstring>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "errors/errorfacade.h"
#include "platform/classes/filer.h"
#include "platform/classes/registry.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sharedheap.h"

namespace storage {

using rpc::TVarRec;

namespace {

// A request for zero bytes is raised to one, so a null result can only mean that memory ran out.
void* NewBlock(size_t size) {
  void* block = rtl::sharedheap::Allocate(size ? size : 1);
  if (!block) throw rtl::EOutOfMemory();
  return block;
}

void WriteInt32(rtl::TStream& s, int32_t v) { s.WriteBuffer(&v, 4); }

// Used for the 4-byte lengths of tags 6 and 11. With 3 bytes left in the stream, a length of 3
// passes and 4 throws.
int32_t ReadLength(rtl::TStream& s) {
  int32_t length = 0;
  s.ReadBuffer(&length, 4);
  // A length beyond what the stream still holds fails before anything is allocated for it.
  if (length < 0 || length > s.Size() - s.Position()) throw rtl::EReadError(rtl::consts::kReadError);
  return length;
}

}  // namespace

void ReleaseStoredValues(tErVarRecDinamicArray& values) {
  for (size_t i = 0; i < values.Length(); ++i) {
    TVarRec& v = values[i];
    switch (v.VType) {
      case rpc::vkExtended:
      case rpc::vkShortString:
      case rpc::vkCharPtr:
      case rpc::vkCurrency:
      case rpc::vkInt64: rtl::sharedheap::Free(v.VPointer); break;
      // Deleting a nested storage runs its destructor, which releases its own values the same way,
      // so the recursion is as deep as the nesting.
      case rpc::vkObject: delete v.VObject; break;
      case rpc::vkString: rtl::textraw::Release(v.VAnsiString); break;
      default: break;
    }
    // Drops the pointer just freed, so no element refers to released memory while the rest of the
    // loop runs.
    v.VWord = 0;
  }
  values.SetLength(0);
}

// The tag goes out before the switch, so a tag that the default branch refuses has already left
// its byte in the stream.
void WriteStoredValue(rtl::TStream& stream, const TVarRec& value) {
  const uint8_t tag = value.VType;
  stream.WriteBuffer(&tag, 1);
  switch (tag) {
    case rpc::vkInteger: WriteInt32(stream, value.VInteger); break;
    case rpc::vkBoolean:
    case rpc::vkChar: stream.WriteBuffer(&value.VBoolean, 1); break;
    case rpc::vkExtended: {
      const rtl::Float80 zero;
      stream.WriteBuffer(value.VExtended ? value.VExtended->bytes.data() : zero.bytes.data(), 10);
      break;
    }
    case rpc::vkShortString: {
      const unsigned char empty = 0;
      const unsigned char* text = value.VShortString ? value.VShortString : &empty;
      // The first byte is the count of characters, so "abc" goes out as 4 bytes: 3, a, b, c. The
      // largest form is 256 bytes.
      stream.WriteBuffer(text, 1 + text[0]);
      break;
    }
    case rpc::vkCharPtr: {
      const size_t length = value.VPChar ? std::strlen(value.VPChar) : 0;
      // The prefix is a signed 32-bit number; a longer text would turn negative in the cast below
      // and be refused on reading.
      if (length > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
      WriteInt32(stream, static_cast<int32_t>(length));
      stream.WriteBuffer(value.VPChar, static_cast<int64_t>(length));
      break;
    }
    case rpc::vkObject: {
      auto* object = classes::CheckedCast<classes::TPersistent>(value.VObject);
      standart::WriteObject(object, nullptr, stream, "*");
      break;
    }
    case rpc::vkString: {
      const size_t length = rtl::textraw::Length(value.VAnsiString);
      if (length > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
      WriteInt32(stream, static_cast<int32_t>(length));
      stream.WriteBuffer(value.VAnsiString, static_cast<int64_t>(length));
      break;
    }
    case rpc::vkCurrency:
    case rpc::vkInt64: {
      // Currency and int64 share this branch because both travel as the raw 64-bit integer, with
      // no scaling.
      const int64_t amount = value.VInt64 ? *value.VInt64 : 0;
      stream.WriteBuffer(&amount, 8);
      break;
    }
    default:
      errors::ProcessError(330, (rtl::AnsiString("Can not write such VarRec type ") + rtl::IntToStr(tag)).View());
  }
}

void ReadStoredValue(rtl::TStream& stream, TVarRec& value) {
  uint8_t tag = 0;
  stream.ReadBuffer(&tag, 1);
  // Clears the payload before anything else can throw. A value whose read fails then holds its tag
  // and a null pointer, which ReleaseStoredValues can handle.
  value.VWord = 0;
  value.VType = tag;
  switch (tag) {
    case rpc::vkInteger: stream.ReadBuffer(&value.VInteger, 4); break;
    case rpc::vkBoolean:
    case rpc::vkChar: stream.ReadBuffer(&value.VBoolean, 1); break;
    case rpc::vkExtended: {
      rtl::Float80 number;
      // Reads into a local first: a short stream throws here, before a block exists that would
      // have to be freed.
      stream.ReadBuffer(number.bytes.data(), 10);
      auto* block = static_cast<rtl::Float80*>(NewBlock(sizeof(rtl::Float80)));
      *block = number;
      value.VExtended = block;
      break;
    }
    case rpc::vkShortString: {
      uint8_t length = 0;
      stream.ReadBuffer(&length, 1);
      // 255 is the largest count one byte can hold, so the buffer fits whatever length was read.
      unsigned char chars[255];
      stream.ReadBuffer(chars, length);
      auto* block = static_cast<unsigned char*>(NewBlock(1u + length));
      block[0] = length;
      std::memcpy(block + 1, chars, length);
      value.VShortString = block;
      break;
    }
    case rpc::vkCharPtr: {
      const int32_t length = ReadLength(stream);
      // Widened before the addition, since adding 1 to a length of INT32_MAX would overflow in 32
      // bits. The extra byte holds the closing zero, which the stream does not carry.
      auto* block = static_cast<char*>(NewBlock(static_cast<size_t>(length) + 1));
      try {
        stream.ReadBuffer(block, length);
      } catch (...) {
        // The value does not own the block yet, so nothing else would free it when the read fails.
        rtl::sharedheap::Free(block);
        throw;
      }
      block[length] = '\0';
      value.VPChar = block;
      break;
    }
    case rpc::vkObject: value.VObject = standart::ReadObject(nullptr, nullptr, stream); break;
    case rpc::vkString: {
      const int32_t length = ReadLength(stream);
      rtl::AnsiString text(static_cast<size_t>(length), '\0');
      if (length) stream.ReadBuffer(text.UniqueChars(), length);
      // Until this point the local string frees the text if the read throws; Detach hands its
      // reference over to the value.
      value.VAnsiString = text.Detach();
      break;
    }
    case rpc::vkCurrency:
    case rpc::vkInt64: {
      int64_t amount = 0;
      stream.ReadBuffer(&amount, 8);
      auto* block = static_cast<int64_t*>(NewBlock(sizeof(int64_t)));
      *block = amount;
      value.VInt64 = block;
      break;
    }
    default: errors::ProcessError(331, (rtl::AnsiString("Can not read such VarRec type ") + rtl::IntToStr(tag)).View());
  }
}

// --- tVarRecsStorage ---

tVarRecsStorage::~tVarRecsStorage() {
  if (Values.Length()) ReleaseStoredValues(Values);
}

void tVarRecsStorage::Publish(classes::Publisher<tVarRecsStorage>& p) {
  p.Property("Mes", &tVarRecsStorage::Mes);
  p.Property("ExcMessage", &tVarRecsStorage::ExcMessage);
}

void tVarRecsStorage::DeclareProperties(classes::TFiler* filer) {
  tAutoCreatePersistent::DeclareProperties(filer);
  // The callbacks capture this object, so it has to outlive the filer's use of them. The final
  // true marks the property as having data even when the array is empty.
  filer->DeclareBinaryProperty(
      "VarArray", [this](rtl::TStream& s) { ReadVarArray(s); }, [this](rtl::TStream& s) { WriteVarArray(s); }, true);
}

void tVarRecsStorage::WriteVarArray(rtl::TStream& stream) {
  if (SourceStream) {
    stream.CopyFrom(*SourceStream, 0);
    return;
  }
  const size_t count = Values.Length();
  if (count > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
  WriteInt32(stream, static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) WriteStoredValue(stream, Values[i]);
  // An empty array therefore takes 12 bytes: a zero count and the 8 bytes of Tail.
  stream.WriteBuffer(Tail, sizeof Tail);
}

void tVarRecsStorage::ReadVarArray(rtl::TStream& stream) {
  // The old payloads must go before the array is resized and overwritten. If the read then fails,
  // the former values are already gone.
  if (Values.Length()) ReleaseStoredValues(Values);
  int32_t count = 0;
  stream.ReadBuffer(&count, 4);
  if (count < 0) throw rtl::ERangeError();
  // Each value takes at least its tag byte.
  if (count > stream.Size() - stream.Position()) throw rtl::EReadError(rtl::consts::kReadError);
  Values.SetLength(static_cast<size_t>(count));
  // When one value throws, the array keeps its full length with the earlier values filled in; the
  // destructor or the next read releases them.
  for (int32_t i = 0; i < count; ++i) ReadStoredValue(stream, Values[static_cast<size_t>(i)]);
  // The tail may be shorter in the stream: the bytes not read keep their value.
  stream.Read(Tail, sizeof Tail);
}

// Has to run before a stream that names this class is read, nested storages included, because
// objects are made from their registered class names.
void LoadVarRecsStorage() { classes::RegisterClass(tVarRecsStorage::StaticClass()); }

void UnloadVarRecsStorage() { classes::UnRegisterClass(tVarRecsStorage::StaticClass()); }

}  // namespace storage
