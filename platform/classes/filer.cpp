/*
 * Turns typed values into tagged binary data on a stream and back. A value is a tag byte followed
 * by its payload, with integers in little-endian order, while names written by WriteStr carry a
 * length byte and no tag. TWriter gathers bytes in a buffer that reaches the stream when it runs
 * full, at FlushBuffer or on destruction. TReader reads ahead, so its stream may stand past what
 * was consumed until FlushBuffer seeks back. Code that uses the same stream directly in between
 * must therefore call FlushBuffer first. The Skip methods walk over values without decoding them,
 * and must know the same layout as the Read methods.
 */
#include "platform/classes/filer.h"

#include <bit>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

namespace {
// Four raw bytes with no tag or terminator: WriteSignature puts them out as they are and
// ReadSignature compares them byte for byte.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Nested levels of all readers, and of all writers, at work on this thread.
thread_local int tReadNesting = 0;
thread_local int tWriteNesting = 0;
}  // namespace

void TFiler::AssignRoot(TComponent* root) { root_ = root; }

void TFiler::Nesting::RaiseTooDeep() { throw EFilerLimit(kNestedTooDeeply); }

// --- TWriter ---

TWriter::TWriter(rtl::TStream& stream) : TFiler(stream, tWriteNesting) {}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report; FlushBuffer called before it reports the same failure.
  }
}

// The buffer is marked empty before the write, so if the stream throws, the same bytes are not
// sent again by a later flush or by the destructor.
void TWriter::FlushBuffer() {
  const int32_t n = bufPos_;
  bufPos_ = 0;
  if (n > 0) stream_.WriteBuffer(buffer_, n);
}

// Counts the bytes still waiting in the buffer: with the stream at 100 and 20 bytes pending the
// answer is 120.
int64_t TWriter::Position() { return stream_.Position() + bufPos_; }

// Copies into the buffer while the bytes fit. Otherwise the pending bytes go out first, which
// keeps the order, and then a block of kBufferSize or more goes straight to the stream while a
// smaller one starts the buffer anew. A count of zero or less writes nothing.
void TWriter::Write(const void* bytes, int64_t count) {
  if (count <= 0) return;
  if (count <= kBufferSize - bufPos_) {
    std::memcpy(buffer_ + bufPos_, bytes, static_cast<size_t>(count));
    bufPos_ += static_cast<int32_t>(count);
    return;
  }
  FlushBuffer();
  if (count >= kBufferSize) {
    stream_.WriteBuffer(bytes, count);
  } else {
    std::memcpy(buffer_, bytes, static_cast<size_t>(count));
    bufPos_ = static_cast<int32_t>(count);
  }
}

// Puts out the low bytes of the value, lowest first, whatever the byte order of the machine:
// 0x01020304 in 4 bytes becomes 04 03 02 01. The flush makes room for the whole number, so the
// loop needs no check per byte.
void TWriter::WriteLE(uint64_t value, int bytes) {
  if (kBufferSize - bufPos_ < bytes) FlushBuffer();
  for (int i = 0; i < bytes; ++i) buffer_[bufPos_ + i] = static_cast<uint8_t>(value >> (8 * i));
  bufPos_ += bytes;
}

// Values that fit 32 bits go through WriteInteger, so tagInt64 appears here just for those beyond
// that range. ReadIntegerSlowly relies on this when it refuses tagInt64.
void TWriter::WriteInteger64(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteInteger(static_cast<int32_t>(value));
  } else {
    WriteValue(tagInt64);
    WriteLE(static_cast<uint64_t>(value), 8);
  }
}

void TWriter::WriteChar(char value) {
  WriteValue(tagString);
  WriteByte(1);
  WriteByte(static_cast<uint8_t>(value));
}

