/*
 * Pins the encodings of TWriter and TReader down to single bytes, using memory streams in place of
 * files. The writer tests run a callback through Written and compare the bytes it leaves with a
 * literal built by Bytes; the reader tests hand such bytes to ReadFrom and check the value, the
 * error or the position that results. Several tests do both, so a changed encoding fails against
 * the literal even where writer and reader still agree with each other. The later tests deal with
 * what the buffer hides: where the stream stands after a reader is gone, and the order of buffered
 * and large writes.
 */
#include "platform/classes/filer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/exception.h"

namespace filertest {

using namespace classes;

// The writer lives in an inner scope because its destructor empties the buffer into the stream;
// read any earlier, the stream would lack the last bytes. What the callback throws passes through
// to the test.
std::string Written(const std::function<void(TWriter&)>& write) {
  rtl::TMemoryStream stream;
  {
    TWriter writer(stream);
    write(writer);
  }
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Writing leaves the position at the end, so it goes back to 0 for the reader to find the bytes.
void LoadInto(rtl::TMemoryStream& stream, const std::string& bytes) {
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
}

// The result is returned by value, after which reader and stream are destroyed. A callback must
// therefore not return a view from ReadStringView or ReadStrView, which may point into the
// reader's buffer.
template <class F>
auto ReadFrom(const std::string& bytes, F read) {
  rtl::TMemoryStream stream;
  LoadInto(stream, bytes);
  TReader reader(stream);
  return read(reader);
}

// Takes ints so that values above 127 can be listed without a cast; each is cut to its low byte,
// 0xFF giving the byte 255. Zero bytes are kept, where a string built from a plain literal would
// end at the first.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(Writer, IntegerEncodingsTakeTheSmallestTag) {
  struct Case {
    int64_t value;
    std::string bytes;
  };
  // Pairs on either side of a tag's range: 127 and 128, -128 and -129, 32767 and 32768. Payloads
  // are little-endian two's complement: -129 is 0xFF7F in 16 bits, so 7F FF follows the tag.
  // 2147483648 is the first value past the signed 32-bit range and takes tagInt64.
  const Case cases[] = {
      {127, Bytes({2, 0x7F})},
      {-128, Bytes({2, 0x80})},
      {128, Bytes({3, 0x80, 0})},
      {-129, Bytes({3, 0x7F, 0xFF})},
      {32767, Bytes({3, 0xFF, 0x7F})},
      {32768, Bytes({4, 0, 0x80, 0, 0})},
      {-2147483648LL, Bytes({4, 0, 0, 0, 0x80})},
      {2147483648LL, Bytes({19, 0, 0, 0, 0x80, 0, 0, 0, 0})},
      {INT64_MIN, Bytes({19, 0, 0, 0, 0, 0, 0, 0, 0x80})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger64(c.value); }), c.bytes) << c.value;
    EXPECT_EQ(ReadFrom(c.bytes, [](TReader& r) { return r.ReadInteger64(); }), c.value);
    // Inside the 32-bit range both widths must give the same bytes, so that a value written by one
    // can be read by the other.
    if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
      EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger(static_cast<int32_t>(c.value)); }), c.bytes);
      EXPECT_EQ(ReadFrom(c.bytes, [](TReader& r) { return r.ReadInteger(); }), c.value);
    }
  }
  // The payload is 2 to the 32nd, whose low 32 bits are all zero: a reader that merely cut it down
  // would return 0 without an error.
  EXPECT_THROW(ReadFrom(Bytes({19, 0, 0, 0, 0, 1, 0, 0, 0}), [](TReader& r) { return r.ReadInteger(); }),
               rtl::EReadError);
}

