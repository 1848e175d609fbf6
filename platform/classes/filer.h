// The value layers of the platform's binary object streams: TFiler (the stream, a 2048-byte buffer, the root of a
// component read or write, the hooks through which objects declare stream properties of their own), TWriter (the
// value encodings) and TReader (the value decodings). The object stream of the network builds its writer and reader
// on these; the encodings are the classic ones of the platform's component streams.
//
// Encodings (all integers little-endian): every value starts with a TValueTag byte.
//   integer        tagInt8 for -128..127, tagInt16 for -32768..32767, tagInt32 otherwise
//   64-bit integer the integer encoding inside the signed 32-bit range, else tagInt64
//   string         tagString with a length byte below 256 bytes, else tagLString with a 32-bit length
//   identifier     "False", "True", "Null", "nil" (a-z case ignored) become the bare tags, others tagIdent
//   short string   a length byte and the bytes, no tag (cut to 255)
//
// A reader reads through its buffer; when it is destroyed the stream is put back right after the last byte it
// consumed, so that a caller can read on behind the values. A writer empties its buffer into the stream when it is
// destroyed (FlushBuffer reports a failure; the destructor swallows it). Every read is bounded: running off the end
// raises EReadError "Stream read error", and a count or length larger than what the stream still holds fails
// before anything is allocated for it. Nesting is bounded alike for reading and writing (kMaxNesting), so a writer
// never writes what a reader refuses. One thread uses a filer at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/classes/object.h"
#include "platform/classes/typeinfo.h"
#include "platform/classes/variantvalue.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/stream.h"

namespace classes {

class TComponent;
class TReader;
class TWriter;

enum TValueTag : uint8_t {
  tagNull = 0,
  tagList = 1,
  tagInt8 = 2,
  tagInt16 = 3,
  tagInt32 = 4,
  tagExtended = 5,
  tagString = 6,
  tagIdent = 7,
  tagFalse = 8,
  tagTrue = 9,
  tagBinary = 10,
  tagSet = 11,
  tagLString = 12,
  tagNil = 13,
  tagCollection = 14,
  tagSingle = 15,
  tagCurrency = 16,
  tagDate = 17,
  tagWString = 18,
  tagInt64 = 19,
};
inline constexpr uint8_t kLastValueTag = tagInt64;

// Flags of a component's prefix byte (0xF0 + flags).
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// A bound of the object stream reached (nesting deeper than TFiler::kMaxNesting, a component tree too large).
// Readers and writers raise it with the same message, and the errors of the properties and items it arose in do
// not wrap it: it is reported once.
class EFilerLimit : public rtl::EFilerError {
 public:
  using EFilerError::EFilerError;
  const char* ClassName() const override { return "EFilerLimit"; }
};

// The procedures through which an object reads and writes a declared property: values through the filer, or the
// raw bytes of a binary property through a memory stream.
using TReaderProc = std::function<void(TReader& reader)>;
using TWriterProc = std::function<void(TWriter& writer)>;
using TStreamProc = std::function<void(rtl::TStream& stream)>;

class TFiler : public TObject {
  ORB_CLASS(TFiler, TObject)

 public:
  static constexpr int32_t kBufferSize = 2048;
  // Nested lists, collections and objects, counted per thread over all readers at work on it (a reader inside a
  // value of another reader adds to its count), and apart from them over all writers, so that no input can exhaust
  // the stack and a writer refuses what a reader would.
  static constexpr int kMaxNesting = 128;
  static constexpr const char* kNestedTooDeeply = "Object stream nested too deeply";

  // The stream must outlive the filer.
  explicit TFiler(rtl::TStream& stream, int& nesting) : stream_(stream), nesting_(nesting) {}

  rtl::TStream& Stream() const { return stream_; }
  // The component whose tree is being read or written, and the one that references are named from.
  TComponent* Root() const { return root_; }
  TComponent* LookupRoot() const { return lookupRoot_; }
  virtual void AssignRoot(TComponent* root);
  void SetLookupRoot(TComponent* root) { lookupRoot_ = root; }