// Up to 255 bytes take tagString with a one-byte length; from 256 on it is tagLString with a
// four-byte length. The upper limit is INT32_MAX because ReadLength32 takes the length as signed
// and refuses a negative one.
void TWriter::WriteLongString(std::string_view value) {
  if (value.size() < 256) {
    WriteValue(tagString);
    WriteByte(static_cast<uint8_t>(value.size()));
  } else {
    if (value.size() > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
    WriteValue(tagLString);
    WriteLE(value.size(), 4);
  }
  Write(value.data(), static_cast<int64_t>(value.size()));
}

// The length has to fit its single byte, so a longer name is refused before anything is written.
// The message quotes just the first 32 bytes of it.
void TWriter::WriteStrSlowly(std::string_view value) {
  if (value.size() > 255) {
    throw rtl::EWriteError(rtl::Format("Name of %d bytes is longer than 255: %s...",
                                       {static_cast<int64_t>(value.size()), value.substr(0, 32)}));
  }
  WriteByte(static_cast<uint8_t>(value.size()));
  Write(value.data(), static_cast<int64_t>(value.size()));
}

// The four constants are matched without regard to case and stored as a bare tag. ReadIdent
// returns them in its own spelling, so "TRUE" comes back as "True"; other identifiers keep theirs.
void TWriter::WriteIdentSlowly(std::string_view value) {
  if (rtl::SameText(value, "False")) {
    WriteValue(tagFalse);
  } else if (rtl::SameText(value, "True")) {
    WriteValue(tagTrue);
  } else if (rtl::SameText(value, "Null")) {
    WriteValue(tagNull);
  } else if (rtl::SameText(value, "nil")) {
    WriteValue(tagNil);
  } else {
    WriteValue(tagIdent);
    WriteStr(value);
  }
}

void TWriter::WriteFloat(const rtl::Float80& value) {
  WriteValue(tagExtended);
  Write(value.bytes.data(), 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(tagSingle);
  WriteLE(std::bit_cast<uint32_t>(value), 4);
}

void TWriter::WriteCurrency(Currency value) {
  WriteValue(tagCurrency);
  WriteLE(static_cast<uint64_t>(value.value), 8);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(tagDate);
  WriteLE(std::bit_cast<uint64_t>(value.value), 8);
}

// The length counts UTF-16 units, not bytes. The limit of INT32_MAX / 2 units keeps the size in
// bytes within a signed 32-bit number.
void TWriter::WriteWideString(std::u16string_view value) {
  if (value.size() > INT32_MAX / 2) throw rtl::EWriteError(rtl::consts::kWriteError);
  WriteValue(tagWString);
  WriteLE(value.size(), 4);
  for (char16_t c : value) WriteLE(c, 2);
}

// Stores the names of the elements, not their numbers, and ends with an empty name. Bits 0b101
// give tagSet, the name of element 0, the name of element 2 and the empty name. Without an element
// type just the empty set can be written.
void TWriter::WriteSet(uint32_t bits, const TypeInfo* elementType) {
  // An element without a name would end the set early: refused before anything is written.
  for (int i = 0; i < 32; ++i) {
    if ((bits & (uint32_t{1} << i)) && (!elementType || elementType->EnumName(i).empty())) {
      throw rtl::EWriteError(rtl::Format("Set element %d has no name", {i}));
    }
  }
  WriteValue(tagSet);
  for (int i = 0; i < 32; ++i) {
    if (bits & (uint32_t{1} << i)) WriteStr(elementType ? elementType->EnumName(i) : std::string_view());
  }
  WriteStr({});
}

// Each kind goes out under the tag that suits it, and empty and null stay apart as tagNil and
// tagNull, which ReadVariant maps back. A double is widened to the 80-bit format, which holds it
// exactly.
void TWriter::WriteVariant(const VariantValue& value) {
  const rtl::Variant& v = value.Raw();
  switch (v.vt) {
    case rtl::varEmpty: WriteValue(tagNil); break;
    case rtl::varNull: WriteValue(tagNull); break;
    case rtl::varShortInt: WriteInteger(v.asShortInt); break;
    case rtl::varByte: WriteInteger(v.asByte); break;
    case rtl::varSmallint: WriteInteger(v.asSmallint); break;
    case rtl::varWord: WriteInteger(v.asWord); break;
    case rtl::varInteger: WriteInteger(v.asInteger); break;
    case rtl::varLongWord: WriteInteger64(v.asLongWord); break;
    case rtl::varSingle: WriteSingle(v.asSingle); break;
    case rtl::varDouble: WriteFloat(rtl::Float80::FromDouble(v.asDouble)); break;
    case rtl::varCurrency: WriteCurrency(Currency{v.asCurrency}); break;
    case rtl::varDate: WriteDate(TDateTime{v.asDouble}); break;
    case rtl::varOleStr: WriteWideString(value.WideView()); break;
    case rtl::varBoolean: WriteBoolean(v.asBoolean != 0); break;
    case rtl::varString: WriteString(AnsiString::Share(v.asString).View()); break;
    // Other kinds are stored as their text. One that has no text form raises a write error instead
    // of the variant error, so callers see a single kind of failure.
    default: {
      AnsiString text;
      try {
        text = value.ToText();
      } catch (const rtl::EVariantError&) {
        throw rtl::EWriteError(rtl::consts::kWriteError);
      }
      WriteString(text.View());
      break;
    }
  }
}

void TWriter::WriteSignature() { Write(kSignature, 4); }

// --- TReader ---

TReader::TReader(rtl::TStream& stream) : TFiler(stream, tReadNesting) {}

TReader::~TReader() {
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report; the stream may stay behind the last consumed byte.
  }
}

// Moves the stream back over the bytes read ahead but not consumed, so that whoever uses it next
// starts right after the last value read. This needs a stream that can seek.
void TReader::FlushBuffer() {
  const int32_t unread = bufEnd_ - bufPos_;
  bufPos_ = bufEnd_ = 0;
  if (unread > 0) stream_.Seek(-unread, rtl::SeekOrigin::Current);
}

// The stream is ahead by the unread part of the buffer: at 4096 with 96 bytes unread, the reader
// stands at 4000.
int64_t TReader::Position() { return stream_.Position() - (bufEnd_ - bufPos_); }

// What is unread in the buffer plus what the stream still holds. A stream positioned past its end
// counts as holding nothing, not a negative amount.
int64_t TReader::BytesLeft() {
  const int64_t inStream = stream_.Size() - stream_.Position();
  return (bufEnd_ - bufPos_) + (inStream > 0 ? inStream : 0);
}

// Called before memory is reserved for a length taken from the stream: a length of a billion with
// 50 bytes left raises a read error instead of a huge allocation. The buffer is compared first, so
// the stream is asked for its size just when the buffer falls short.
void TReader::CheckAvailable(int64_t count) {
  if (count < 0 || (count > bufEnd_ - bufPos_ && count > BytesLeft())) ReadError();
}

bool TReader::Error(std::string_view) { return false; }

void TReader::InvalidValue() { throw rtl::EReadError(rtl::consts::kInvalidProperty); }
void TReader::ReadError() { throw rtl::EReadError(rtl::consts::kReadError); }

// Must be called with the buffer used up, as unread bytes would be dropped. A short read is
// accepted; the end of the stream raises a read error.
void TReader::Refill() {
  bufPos_ = 0;
  bufEnd_ = 0;
  const int32_t got = stream_.Read(buffer_, kBufferSize);
  if (got <= 0) ReadError();
  bufEnd_ = got;
}

// Takes what the buffer holds, then refills it as often as needed. Once the buffer is empty, a
// remainder of kBufferSize or more is read straight into the destination, which saves a copy.
void TReader::Read(void* bytes, int64_t count) {
  auto* out = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    if (bufPos_ == bufEnd_) {
      if (count >= kBufferSize) {
        stream_.ReadBuffer(out, count);
        return;
      }
      Refill();
    }
    const int64_t n = std::min<int64_t>(count, bufEnd_ - bufPos_);
    std::memcpy(out, buffer_ + bufPos_, static_cast<size_t>(n));
    bufPos_ += static_cast<int32_t>(n);
    out += n;
    count -= n;
  }
}