TEST(Writer, TextsIdentifiersAndTheOtherValues) {
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(std::string(255, 'a')); }), Bytes({6, 255}) + std::string(255, 'a'));
  // 256 is the first length that a length byte cannot hold; as a 32-bit length it is 00 01 00 00.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(std::string(256, 'a')); }),
            Bytes({12, 0, 1, 0, 0}) + std::string(256, 'a'));
  // A short string is never cut: what a reader would take shorter is refused.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteStr(std::string(255, 'b')); }), Bytes({255}) + std::string(255, 'b'));
  try {
    Written([](TWriter& w) { w.WriteStr(std::string(256, 'b')); });
    ADD_FAILURE();
  } catch (const rtl::EWriteError& e) {
    EXPECT_EQ(e.Message().ToStd(), "Name of 256 bytes is longer than 255: " + std::string(32, 'b') + "...");
  }
  // "clRed" has five characters, so it falls in the 3 to 5 range that WriteIdent compares with the
  // bare names, and must still come out as tagIdent.
  EXPECT_EQ(Written([](TWriter& w) {
              w.WriteIdent("FALSE");
              w.WriteIdent("true");
              w.WriteIdent("NULL");
              w.WriteIdent("Nil");
              w.WriteIdent("clRed");
            }),
            Bytes({8, 9, 0, 13, 7, 5}) + "clRed");
  EXPECT_EQ(Written([](TWriter& w) { w.WriteChar('x'); }), Bytes({6, 1, 'x'}));
  // The mantissa comes first, eight bytes with the explicit leading one as its top bit (0x80),
  // then the exponent word 0x3FFF.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(rtl::Float80::FromDouble(1.0)); }),
            Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  EXPECT_EQ(Written([](TWriter& w) { w.WriteSingle(1.0f); }), Bytes({15, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(Written([](TWriter& w) { w.WriteCurrency(Currency{-1}); }),
            Bytes({16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Written([](TWriter& w) { w.WriteDate(TDateTime{1.5}); }), Bytes({17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // The length counts UTF-16 units, not bytes: 2 here for four bytes of text.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteWideString(u"\u0416a"); }), Bytes({18, 2, 0, 0, 0, 0x16, 0x04, 'a', 0}));
  // 0xF6 is 0xF0 with ffInline (4) and ffChildPos (2); the position 3 follows as an ordinary
  // tagInt8 integer.
  EXPECT_EQ(Written([](TWriter& w) { w.WritePrefix(ffInline | ffChildPos, 3); }), Bytes({0xF6, 2, 3}));
  EXPECT_EQ(Written([](TWriter& w) { w.WritePrefix(0, 3); }), "");
  EXPECT_EQ(Written([](TWriter& w) { w.WriteSignature(); }), "TPF0");

  // All values share one stream and are read back in the same order, so a reader method that takes
  // a byte too many or too few also upsets the values behind it.
  std::string all = Written([](TWriter& w) {
    w.WriteString("abc");
    w.WriteIdent("nil");
    w.WriteFloat(rtl::Float80::FromRatio(1, 3));
    w.WriteSingle(0.25f);
    w.WriteCurrency(Currency{INT64_MAX});
    w.WriteDate(TDateTime{-2.75});
    w.WriteWideString(u"\u0416");
    w.WriteString(std::string(300, 'z'));
    w.WriteInteger(7);  // taken as a float, a currency and a date
    w.WriteInteger(7);
    w.WriteInteger(7);
    w.WriteBoolean(true);
    w.WriteChar('q');
  });
  ReadFrom(all, [](TReader& r) {
    EXPECT_EQ(r.ReadString(), "abc");
    EXPECT_EQ(r.ReadIdent(), "nil");
    EXPECT_EQ(r.ReadFloat(), rtl::Float80::FromRatio(1, 3));
    EXPECT_EQ(r.ReadSingle(), 0.25f);
    EXPECT_EQ(r.ReadCurrency().value, INT64_MAX);
    EXPECT_EQ(r.ReadDate().value, -2.75);
    EXPECT_EQ(r.ReadWideString(), u"\u0416");
    EXPECT_EQ(r.ReadString().View(), std::string(300, 'z'));
    EXPECT_EQ(r.ReadFloat(), rtl::Float80::FromDouble(7));
    // A currency counts ten-thousandths, so the whole number 7 becomes 70000.
    EXPECT_EQ(r.ReadCurrency().value, 70000);
    EXPECT_EQ(r.ReadDate().value, 7);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadChar(), 'q');
    // The stream is used up here: one more read must raise instead of returning an old byte of the
    // buffer.
    EXPECT_THROW(r.ReadValue(), rtl::EReadError);
    return 0;
  });
}

// Names for the set tests: bits 0, 1 and 2 are paA, paB and paC, and higher bits have no name.
ORB_ENUM(TPart, paA, paB, paC)

TEST(Writer, SetsAndVariants) {
  const TypeInfo* parts = TypeInfoOf<TPart>();
  const std::string set = Written([&](TWriter& w) { w.WriteSet(0b101, parts); });
  EXPECT_EQ(set, Bytes({11, 3}) + "paA" + Bytes({3}) + "paC" + Bytes({0}));
  EXPECT_EQ(ReadFrom(set, [&](TReader& r) { return r.ReadSet(parts); }), 0b101u);
  // A bit that names no value would end the set early: refused before anything is written.
  rtl::TMemoryStream refused;
  {
    TWriter w(refused);
    try {
      // Bit 0 has a name and bit 4 has none. A writer that checked names while writing would
      // already have put out the tag and "paA".
      w.WriteSet(0b10001, parts);
      ADD_FAILURE();
    } catch (const rtl::EWriteError& e) {
      EXPECT_EQ(e.Message(), "Set element 4 has no name");
    }
    EXPECT_THROW(w.WriteSet(1, nullptr), rtl::EWriteError);
    // Position includes bytes still in the buffer, so 0 shows that neither refused call left
    // anything waiting to be flushed.
    EXPECT_EQ(w.Position(), 0);
  }
  // Unknown names fail after the whole set was passed over.
  ReadFrom(Bytes({11, 2}) + "zz" + Bytes({3}) + "PAB" + Bytes({0, 9}), [&](TReader& r) {
    EXPECT_THROW(r.ReadSet(parts), rtl::EReadError);
    // The empty name that ends the set has been taken as well, so the next byte is the 9 behind it
    // and reading can go on at a value boundary.
    EXPECT_EQ(r.ReadValue(), tagTrue);
    return 0;
  });

  struct Case {
    VariantValue value;
    std::string bytes;
    uint16_t readType;  // what it reads back as
  };
  // The type read back follows from the tag, not from the type written. Byte 200 is above 127, so
  // it goes out as tagInt16 and returns as varSmallint.
  const Case cases[] = {
      {VariantValue(), Bytes({13}), rtl::varEmpty},
      {VariantValue::Null(), Bytes({0}), rtl::varNull},
      {VariantValue::Byte(200), Bytes({3, 200, 0}), rtl::varSmallint},
      {VariantValue::Integer(-1), Bytes({2, 0xFF}), rtl::varByte},  // tagInt8 reads as an unsigned byte
      {VariantValue::SmallInt(300), Bytes({3, 0x2C, 1}), rtl::varSmallint},
      {VariantValue::Integer(100000), Bytes({4, 0xA0, 0x86, 1, 0}), rtl::varInteger},
      {VariantValue::Single(1.0f), Bytes({15, 0, 0, 0x80, 0x3F}), rtl::varSingle},
      {VariantValue::Double(1.0), Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), rtl::varDouble},
      {VariantValue::Money(Currency{5}), Bytes({16, 5, 0, 0, 0, 0, 0, 0, 0}), rtl::varCurrency},
      {VariantValue::Date(TDateTime{1.5}), Bytes({17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), rtl::varDate},
      {VariantValue::WideText(u"w"), Bytes({18, 1, 0, 0, 0, 'w', 0}), rtl::varOleStr},
      {VariantValue::Boolean(true), Bytes({9}), rtl::varBoolean},
      {VariantValue::Text("t"), Bytes({6, 1, 't'}), rtl::varString},
      {VariantValue::Int64(5), Bytes({6, 1, '5'}), rtl::varString},  // other types travel as their text
  };
  // An unsigned 32-bit value beyond the signed range travels as a 64-bit integer (the platform's reader of variants
  // refuses one; a reader of 64-bit integers takes the value), one within it as an integer.
  rtl::Variant longWord;
  longWord.vt = rtl::varLongWord;
  longWord.asLongWord = 3000000000u;
  // 3000000000 is 0xB2D05E00; as a signed 32-bit integer the same bits would be negative.
  const std::string large = Bytes({19, 0x00, 0x5E, 0xD0, 0xB2, 0, 0, 0, 0});
  EXPECT_EQ(Written([&](TWriter& w) { w.WriteVariant(VariantValue::FromRaw(longWord)); }), large);
  EXPECT_EQ(ReadFrom(large, [](TReader& r) { return r.ReadInteger64(); }), 3000000000);
  longWord.asLongWord = 5;
  EXPECT_EQ(Written([&](TWriter& w) { w.WriteVariant(VariantValue::FromRaw(longWord)); }), Bytes({2, 5}));
  for (const Case& c : cases) {
    EXPECT_EQ(Written([&](TWriter& w) { w.WriteVariant(c.value); }), c.bytes) << c.value.Type();
    // Only the type is compared, since the value may differ: the 0xFF written for -1 comes back as
    // an unsigned byte.
    EXPECT_EQ(ReadFrom(c.bytes, [](TReader& r) { return r.ReadVariant(); }).Type(), c.readType) << c.value.Type();
  }
  EXPECT_THROW(ReadFrom(Bytes({19, 0, 0, 0, 0, 0, 0, 0, 0}), [](TReader& r) { return r.ReadVariant(); }),
               rtl::EReadError);
}

TEST(Reader, WrongTagsTruncationAndCountsBeyondTheStream) {
  // Wrong tags come first, then truncated payloads, then lengths beyond the stream. FF FF FF 7F is
  // 2147483647, the largest positive length, and FF FF FF FF is -1. For a wide string the first
  // means 4294967294 bytes, a size that no longer fits a signed 32-bit count.
  const struct {
    std::string bytes;
    std::function<void(TReader&)> read;
    std::string message;
  } cases[] = {
      {Bytes({6, 1, 'a'}), [](TReader& r) { r.ReadInteger(); }, "Invalid property value"},
      {Bytes({2, 1}), [](TReader& r) { r.ReadString(); }, "Invalid property value"},
      {Bytes({6, 2, 'a', 'b'}), [](TReader& r) { r.ReadChar(); }, "Invalid property value"},
      {Bytes({2, 1}), [](TReader& r) { r.ReadBoolean(); }, "Invalid property value"},
      {Bytes({2, 1}), [](TReader& r) { r.ReadIdent(); }, "Invalid property value"},
      {Bytes({2, 1}), [](TReader& r) { r.ReadListBegin(); }, "Invalid property value"},
      {Bytes({1}), [](TReader& r) { r.ReadListEnd(); }, "Invalid property value"},
      {"TPF1", [](TReader& r) { r.ReadSignature(); }, "Invalid stream format"},
      {Bytes({4, 1, 2}), [](TReader& r) { r.ReadInteger(); }, "Stream read error"},
      {Bytes({6, 5, 'a'}), [](TReader& r) { r.ReadString(); }, "Stream read error"},
      {Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), [](TReader& r) { r.ReadString(); }, "Stream read error"},
      {Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF}), [](TReader& r) { r.ReadString(); }, "Stream read error"},
      {Bytes({18, 0xFF, 0xFF, 0xFF, 0x7F}), [](TReader& r) { r.ReadWideString(); }, "Stream read error"},
      {Bytes({10, 0xFF, 0xFF, 0xFF, 0x7F}), [](TReader& r) { r.SkipValue(); }, "Stream read error"},
      {Bytes({18, 0xFF, 0xFF, 0xFF, 0x7F}), [](TReader& r) { r.SkipValue(); }, "Stream read error"},
      {"", [](TReader& r) { r.NextValue(); }, "Stream read error"},
  };
  for (const auto& c : cases) {
    try {
      ReadFrom(c.bytes, [&](TReader& r) {
        c.read(r);
        return 0;
      });
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(e.Message().View(), c.message);
    }
  }
}

TEST(Reader, SkipsEveryValueAndBoundsNesting) {
  const std::string values = Written([](TWriter& w) {
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteListBegin();
    w.WriteString("in");
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteFloat(rtl::Float80::FromDouble(2));
    w.WriteSingle(1);
    w.WriteCurrency(Currency{1});
    w.WriteDate(TDateTime{1});
    w.WriteInteger64(INT64_MAX);
    w.WriteIdent("x");
    w.WriteString(std::string(300, 'l'));
    w.WriteWideString(u"ww");
    // Binary data put together by hand: the tag, the 32-bit length 2 (this byte and the first
    // three zeros below), then the two bytes "zz".
    w.WriteValue(tagBinary);
    w.WriteByte(2);
    w.Write("\0\0\0zz", 5);
    w.WriteSet(3, TypeInfoOf<TPart>());
    w.WriteBoolean(false);
    w.WriteValue(tagNil);
    w.WriteValue(static_cast<TValueTag>(0x80 | tagInt8));  // skipping takes the tag modulo 128
    w.WriteByte(1);
    w.WriteInteger(42);
  });
  ReadFrom(values, [](TReader& r) {
    // Fourteen values precede the 42, the outer list with everything inside it counting as one. A
    // wrong skip anywhere would make the final read miss the 42.
    for (int i = 0; i < 14; ++i) r.SkipValue();
    EXPECT_EQ(r.ReadInteger(), 42);
    return 0;
  });

  // 300 opened lists with no end go well past kMaxNesting (128). The limit has to strike before
  // the data runs out, or an EReadError would escape the handler below.
  std::string deep(300, static_cast<char>(tagList));
  try {
    ReadFrom(deep, [](TReader& r) {
      r.SkipValue();
      return 0;
    });
    ADD_FAILURE();
  } catch (const EFilerLimit& e) {
    EXPECT_EQ(e.Message().View(), "Object stream nested too deeply");
  }
}

TEST(Reader, PutsTheStreamBackAfterTheLastConsumedByte) {
  std::string bytes = Written([](TWriter& w) {
    w.WriteInteger(5);
    w.WriteString(std::string(5000, 'q'));  // longer than the buffer: read past it directly
    w.WriteInteger(6);
  });
  bytes += "tail";
  rtl::TMemoryStream stream;
  LoadInto(stream, bytes);
  {
    TReader reader(stream);
    EXPECT_EQ(reader.ReadInteger(), 5);
    // The reader has already fetched more than these 2 bytes into its buffer; Position leaves out
    // what is still unread.
    EXPECT_EQ(reader.Position(), 2);
  }
  EXPECT_EQ(stream.Position(), 2);
  {
    // Starts at offset 2, where the first reader put the stream back, which is the tag of the long
    // string.
    TReader reader(stream);
    EXPECT_EQ(reader.ReadString().Length(), 5000u);
    EXPECT_EQ(reader.ReadInteger(), 6);
  }
  // The stream holds 2 + 5005 + 2 + 4 = 5013 bytes, so the reader must leave it at 5009, in front
  // of "tail".
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()) - 4);
  char tail[4];
  stream.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(Writer, BuffersAndFlushesInOrder) {
  rtl::TMemoryStream stream;
  std::string expected;
  {
    TWriter writer(stream);
    // Each value takes 2 bytes and WriteInteger flushes when fewer than 5 are free, thus at 2044
    // buffered bytes. Two flushes put out 4088 bytes, and 1912 are still buffered when Position
    // must report 6000.
    for (int i = 0; i < 3000; ++i) {
      writer.WriteInteger(i % 100);
      expected += Bytes({2, i % 100});
    }
    EXPECT_EQ(writer.Position(), 6000);
    // More than the buffer holds, arriving while earlier integers are still waiting in it: those
    // must reach the stream first.
    writer.Write(std::string(4000, 'r').data(), 4000);
    expected += std::string(4000, 'r');
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())), expected);
}

}  // namespace filertest