  // An object's DeclareProperties declares its extra stream properties through these: a property of values read
  // and written by the procedures, or a binary property of raw bytes. hasData tells whether there is anything to
  // write.
  virtual void DeclareProperty(std::string_view name, const TReaderProc& reader, const TWriterProc& writer,
                               bool hasData) = 0;
  virtual void DeclareBinaryProperty(std::string_view name, const TStreamProc& reader, const TStreamProc& writer,
                                     bool hasData) = 0;
  virtual void FlushBuffer() = 0;

 protected:
  // Counts one nested level for its scope; EFilerLimit kNestedTooDeeply past kMaxNesting.
  class Nesting {
   public:
    explicit Nesting(TFiler& filer) : count_(filer.nesting_) {
      if (count_ >= kMaxNesting) RaiseTooDeep();
      ++count_;
    }
    ~Nesting() { --count_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    [[noreturn]] static void RaiseTooDeep();
    int& count_;
  };

  rtl::TStream& stream_;
  int& nesting_;  // this thread's count of the filer's direction
  uint8_t buffer_[kBufferSize];
  int32_t bufPos_ = 0;  // next byte of the buffer
  int32_t bufEnd_ = 0;  // reader: bytes in the buffer; writer: unused
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
};

class TWriter : public TFiler {
  ORB_CLASS(TWriter, TFiler)

 public:
  explicit TWriter(rtl::TStream& stream);
  ~TWriter() override;

  // Writes the buffered bytes to the stream; EWriteError "Stream write error" when the stream takes fewer.
  void FlushBuffer() override;
  // Stream position of the next byte written.
  int64_t Position();

  // A writer has no properties of its own to declare; the object stream's writer overrides these.
  void DeclareProperty(std::string_view, const TReaderProc&, const TWriterProc&, bool) override {}
  void DeclareBinaryProperty(std::string_view, const TStreamProc&, const TStreamProc&, bool) override {}

  void Write(const void* bytes, int64_t count);
  void WriteValue(TValueTag tag) { WriteByte(tag); }
  void WriteInteger(int32_t value) {
    if (kBufferSize - bufPos_ < 5) FlushBuffer();
    bufPos_ = static_cast<int32_t>(PutInteger(buffer_ + bufPos_, value) - buffer_);
  }
  void WriteInteger64(int64_t value);
  void WriteBoolean(bool value) { WriteValue(value ? tagTrue : tagFalse); }
  // tagString of length 1.
  void WriteChar(char value);
  void WriteString(std::string_view value) {
    if (value.size() < 256 && static_cast<size_t>(kBufferSize - bufPos_) >= value.size() + 2) {
      bufPos_ = static_cast<int32_t>(PutString(buffer_ + bufPos_, value) - buffer_);
      return;
    }
    WriteLongString(value);
  }
  // A short string. A longer text than 255 bytes, which a reader would take as a shorter one (a component name, a
  // reference, a class name, a set element): EWriteError "Name of %d bytes is longer than 255: %s..." with its
  // first 32 bytes.
  void WriteStr(std::string_view value) {
    if (value.size() < static_cast<size_t>(kBufferSize - bufPos_) && value.size() <= 255) {
      buffer_[bufPos_] = static_cast<uint8_t>(value.size());
      if (!value.empty()) std::memcpy(buffer_ + bufPos_ + 1, value.data(), value.size());
      bufPos_ += 1 + static_cast<int32_t>(value.size());
      return;
    }
    WriteStrSlowly(value);
  }
  // "False", "True", "Null" and "nil" (a-z case ignored) as their bare tags, any other text as tagIdent and a short
  // string.
  void WriteIdent(std::string_view value) {
    if (value.size() < 3 || value.size() > 5) {  // none of the bare ones
      WriteValue(tagIdent);
      WriteStr(value);
      return;
    }
    WriteIdentSlowly(value);
  }
  void WriteFloat(const rtl::Float80& value);
  void WriteSingle(float value);
  void WriteCurrency(Currency value);
  void WriteDate(TDateTime value);
  void WriteWideString(std::u16string_view value);
  // tagSet: the names of the element enumeration's values whose bits are set (elements 0 to 31), then an empty name.
  // A set bit that names no value: EWriteError "Set element %d has no name", before anything is written.
  void WriteSet(uint32_t bits, const TypeInfo* elementType);
  // By the variant's type: empty tagNil, null tagNull, integers (an unsigned 32-bit value beyond the signed range as
  // tagInt64), single, double as extended, currency, date, wide and 8-bit texts, booleans; other types as their
  // text. EWriteError "Stream write error" for a value that has no text.
  void WriteVariant(const VariantValue& value);
  void WriteListBegin() { WriteValue(tagList); }
  void WriteListEnd() { WriteValue(tagNull); }
  // 0xF0 + flags, then the child position as an integer when ffChildPos is set. Nothing without flags.
  void WritePrefix(uint8_t flags, int32_t childPos) {
    if (flags == 0) return;
    WriteByte(static_cast<uint8_t>(0xF0 | flags));
    if (flags & ffChildPos) WriteInteger(childPos);
  }
  // "TPF0".
  void WriteSignature();