// A skip within the buffer just moves the position, and a count of zero or less does nothing.
// Beyond it, the stream seeks by the part not buffered: with 10 bytes unread, skipping 25 seeks
// 15. The check comes first because a seek past the end need not fail by itself.
void TReader::SkipBytes(int64_t count) {
  if (count <= bufEnd_ - bufPos_) {
    if (count > 0) bufPos_ += static_cast<int32_t>(count);
    return;
  }
  CheckAvailable(count);
  count -= bufEnd_ - bufPos_;
  bufPos_ = bufEnd_ = 0;
  stream_.Seek(count, rtl::SeekOrigin::Current);
}

// Rebuilds the number from its highest byte down, so 04 03 02 01 gives 0x01020304. The local array
// limits it to 8 bytes.
uint64_t TReader::ReadLE(int bytes) {
  uint8_t b[8];
  if (bufEnd_ - bufPos_ >= bytes) {
    std::memcpy(b, buffer_ + bufPos_, static_cast<size_t>(bytes));
    bufPos_ += bytes;
  } else {
    Read(b, bytes);
  }
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

int32_t TReader::ReadLength32() {
  const auto length = static_cast<int32_t>(ReadLE(4));
  if (length < 0) ReadError();
  return length;
}

// Expects the tag to be consumed already. The casts to signed types extend the sign: the byte 0xFF
// under tagInt8 gives -1. Tags that are not integers raise.
int64_t TReader::ReadIntegerPayload(TValueTag tag) {
  switch (tag) {
    case tagInt8: return static_cast<int8_t>(ReadByte());
    case tagInt16: return static_cast<int16_t>(ReadLE(2));
    case tagInt32: return static_cast<int32_t>(ReadLE(4));
    case tagInt64: return static_cast<int64_t>(ReadLE(8));
    default: InvalidValue();
  }
}

int32_t TReader::ReadIntegerSlowly() {
  const TValueTag tag = ReadValue();
  if (tag == tagInt64) InvalidValue();
  return static_cast<int32_t>(ReadIntegerPayload(tag));
}

int64_t TReader::ReadInteger64() { return ReadIntegerPayload(ReadValue()); }

bool TReader::ReadBoolean() {
  const TValueTag tag = ReadValue();
  if (tag != tagTrue && tag != tagFalse) InvalidValue();
  return tag == tagTrue;
}

char TReader::ReadChar() {
  if (ReadValue() != tagString || ReadByte() != 1) InvalidValue();
  return static_cast<char>(ReadByte());
}

// The view points into the reader's buffer or into scratch, so it must be used or copied before
// the next read and while scratch lives. The quick path needs the tag, the length byte and all the
// text buffered: for 5 characters, 7 bytes.
std::string_view TReader::ReadStringView(std::string& scratch) {
  // A short string that lies whole in the buffer is answered in place.
  if (bufEnd_ - bufPos_ >= 2 && buffer_[bufPos_] == tagString && bufEnd_ - bufPos_ >= 2 + buffer_[bufPos_ + 1]) {
    const std::string_view text(reinterpret_cast<const char*>(buffer_ + bufPos_ + 2), buffer_[bufPos_ + 1]);
    bufPos_ += 2 + buffer_[bufPos_ + 1];
    return text;
  }
  int64_t length;
  switch (ReadValue()) {
    case tagString: length = ReadByte(); break;
    case tagLString: length = ReadLength32(); break;
    default: InvalidValue();
  }
  CheckAvailable(length);
  scratch.resize(static_cast<size_t>(length));
  Read(scratch.data(), length);
  return scratch;
}

AnsiString TReader::ReadString() {
  std::string scratch;
  return AnsiString(ReadStringView(scratch));
}

// Reads a name without a tag. Its length is one byte, so at most 255 bytes are reserved and no
// check of the remaining bytes is needed beforehand.
std::string_view TReader::ReadStrView(std::string& scratch) {
  const uint8_t length = ReadByte();
  scratch.resize(length);
  Read(scratch.data(), length);
  return scratch;
}

AnsiString TReader::ReadStr() {
  std::string scratch;
  return AnsiString(ReadStrView(scratch));
}

AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case tagIdent: return ReadStr();
    case tagFalse: return AnsiString("False");
    case tagTrue: return AnsiString("True");
    case tagNull: return AnsiString("Null");
    case tagNil: return AnsiString("nil");
    default: InvalidValue();
  }
}

