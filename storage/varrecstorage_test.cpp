/*
 * Checks the byte form of typed values, their ownership rules and the way a storage behaves inside
 * the object stream. Small helpers turn a value into bytes and back, so most expectations compare
 * literal byte strings. The fixture loads the units that the stream needs and makes the two tag
 * errors raise, then undoes this in reverse order. Several tests compare the heap in use before
 * and after an action, which is why their inputs are built before the first measurement. Many
 * values here only borrow local variables, and those must not reach the releasing functions.
 */
#include "storage/varrecstorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "errors/errorfacade.h"
#include "errors/exceptions.h"
#include "platform/classes/registry.h"
#include "storage/heapinuse_testing.h"

namespace storage {
namespace {

using errors::ClearErrorSpecialsList;
using errors::ExceptErrorList;
using errors::LoadErrorFacade;
using errors::ProcessErrorException;
using errors::UnloadErrorFacade;
using rpc::TVarRec;

// Takes ints so that bytes above 0x7F can be listed without a narrowing error; each one is cut
// down to a char.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Copies the whole stream from its start, wherever the position stands.
std::string Contents(rtl::TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::string Stored(const TVarRec& value) {
  rtl::TMemoryStream s;
  WriteStoredValue(s, value);
  return Contents(s);
}

// The returned value owns its payload and nothing releases it automatically, so each caller has to
// free what it gets for the tag it asked for.
TVarRec ReadBack(const std::string& bytes) {
  rtl::TViewStream s(bytes);
  TVarRec value;
  ReadStoredValue(s, value);
  return value;
}

// Clears the whole payload first, then sets the pointer and the tag. The value merely borrows the
// pointer: it may be the address of a local for writing, but it has to be a heap block or object
// when the value will be released.
TVarRec Tagged(uint8_t tag, void* pointer = nullptr) {
  TVarRec v;
  v.VWord = 0;
  v.VPointer = pointer;
  v.VType = tag;
  return v;
}

// Tells when it is destroyed.
class TWatched : public classes::TPersistent {
  ORB_CLASS(TWatched, classes::TPersistent)

 public:
  explicit TWatched(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~TWatched() override {
    // The flag is optional, and when given it must outlive the object, since it is written during
    // destruction.
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

class Storage : public testing::Test {
 protected:
  void SetUp() override {
    LoadErrorFacade();
    standart::LoadCompRW();
    LoadVarRecsStorage();
    // Makes codes 330 and 331 arrive as exceptions, so the tests can catch them and look at the
    // code and the message.
    ExceptErrorList({330, 331});
  }
  void TearDown() override {
    ClearErrorSpecialsList({330, 331});
    UnloadVarRecsStorage();
    standart::UnloadCompRW();
    UnloadErrorFacade();
  }
};

TEST_F(Storage, TheStreamFormOfEachTypedValue) {
  TVarRec integer = rpc::MakeInteger(-2);
  // The number is stored as little-endian two's complement: -2 is 0xFFFFFFFE, so the low byte FE
  // follows the tag.
  EXPECT_EQ(Stored(integer), Bytes({0, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadBack(Stored(integer)).VInteger, -2);

  TVarRec noText = Tagged(rpc::vkString);
  // A text without a block is a zero length with no characters, and it comes back as a null
  // pointer rather than an allocated empty string.
  EXPECT_EQ(Stored(noText), Bytes({11, 0, 0, 0, 0}));
  TVarRec back = ReadBack(Stored(noText));
  EXPECT_EQ(back.VType, rpc::vkString);
  EXPECT_EQ(back.VAnsiString, nullptr);

  char abc[] = "abc";
  EXPECT_EQ(Stored(Tagged(rpc::vkCharPtr, abc)), Bytes({6, 3, 0, 0, 0, 'a', 'b', 'c'}));
  back = ReadBack(Stored(Tagged(rpc::vkCharPtr, abc)));
  // Comparing 4 bytes for a 3-letter text also checks the closing zero, which the reader adds
  // itself.
  EXPECT_EQ(std::memcmp(back.VPChar, "abc", 4), 0);
  // The reader takes its blocks from the C heap and this value belongs to the test, so a plain
  // free is the matching release.
  std::free(back.VPChar);

  unsigned char emptyShort[1] = {0};
  EXPECT_EQ(Stored(Tagged(rpc::vkShortString, emptyShort)), Bytes({4, 0}));
  back = ReadBack(Bytes({4, 0}));
  EXPECT_EQ(back.VShortString[0], 0);
  std::free(back.VShortString);

  // A missing object is four zero bytes after the tag, and reading them yields null instead of an
  // instance.
  EXPECT_EQ(Stored(Tagged(rpc::vkObject)), Bytes({7, 0, 0, 0, 0}));
  EXPECT_EQ(ReadBack(Bytes({7, 0, 0, 0, 0})).VObject, nullptr);

  TVarRec text = rpc::MakeText("hi");
  EXPECT_EQ(Stored(text), Bytes({11, 2, 0, 0, 0, 'h', 'i'}));
  back = ReadBack(Stored(text));
  // Adopt takes over the reference that the value held, so the temporary string releases it. The
  // original text has its own reference, released on the next line.
  EXPECT_EQ(rtl::AnsiString::Adopt(back.VAnsiString), "hi");
  rtl::textraw::Release(text.VAnsiString);

  int64_t amount = -12345;
  // -12345 ends in the 16 bits 0xCFC7 (65536 - 12345 = 53191), hence C7 CF and then six bytes of
  // sign.
  EXPECT_EQ(Stored(Tagged(rpc::vkCurrency, &amount)), Bytes({12, 0xC7, 0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  back = ReadBack(Stored(Tagged(rpc::vkInt64, &amount)));
  EXPECT_EQ(*back.VInt64, -12345);
  std::free(back.VInt64);
  // The pointer value 1 is not an address here: it puts 1 into the low byte of the payload, the
  // byte that a boolean is written from.
  EXPECT_EQ(Stored(Tagged(rpc::vkBoolean, reinterpret_cast<void*>(1))), Bytes({1, 1}));
}

TEST_F(Storage, TagsOutsideTheTableReportTheirCodes) {
  rtl::TMemoryStream s;
  try {
    WriteStoredValue(s, Tagged(rpc::vkVariant));
    ADD_FAILURE();
  } catch (const ProcessErrorException& e) {
    EXPECT_EQ(e.Code, 330);
    EXPECT_EQ(e.Message(), "QVTERR(330):Can not write such VarRec type 13");
  }
  EXPECT_EQ(Contents(s), Bytes({13}));  // the tag byte stays written
  TVarRec value;
  try {
    // Tag 9 is refused as soon as it is read, so the two bytes behind it play no part.
    ReadBack(Bytes({9, 1, 2}));
    ADD_FAILURE();
  } catch (const ProcessErrorException& e) {
    EXPECT_EQ(e.Code, 331);
    EXPECT_EQ(e.Message(), "QVTERR(331):Can not read such VarRec type 9");
  }
}

TEST_F(Storage, ReleaseDestroysObjectsWhichTheTypedValueReleaseLeavesAlone) {
  bool destroyed = false;
  auto* watched = new TWatched(&destroyed);
  tErVarRecDinamicArray values;
  values.SetLength(3);
  values[0] = Tagged(rpc::vkObject, watched);
  values[1] = rpc::MakeText("t");
  // Comes from malloc because ReleaseStoredValues really frees it; the address of a local would
  // not do here.
  values[2] = Tagged(rpc::vkInt64, std::malloc(8));
  rpc::tVarRecDinamicArray plain;
  plain.SetLength(1);
  // Both arrays point to the same object on purpose. The plain release runs first and must leave
  // it alive, or the second release would destroy it twice.
  plain[0] = Tagged(rpc::vkObject, watched);
  rpc::ReleaseValues(plain);
  EXPECT_FALSE(destroyed);
  ReleaseStoredValues(values);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(values.Length(), 0u);
}

// Every value that owns memory gives it back when released: a thousand of each tag read from a stream and released
// leave the heap as it was.
TEST_F(Storage, ReleasingReadValuesGivesBackAllTheyHeld) {
  auto* object = new tVarRecsStorage();
  object->Mes = "inside";
  int64_t amount = 123456789;
  rtl::Float80 number = rtl::Float80::FromDouble(0.5);
  unsigned char shortText[] = {3, 'a', 'b', 'c'};
  char zeroEnded[] = "zero";
  tErVarRecDinamicArray values;
  values.SetLength(7);
  // The first five values borrow locals of this test, so the array is not passed to
  // ReleaseStoredValues; the text and the object are freed by hand once the bytes exist.
  values[0] = Tagged(rpc::vkCurrency, &amount);
  values[1] = Tagged(rpc::vkInt64, &amount);
  values[2] = Tagged(rpc::vkExtended, &number);
  values[3] = Tagged(rpc::vkShortString, shortText);
  values[4] = Tagged(rpc::vkCharPtr, zeroEnded);
  values[5] = rpc::MakeText("text");
  values[6] = Tagged(rpc::vkObject, object);
  std::string bytes;
  for (size_t i = 0; i < values.Length(); ++i) bytes += Stored(values[i]);
  rtl::textraw::Release(values[5].VAnsiString);
  delete object;

  // One tag at a time, so that a leak names its tag; the value read once first tells its length.
  size_t at = 0;
  // This order has to match the order of the array above, because "at" walks through the joined
  // bytes one value at a time.
  for (int tag : {rpc::vkCurrency, rpc::vkInt64, rpc::vkExtended, rpc::vkShortString, rpc::vkCharPtr, rpc::vkString,
                  rpc::vkObject}) {
    rtl::TViewStream probe(std::string_view(bytes).substr(at));
    TVarRec first;
    ReadStoredValue(probe, first);
    // The position after one read is the size of that value: 9 bytes for a currency, being the tag
    // and 8 bytes.
    const size_t length = static_cast<size_t>(probe.Position());
    tErVarRecDinamicArray held;
    held.SetLength(1);
    held[0] = first;
    ReleaseStoredValues(held);
    // Builds the stream form of a whole array. The count bytes E8 03 00 00 are 0x3E8, which is
    // 1000, then come the repeated value and 8 bytes for Tail.
    const std::string array = Bytes({0xE8, 3, 0, 0}) + [&] {  // a thousand of them
      std::string all;
      for (int i = 0; i < 1000; ++i) all += bytes.substr(at, length);
      return all;
    }() + std::string(8, 't');
    at += length;
    // Taken after the input is built, so that the difference counts just what the storage
    // allocated and kept.
    const size_t before = HeapInUse();
    {
      tVarRecsStorage storage;
      rtl::TViewStream s(array);
      storage.ReadVarArray(s);
      ASSERT_EQ(storage.Values.Length(), 1000u);
      EXPECT_EQ(storage.Values[999].VType, tag);
    }
    // A thousand blocks not given back would be tens of kilobytes; the C heap keeps a few freed ones in its caches.
    EXPECT_LT(static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(before), 1000) << "tag " << tag;
  }
}

// A storage that notes the heap in use whenever it begins to read its values.
class TMeasuredStorage : public tVarRecsStorage {
  ORB_CLASS(TMeasuredStorage, tVarRecsStorage)

 public:
  void DeclareProperties(classes::TFiler* filer) override {
    // Declares the property itself instead of calling the inherited method, which would bind
    // "VarArray" to a reader without the measurement.
    filer->DeclareBinaryProperty(
        "VarArray",
        [this](rtl::TStream& s) {
          // Sampled before the values are read. Each nested storage takes its sample while the
          // outer ones are still in the middle of reading, so the largest sample includes what
          // they hold.
          peak = std::max(peak, HeapInUse());
          ReadVarArray(s);
        },
        [this](rtl::TStream& s) { WriteVarArray(s); }, true);
  }
  // Static because the object stream creates the instances itself; the test sets it back to zero
  // before it reads.
  static inline size_t peak = 0;
};

// The measure of the tests above and below sees what the library allocates and gives back (a text of the shared
// heap beside an object of the C++ heap).
TEST_F(Storage, TheHeapMeasureSeesTheLibrarysBlocks) {
  const size_t before = HeapInUse();
  {
    const rtl::AnsiString large(1 << 20, 'x');
    auto small = std::make_unique<tVarRecsStorage>();
    small->Values.SetLength(1);
    // The string alone takes 1048576 bytes, so a measure blind to the shared heap would fail here.
    EXPECT_GE(HeapInUse() - before, size_t{1} << 20);
  }
  // Compared as signed numbers: the heap may end up smaller than before, and an unsigned
  // difference would then wrap to a huge value.
  EXPECT_LT(static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(before), 1000);
}

// Values nested in one another read in place: the deepest read holds little more than the payload, whatever the
// depth (each level's copy of its bytes would hold a hundred times the payload here).
TEST_F(Storage, NestedValuesReadInPlace) {
  // The reader has to find this class by name at each level, so it stays registered until the
  // object read back is gone.
  classes::RegisterClass(TMeasuredStorage::StaticClass());
  constexpr int kDepth = 100;
  constexpr size_t kText = 1 << 20;
  auto top = std::make_unique<TMeasuredStorage>();
  TMeasuredStorage* at = top.get();
  // Starts at 1 because the top object is the first level: 99 inner storages make 100 levels in
  // all.
  for (int i = 1; i < kDepth; ++i) {
    auto* inner = new TMeasuredStorage();
    at->Values.SetLength(1);
    at->Values[0] = Tagged(rpc::vkObject, inner);
    at = inner;
  }
  at->Values.SetLength(1);
  at->Values[0] = rpc::MakeText(rtl::AnsiString(kText, 'v'));
  rtl::TMemoryStream stream;
  standart::WriteObject(top.get(), nullptr, stream, "*");
  // Destroys the chain from the top; each storage deletes the one inside it, the last one its
  // text.
  top.reset();
  const std::string payload(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  stream.Clear();
  ASSERT_GT(payload.size(), kText);

  TMeasuredStorage::peak = 0;
  // The payload already exists at this point, so the peak minus this number is what the reader
  // adds. The limit is 2 MiB, while a copy of the 1 MiB text at each of the 100 levels would take
  // about 100 MiB.
  const size_t before = HeapInUse();
  std::unique_ptr<classes::TPersistent> read(standart::ReadObjectFromText(nullptr, payload));
  ASSERT_NE(read, nullptr);
  EXPECT_LT(TMeasuredStorage::peak - before, 2 * kText) << "peak " << TMeasuredStorage::peak - before;
  // What the deepest value holds came back.
  const tVarRecsStorage* deepest = classes::As<tVarRecsStorage>(read.get());
  // Makes 99 steps down, the same number as the loop that built the chain.
  for (int i = 1; i < kDepth; ++i) deepest = classes::As<tVarRecsStorage>(deepest->Values[0].VObject);
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(rtl::textraw::Length(deepest->Values[0].VAnsiString), kText);
  read.reset();
  classes::UnRegisterClass(TMeasuredStorage::StaticClass());
}

TEST_F(Storage, AStorageTravelsWithItsValuesAndAnObjectInside) {
  auto storage = std::make_unique<tVarRecsStorage>();
  storage->Mes = "message";
  storage->ExcMessage = "exception";
  auto* inner = new tVarRecsStorage();
  inner->Mes = "inner";
  storage->Values.SetLength(4);
  storage->Values[0] = rpc::MakeInteger(7);
  storage->Values[1] = rpc::MakeText("text");
  storage->Values[2] = Tagged(rpc::vkObject, inner);
  // Allocated with malloc since the storage owns the block and frees it in its destructor; the 10
  // bytes are the size of the stored number.
  storage->Values[3] = Tagged(rpc::vkExtended, std::malloc(10));
  *storage->Values[3].VExtended = rtl::Float80::FromDouble(2.5);
  std::memcpy(storage->Tail, "12345678", 8);

  rtl::TMemoryStream stream;
  standart::WriteObject(storage.get(), nullptr, stream, "*");
  // Writing left the position at the end, so it goes back to the start before the read.
  stream.SetPosition(0);
  std::unique_ptr<classes::TPersistent> read(standart::ReadObject(nullptr, nullptr, stream));
  auto* copy = classes::As<tVarRecsStorage>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Mes, "message");
  EXPECT_EQ(copy->ExcMessage, "exception");
  ASSERT_EQ(copy->Values.Length(), 4u);
  EXPECT_EQ(copy->Values[0].VInteger, 7);
  // Share rather than Adopt: the copy still owns this text and releases it later, so the
  // comparison must not take its reference away.
  EXPECT_EQ(rtl::AnsiString::Share(copy->Values[1].VAnsiString), "text");
  auto* innerCopy = classes::As<tVarRecsStorage>(copy->Values[2].VObject);
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_EQ(innerCopy->Mes, "inner");
  EXPECT_EQ(copy->Values[3].VExtended->ToDouble(), 2.5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->Tail), 8), "12345678");

  // Reading again releases what the storage held; a source stream is written in place of the values.
  rtl::TMemoryStream empty;
  tVarRecsStorage blank;
  blank.SourceStream = std::make_unique<rtl::TMemoryStream>();
  blank.WriteVarArray(empty);
  // The source stream is empty, and so is the output: neither the count nor the tail is added
  // around it.
  EXPECT_EQ(empty.Size(), 0);
  rtl::TMemoryStream twelve;
  tVarRecsStorage none;
  none.WriteVarArray(twelve);
  // Four bytes for the count of zero and eight for the untouched tail give 12 zero bytes.
  EXPECT_EQ(Contents(twelve), std::string(12, '\0'));
  twelve.SetPosition(0);
  // The copy holds four values here, an object among them, and an empty array replaces them.
  copy->ReadVarArray(twelve);
  EXPECT_EQ(copy->Values.Length(), 0u);
}

TEST_F(Storage, MalformedArraysFailBeforeTheyAllocateAndLeakNothing) {
  // In order: a count of -1; a count of 2147483647 with one byte left; a length cut off after 3 of
  // its 4 bytes; a text length of 2147483647 with nothing behind it; an object that declares more
  // than the one byte present; and a complete int64 followed by a number with one byte out of ten.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), "Range check error"},
      {Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0}), "Stream read error"},
      {Bytes({2, 0, 0, 0, 11, 3, 0, 0}), "Stream read error"},
      {Bytes({1, 0, 0, 0, 6, 0xFF, 0xFF, 0xFF, 0x7F}), "Stream read error"},
      {Bytes({1, 0, 0, 0, 7, 9, 0, 0, 0, 1}), "Stream read error"},
      {Bytes({2, 0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8, 3, 1}), "Stream read error"},
  };
  for (const auto& c : cases) {
    // A new storage for each case, destroyed after the failure with whatever it had read. In the
    // last case that is the block of the first value.
    tVarRecsStorage storage;
    rtl::TViewStream s(c.bytes);
    try {
      storage.ReadVarArray(s);
      ADD_FAILURE() << c.message;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message().View(), c.message);
    }
  }
  // A short tail keeps the bytes it does not reach.
  tVarRecsStorage storage;
  std::memcpy(storage.Tail, "abcdefgh", 8);
  // A count of zero and then two of the eight tail bytes, so only "ab" is replaced.
  const std::string shortTail = Bytes({0, 0, 0, 0}) + "XY";
  rtl::TViewStream s(shortTail);
  storage.ReadVarArray(s);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(storage.Tail), 8), "XYcdefgh");
}

}  // namespace
}  // namespace storage