  void WriteByte(uint8_t value) {
    if (bufPos_ == kBufferSize) FlushBuffer();
    buffer_[bufPos_++] = value;
  }

 protected:
  // The low `bytes` bytes of the value, little-endian, no tag.
  void WriteLE(uint64_t value, int bytes);
  // The encodings put at `b`, which has room for them (an integer 5 bytes, a string below 256 bytes its length and
  // 2); each returns the byte after what it put.
  static uint8_t* PutInteger(uint8_t* b, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    if (value >= -128 && value <= 127) {
      b[0] = tagInt8;
      b[1] = static_cast<uint8_t>(u);
      return b + 2;
    }
    if (value >= -32768 && value <= 32767) {
      b[0] = tagInt16;
      b[1] = static_cast<uint8_t>(u);
      b[2] = static_cast<uint8_t>(u >> 8);
      return b + 3;
    }
    b[0] = tagInt32;
    for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<uint8_t>(u >> (8 * i));
    return b + 5;
  }
  static uint8_t* PutString(uint8_t* b, std::string_view value) {
    b[0] = tagString;
    b[1] = static_cast<uint8_t>(value.size());
    if (!value.empty()) std::memcpy(b + 2, value.data(), value.size());
    return b + 2 + value.size();
  }

 private:
  void WriteLongString(std::string_view value);
  void WriteStrSlowly(std::string_view value);
  void WriteIdentSlowly(std::string_view value);
};

class TReader : public TFiler {
  ORB_CLASS(TReader, TFiler)

 public:
  explicit TReader(rtl::TStream& stream);
  // Puts the stream back right after the last consumed byte (errors swallowed).
  ~TReader() override;

  // Gives the unread buffered bytes back to the stream (seeks back over them) and empties the buffer.
  void FlushBuffer() override;
  // Stream position of the next byte read.
  int64_t Position();
  // Bytes left to read (buffer and stream).
  int64_t BytesLeft();
  // EReadError "Stream read error" unless at least `count` bytes are left.
  void CheckAvailable(int64_t count);

  // A reader has no properties of its own to declare; the object stream's reader overrides these.
  void DeclareProperty(std::string_view, const TReaderProc&, const TWriterProc&, bool) override {}
  void DeclareBinaryProperty(std::string_view, const TStreamProc&, const TStreamProc&, bool) override {}
  // Error hook of component reading: true lets the reader go on. The base lets errors propagate.
  virtual bool Error(std::string_view message);

  void Read(void* bytes, int64_t count);
  void SkipBytes(int64_t count);
  uint8_t ReadByte() {
    if (bufPos_ == bufEnd_) Refill();
    return buffer_[bufPos_++];
  }
  TValueTag ReadValue() { return static_cast<TValueTag>(ReadByte()); }
  // The next tag, not taken.
  TValueTag NextValue() {
    if (bufPos_ == bufEnd_) Refill();
    return static_cast<TValueTag>(buffer_[bufPos_]);
  }
  // True at tagNull (not taken).
  bool EndOfList() { return NextValue() == tagNull; }