// An integer is accepted where a float is expected, and becomes that number over 1.
rtl::Float80 TReader::ReadFloat() {
  const TValueTag tag = ReadValue();
  if (tag == tagExtended) {
    rtl::Float80 v;
    Read(v.bytes.data(), 10);
    return v;
  }
  return rtl::Float80::FromRatio(ReadIntegerPayload(tag), 1);
}

float TReader::ReadSingle() {
  const TValueTag tag = ReadValue();
  if (tag == tagSingle) return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4)));
  return static_cast<float>(ReadIntegerPayload(tag));
}

// Currency is held in ten-thousandths, so an integer 5 becomes 50000. The range is tested before
// multiplying, since signed overflow would be undefined: the largest whole number accepted is
// 922337203685477.
Currency TReader::ReadCurrency() {
  const TValueTag tag = ReadValue();
  if (tag == tagCurrency) return Currency{static_cast<int64_t>(ReadLE(8))};
  const int64_t whole = ReadIntegerPayload(tag);
  if (whole > INT64_MAX / 10000 || whole < INT64_MIN / 10000) throw rtl::ERangeError();
  return Currency{whole * 10000};
}

TDateTime TReader::ReadDate() {
  const TValueTag tag = ReadValue();
  if (tag == tagDate) return TDateTime{std::bit_cast<double>(ReadLE(8))};
  return TDateTime{static_cast<double>(ReadIntegerPayload(tag))};
}

// Accepts byte strings too, which are decoded to UTF-16. For a wide string the count is in units,
// hence the doubling for the check; it is done in 64 bits and cannot overflow.
std::u16string TReader::ReadWideString() {
  const TValueTag tag = ReadValue();
  if (tag == tagString || tag == tagLString) {
    const int64_t length = tag == tagString ? ReadByte() : ReadLength32();
    CheckAvailable(length);
    std::string bytes(static_cast<size_t>(length), '\0');
    Read(bytes.data(), length);
    return rtl::DecodeToUtf16(bytes);
  }
  if (tag != tagWString) InvalidValue();
  const int64_t count = ReadLength32();
  CheckAvailable(count * 2);
  std::u16string text(static_cast<size_t>(count), u'\0');
  for (char16_t& c : text) c = static_cast<char16_t>(ReadLE(2));
  return text;
}

// Reads on to the empty name even after one it does not know, and raises after that. The reader
// then stands behind the whole set, so a caller that handles the error can go on with the next
// value.
uint32_t TReader::ReadSet(const TypeInfo* elementType) {
  if (ReadValue() != tagSet) InvalidValue();
  uint32_t bits = 0;
  bool unknown = false;
  std::string scratch;
  for (;;) {
    std::string_view name = ReadStrView(scratch);
    if (name.empty()) break;
    const int64_t element = elementType ? elementType->EnumValue(name) : -1;
    if (element < 0) {
      unknown = true;
    } else if (element < 32) {
      bits |= uint32_t{1} << element;
    }
  }
  if (unknown) InvalidValue();
  return bits;
}