  // Each takes a tag and its payload; a tag of another kind raises EReadError "Invalid property value".
  int32_t ReadInteger() {  // tagInt8, tagInt16, tagInt32
    if (bufEnd_ - bufPos_ >= 5) {
      const uint8_t* b = buffer_ + bufPos_;
      int32_t value;
      if (TakeInteger(b, value)) {
        bufPos_ = static_cast<int32_t>(b - buffer_);
        return value;
      }
    }
    return ReadIntegerSlowly();
  }
  int64_t ReadInteger64();  // tagInt64 or an integer
  bool ReadBoolean();       // tagTrue, tagFalse
  char ReadChar();          // tagString of length 1
  AnsiString ReadString();  // tagString, tagLString
  // The same without a new text: a view of the reader's buffer or of `scratch`, valid until the next read.
  std::string_view ReadStringView(std::string& scratch);

  AnsiString ReadStr();  // a short string, no tag
  std::string_view ReadStrView(std::string& scratch);
  AnsiString ReadIdent();           // tagIdent, or the bare tags as "False", "True", "Null", "nil"
  rtl::Float80 ReadFloat();         // tagExtended, or an integer
  float ReadSingle();               // tagSingle, or an integer
  Currency ReadCurrency();          // tagCurrency, or an integer (whole units)
  TDateTime ReadDate();             // tagDate, or an integer (days)
  std::u16string ReadWideString();  // tagWString, or an 8-bit string converted
  // tagSet: the bits of the named elements (a-z case ignored); names beyond bit 31 are dropped. An unknown name
  // raises "Invalid property value" after the rest of the set was passed over.
  uint32_t ReadSet(const TypeInfo* elementType);
  // By the tag: tagNull null, tagNil empty, tagInt8 as an unsigned byte, tagInt16, tagInt32, tagExtended as double,
  // texts, booleans, tagSingle, tagCurrency, tagDate, tagWString. Other tags: EReadError "Stream read error".
  VariantValue ReadVariant();
  void ReadListBegin() {  // tagList
    if (ReadValue() != tagList) InvalidValue();
  }
  void ReadListEnd() {  // tagNull
    if (ReadValue() != tagNull) InvalidValue();
  }
  // An optional prefix byte 0xF0 + flags, and the child position when flagged.
  void ReadPrefix(uint8_t& flags, int32_t& childPos);
  // "TPF0", else EReadError "Invalid stream format".
  void ReadSignature();

  // Passes over one value. Lists, sets and texts are walked; tagCollection goes to SkipCollection.
  void SkipValue();

  // Component reading: the owner and parent of the components read.
  TComponent* Owner() const { return owner_; }
  void SetOwner(TComponent* owner) { owner_ = owner; }
  TComponent* Parent() const { return parent_; }
  void SetParent(TComponent* parent) { parent_ = parent; }

 protected:
  // An integer decoded at `b`, which holds at least 5 bytes: true with the value and `b` moved past it; false, and
  // nothing moved, at a tag of another kind.
  static bool TakeInteger(const uint8_t*& b, int32_t& value) {
    switch (b[0]) {
      case tagInt8: value = static_cast<int8_t>(b[1]); b += 2; return true;
      case tagInt16: value = static_cast<int16_t>(b[1] | b[2] << 8); b += 3; return true;
      case tagInt32:
        value = static_cast<int32_t>(b[1] | b[2] << 8 | b[3] << 16 | static_cast<uint32_t>(b[4]) << 24);
        b += 5;
        return true;
      default: return false;
    }
  }
  // A collection's items after its tag: the platform's layout (each item an optional integer position, a list of
  // name and value pairs). The object stream's reader walks its own layout instead.
  virtual void SkipCollection();
  // Name and value pairs up to and including tagNull.
  void SkipNamedValues();
  [[noreturn]] static void InvalidValue();
  [[noreturn]] static void ReadError();
  // A 32-bit count or length (no tag); a negative one is a read error.
  int32_t ReadLength32();

 private:
  void Refill();
  int32_t ReadIntegerSlowly();
  uint64_t ReadLE(int bytes);
  int64_t ReadIntegerPayload(TValueTag tag);
  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
};

}  // namespace classes