// Picks the variant kind from the tag alone. A one-byte integer becomes an unsigned Byte here, so
// 0xFF gives 255, where ReadIntegerPayload gives -1.
VariantValue TReader::ReadVariant() {
  switch (const TValueTag tag = ReadValue()) {
    case tagNull: return VariantValue::Null();
    case tagNil: return VariantValue();
    case tagInt8: return VariantValue::Byte(ReadByte());
    case tagInt16: return VariantValue::SmallInt(static_cast<int16_t>(ReadLE(2)));
    case tagInt32: return VariantValue::Integer(static_cast<int32_t>(ReadLE(4)));
    case tagExtended: {
      rtl::Float80 v;
      Read(v.bytes.data(), 10);
      return VariantValue::Double(v.ToDouble());
    }
    case tagString:
    case tagLString: {
      const int64_t length = tag == tagString ? ReadByte() : ReadLength32();
      CheckAvailable(length);
      std::string bytes(static_cast<size_t>(length), '\0');
      Read(bytes.data(), length);
      return VariantValue::Text(AnsiString(bytes));
    }
    case tagFalse: return VariantValue::Boolean(false);
    case tagTrue: return VariantValue::Boolean(true);
    case tagSingle: return VariantValue::Single(std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4))));
    case tagCurrency: return VariantValue::Money(Currency{static_cast<int64_t>(ReadLE(8))});
    case tagDate: return VariantValue::Date(TDateTime{std::bit_cast<double>(ReadLE(8))});
    case tagWString: {
      const int64_t count = ReadLength32();
      CheckAvailable(count * 2);
      std::u16string text(static_cast<size_t>(count), u'\0');
      for (char16_t& c : text) c = static_cast<char16_t>(ReadLE(2));
      return VariantValue::WideText(text);
    }
    default: ReadError();
  }
}

// A prefix is a byte whose high four bits are all set, with the flags in the low four: 0xF2 gives
// flags 2. Without one, nothing is consumed and flags is 0. childPos is assigned just when
// ffChildPos is set, so the caller must give it a starting value.
void TReader::ReadPrefix(uint8_t& flags, int32_t& childPos) {
  flags = 0;
  if ((NextValue() & 0xF0) != 0xF0) return;
  flags = ReadByte() & 0x0F;
  if (flags & ffChildPos) childPos = ReadInteger();
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, kSignature, 4) != 0) throw rtl::EReadError(rtl::consts::kInvalidImage);
}

// Consumes one whole value, tag included. Lists recurse, and each level holds a Nesting, so the
// depth counts towards the limit shared by the readers of this thread.
void TReader::SkipValue() {
  switch (ReadValue() & 0x7F) {
    case tagList: {
      Nesting nested(*this);
      while (!EndOfList()) SkipValue();
      ReadByte();
      break;
    }
    case tagInt8: SkipBytes(1); break;
    case tagInt16: SkipBytes(2); break;
    case tagInt32:
    case tagSingle: SkipBytes(4); break;
    case tagExtended: SkipBytes(10); break;
    case tagCurrency:
    case tagDate:
    case tagInt64: SkipBytes(8); break;
    case tagString:
    case tagIdent: SkipBytes(ReadByte()); break;
    case tagBinary:
    case tagLString: SkipBytes(ReadLength32()); break;
    case tagWString: SkipBytes(int64_t{ReadLength32()} * 2); break;
    // The names of a set run up to an empty one, whose zero length byte ends the loop and is
    // consumed by it.
    case tagSet:
      for (uint8_t length = ReadByte(); length != 0; length = ReadByte()) SkipBytes(length);
      break;
    case tagCollection: {
      Nesting nested(*this);
      SkipCollection();
      break;
    }
    default: break;  // tagNull, tagFalse, tagTrue, tagNil and tags this stream does not know carry nothing
  }
}

// Called after the collection's tag was read. Each item is an optional integer, a list tag and its
// named values; the last ReadByte consumes the mark that ends the collection.
void TReader::SkipCollection() {
  while (!EndOfList()) {
    const TValueTag next = NextValue();
    if (next == tagInt8 || next == tagInt16 || next == tagInt32) SkipValue();
    SkipBytes(1);  // tagList
    SkipNamedValues();
  }
  ReadByte();
}

// Skips pairs of an untagged name and a tagged value, then the end mark, which must be consumed
// for the caller to find the next item.
void TReader::SkipNamedValues() {
  Nesting nested(*this);
  while (!EndOfList()) {
    SkipBytes(ReadByte());
    SkipValue();
  }
  ReadByte();
}

}  // namespace classes
