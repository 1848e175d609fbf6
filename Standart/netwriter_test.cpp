#include "Standart/netwriter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Standart/comprwerror.h"
#include "Standart/stream_test_support.h"
#include "platform/classes/assertion.h"
#include "platform/classes/component.h"

namespace streamtest {
namespace {

class Writer : public ::testing::Test {
 protected:
  Registered registered_;
};

// Items that write themselves only when X is not 0.
class TQuietNode : public TNode {
  ORB_CLASS(TQuietNode, TNode)

 public:
  using TNode::TNode;
  bool ShouldWrite(standart::TSortCollection*, classes::TFiler*) const override { return X != 0; }
};
class TQuietNodes : public standart::TSortCollection {
  ORB_CLASS(TQuietNodes, standart::TSortCollection)

 public:
  TQuietNodes() { SetItemClass(TQuietNode::StaticClass()); }
};

// B is stored only where it is not 0, so items of one collection can disagree about their names.
class TOptional : public standart::TIntegerId {
  ORB_CLASS(TOptional, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(Publisher<TOptional>& p) {
    p.Property("A", &TOptional::A);
    p.Property("B", &TOptional::B).Stored(&TOptional::HasB);
  }
  bool HasB() const { return B != 0; }
  int32_t A = 0, B = 0;
};
class TOptionals : public standart::TSortCollection {
  ORB_CLASS(TOptionals, standart::TSortCollection)

 public:
  TOptionals() { SetItemClass(TOptional::StaticClass()); }
};

// An enumeration whose names include "True" and "true".
constexpr std::string_view kAnswerNames[] = {"No", "True", "true"};
constexpr classes::TypeInfo kAnswer = classes::MakeEnumType("TAnswer", classes::OrdKind::UByte, kAnswerNames);
class TAnswered : public TPersistent {
  ORB_CLASS(TAnswered, TPersistent)

 public:
  static void Publish(Publisher<TAnswered>& p) { p.Property("Answer", &TAnswered::answer).Type(&kAnswer); }
  uint8_t answer = 0;
};

class TOtherNode : public TNode {
  ORB_CLASS(TOtherNode, TNode)

 public:
  using TNode::TNode;
};

// A binary declared property holding raw bytes.
class TBlob : public TPersistent {
  ORB_CLASS(TBlob, TPersistent)

 public:
  void DeclareProperties(classes::TFiler* filer) override {
    filer->DeclareBinaryProperty(
        "Data",
        [this](rtl::TStream& s) {
          bytes.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(bytes.data(), s.Size());
        },
        [this](rtl::TStream& s) { s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }, true);
  }
  std::string bytes;
};

// A nested object under a property name of 249 bytes, whose properties' dotted names are 255 and 256 bytes long.
class TShortAndLong : public TPersistent {
  ORB_CLASS(TShortAndLong, TPersistent)

 public:
  static void Publish(Publisher<TShortAndLong>& p) {
    p.Property("Five5", &TShortAndLong::five);
    p.Property("Sixchr", &TShortAndLong::six);
  }
  int32_t five = 5, six = 6;
};
const std::string kLongName(249, 'P');
class TLongNames : public TPersistent {
  ORB_CLASS(TLongNames, TPersistent)

 public:
  static void Publish(Publisher<TLongNames>& p) { p.Property(kLongName, &TLongNames::inner, nullptr); }
  TShortAndLong* inner = &held;
  TShortAndLong held;
};

TEST_F(Writer, NilObjectAndEmptyObjects) {
  EXPECT_EQ(Hex(WriteOne(nullptr)), "00 00 00 00");
  EXPECT_EQ(WriteParts(nullptr).struc, "");

  TNodes nodes;
  for (const char* select : {"*", ""}) {
    Parts parts = WriteParts(&nodes, select);
    EXPECT_EQ(parts.struc, Name("TNodes") + Bytes({0, 1, 0, 1})) << select;
    EXPECT_EQ(Hex(parts.data), "0E 00") << select;
  }
  TPlain plain;
  Parts empty = WriteParts(&plain, "");
  EXPECT_EQ(empty.struc, Name("TPlain") + Bytes({0, 1}));
  EXPECT_EQ(empty.data, "");
}

TEST_F(Writer, PlainObjectWithNestedObjectStringListAndCollections) {
  TPlain plain;
  plain.Left = 5;
  plain.Font->Name = "Arial";
  plain.Font->Size = 300;
  plain.Notes->Add("a");
  plain.Notes->Add("bc");
  Parts parts = WriteParts(&plain);
  EXPECT_EQ(parts.struc, Name("TPlain") + Name("Left") + Name("Font.Name") + Name("Font.Size") + Name("Notes.Strings") +
                             Name("Nodes") + Bytes({0, 2, 0, 2}) + Name("Nothing") + Bytes({0, 1}));
  EXPECT_EQ(parts.data,
            Bytes({2, 5, 6, 5}) + "Arial" + Bytes({3, 0x2C, 1, 1, 6, 1, 'a', 6, 2, 'b', 'c', 0, 14, 0, 13}));

  // One stream: StrucLength, the struc part, the data part.
  std::string one = WriteOne(&plain);
  EXPECT_EQ(one.substr(0, 4), Bytes({static_cast<int>(parts.struc.size()), 0, 0, 0}));
  EXPECT_EQ(one.substr(4), parts.struc + parts.data);
}

TEST_F(Writer, ValuesOfEveryKind) {
  TSample s(7);
  s.Small = -128;
  s.Unsigned = 3000000000u;  // travels in the signed 32-bit encoding
  s.Big = 2147483648LL;
  s.Letter = 'z';
  s.Shade = shDark;
  s.Flag = true;
  s.Styles = TStyles{stBold, stWide};
  s.Ratio = 1.0;
  s.Price = classes::Currency{12345678901234567};
  s.When = classes::TDateTime{1.5};
  s.Short = rtl::ShortString(std::string(255, 's'));
  s.Text = AnsiString(std::string(256, 't'));
  s.Wide.assign(1, u'\u0416');
  s.Value = classes::VariantValue::SmallInt(-2);
  s.Color = 0xFF;
  rtl::TMemoryStream data;
  rtl::TMemoryStream struc;
  {
    standart::TNetWriter writer(data, struc);
    TSample* item = &s;
    for (const char* name : {"Small", "Unsigned", "Big", "Letter", "Shade", "Flag", "Styles", "Ratio", "Price", "When",
                             "Wide", "Value", "OnChange"}) {
      writer.WriteProperty(item, classes::FindProperty(item, name));
    }
    writer.Finish();
  }
  const std::string bytes(reinterpret_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
  const rtl::Float80 price = rtl::Float80::FromRatio(12345678901234567, 10000);
  const std::string priceBytes(reinterpret_cast<const char*>(price.bytes.data()), 10);
  EXPECT_EQ(Hex(bytes), Hex(Bytes({2,  0x80,                                               // Small
                                   4,  0x00, 0x5E, 0xD0, 0xB2,                             // Unsigned, as -1294967296
                                   19, 0,    0,    0,    0x80, 0, 0, 0, 0,                 // Big
                                   6,  1,    'z',                                          // Letter
                                   2,  1,                                                  // Shade
                                   9,                                                      // Flag: a bare tagTrue
                                   2,  5,                                                  // Styles, as bits
                                   5,  0,    0,    0,    0,    0, 0, 0, 0x80, 0xFF, 0x3F,  // Ratio
                                   5}) +
                            priceBytes +                       // Price, exactly
                            Bytes({4, 0x00, 0x8A, 0xB9, 0x07,  // When: 129600000 ms
                                   6, 1, 0xC6,                 // Wide, in the system code page
                                   2, 0xFE,                    // Value: the smallest integer tag
                                   13})));                     // OnChange, unassigned
  std::string names;
  for (const char* name : {"Small", "Unsigned", "Big", "Letter", "Shade", "Flag", "Styles", "Ratio", "Price", "When",
                           "Wide", "Value", "OnChange"}) {
    names += Name(name);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(struc.Memory()), static_cast<size_t>(struc.Size())), names);

  // 255 bytes are a short tagString, 256 a tagLString; the read-only, the unstored and Hidden are left out.
  Parts parts = WriteParts(&s, "Short,Text,Count,Hidden");
  EXPECT_EQ(parts.struc, Name("TSample") + Bytes({0, 1}) + Name("Short") + Name("Text") + Bytes({0, 1}));
  EXPECT_EQ(parts.data.substr(0, 5), Bytes({14, 2, 7, 1, 6}));
  EXPECT_EQ(static_cast<uint8_t>(parts.data[5]), 255);
  EXPECT_EQ(parts.data.substr(6 + 255, 5), Bytes({12, 0, 1, 0, 0}));
}

TEST_F(Writer, EnumerationNamedTrueIsABareTagOnlyInThatCase) {
  TAnswered a;
  a.answer = 1;
  EXPECT_EQ(Hex(WriteParts(&a).data), "09");
  a.answer = 2;
  EXPECT_EQ(Hex(WriteParts(&a).data), "02 02");
}

TEST_F(Writer, DateTimesAreMillisecondsTruncatedTowardZero) {
  struct Case {
    double days;
    int64_t ms;
  };
  for (const Case& c : {Case{1.5, 129600000}, Case{-1.5, -129600000}, Case{-0.3, -25919999},  // the double below 0.3 gives a product below 25920000 Case{1e-9, 0},
                        Case{-1e-9, 0}, Case{200000.0, 17280000000000}}) {
    TSample s;
    s.When = classes::TDateTime{c.days};
    std::string data = WriteParts(&s, "When").data;
    rtl::TViewStream view(data);
    classes::TReader reader(view);
    reader.ReadValue();  // tagCollection
    reader.ReadInteger();
    reader.ReadValue();  // tagList
    EXPECT_EQ(reader.ReadInteger64(), c.ms) << c.days;
  }
}

TEST_F(Writer, SortCollectionSchemaInsertedWhereAnEarlierItemLeftItEmpty) {
  TNodes outer;
  auto* first = static_cast<TNode*>(outer.CreateItem(1, nullptr));
  auto* second = static_cast<TNode*>(outer.CreateItem(2, nullptr));
  first->X = 1;
  second->X = 2;
  static_cast<TNode*>(second->Subs->CreateItem(9, nullptr))->X = 3;
  Parts parts = WriteParts(&outer, "{Subs.({X})}");
  // The outer item schema: Subs, 00 02, X, 00 02, 00 01; X went in before the end marker the first item left.
  EXPECT_EQ(Hex(parts.struc),
            Hex(Name("TNodes") + Bytes({0, 1}) + Name("Subs") + Bytes({0, 2}) + Name("X") + Bytes({0, 2, 0, 1})));
  EXPECT_EQ(Hex(parts.data), "0E 02 01 01 0E 00 02 02 01 0E 02 09 01 02 03 00 00");

  TNodes copy;
  ReadParts(&copy, parts);
  ASSERT_EQ(copy.Count(), 2);
  const auto* inner = static_cast<TNode*>(static_cast<TNode*>(copy.GetItem(1))->Subs->GetItem(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetId(), 9);
  EXPECT_EQ(inner->X, 3);
}

TEST_F(Writer, ItemErrorsAreReportedAsSortCollectionWritingErrors) {
  TNodes nodes;
  nodes.CreateItem(1, nullptr);
  nodes.InsertSorted(new TOtherNode(2));
  try {
    WriteParts(&nodes);
    ADD_FAILURE();
  } catch (const standart::eCompRWException& e) {
    EXPECT_EQ(e.Number(), 324);
    EXPECT_EQ(e.Message(), "Sort collection TNodes writing error: tSortCollection items must be of the same type.");
  }

  // Items that disagree about their names: a consistency check, reported the same way.
  TOptionals optionals;
  optionals.CreateItem(1, nullptr);
  static_cast<TOptional*>(optionals.CreateItem(2, nullptr))->B = 5;
  try {
    WriteParts(&optionals);
    ADD_FAILURE();
  } catch (const standart::eCompRWException& e) {
    EXPECT_EQ(
        std::string(e.Message().View()).rfind("Sort collection TOptionals writing error: Assertion failure (comprw, "),
        0)
        << e.Message().c_str();
  }
}

TEST_F(Writer, ItemsThatDeclineLeaveNoTrace) {
  TQuietNodes nodes;
  nodes.CreateItem(1, nullptr);
  static_cast<TQuietNode*>(nodes.CreateItem(2, nullptr))->X = 4;
  nodes.CreateItem(3, nullptr);
  Parts parts = WriteParts(&nodes, "{X}");
  EXPECT_EQ(parts.struc, Name("TQuietNodes") + Bytes({0, 1}) + Name("X") + Bytes({0, 1}));
  EXPECT_EQ(Hex(parts.data), "0E 02 02 01 02 04 00");
  static_cast<TQuietNode*>(nodes.GetItem(1))->X = 0;
  parts = WriteParts(&nodes, "{X}");
  EXPECT_EQ(parts.struc, Name("TQuietNodes") + Bytes({0, 1, 0, 1}));
  EXPECT_EQ(Hex(parts.data), "0E 00");
  EXPECT_EQ(nodes.WriteCount, 0);
}

TEST_F(Writer, KeyedItemAloneIsAPseudoCollection) {
  TNode node(6);
  node.X = 1;
  Parts parts = WriteParts(&node, "X");
  EXPECT_EQ(parts.struc, Name("TNode") + Bytes({0, 1}) + Name("X") + Bytes({0, 1}));
  EXPECT_EQ(Hex(parts.data), "0E 02 06 01 02 01 00");
  parts = WriteParts(&node, "");
  EXPECT_EQ(parts.struc, Name("TNode") + Bytes({0, 1}));
  EXPECT_EQ(Hex(parts.data), "0E 00");
}

TEST_F(Writer, PlatformCollectionsWriteTheirSchemaOnce) {
  TSample s;
  for (int i = 0; i < 2; ++i) {
    auto* line = static_cast<TLine*>(s.Lines->Add());
    line->Text = i == 0 ? "one" : "two";
    line->Width = i;
  }
  Parts parts = WriteParts(&s, "Lines");
  EXPECT_EQ(parts.struc, Name("TSample") + Bytes({0, 1}) + Name("Lines") + Bytes({0, 2}) + Name("Text") +
                             Name("Width") + Bytes({0, 2, 0, 1}));
  EXPECT_EQ(Hex(parts.data),
            Hex(Bytes({14, 2, 0, 1, 14, 1, 6, 3}) + "one" + Bytes({2, 0, 1, 6, 3}) + "two" + Bytes({2, 1, 0, 0})));
  s.Lines->Clear();
  parts = WriteParts(&s, "Lines");
  EXPECT_EQ(parts.struc, Name("TSample") + Bytes({0, 1}) + Name("Lines") + Bytes({0, 2, 0, 2, 0, 1}));
  EXPECT_EQ(Hex(parts.data), "0E 02 00 01 0E 00 00");
}

TEST_F(Writer, BinaryDeclaredPropertyAndLongNames) {
  TBlob blob;
  blob.bytes = std::string("\x00\x01\x02", 3);
  Parts parts = WriteParts(&blob);
  EXPECT_EQ(parts.struc, Name("TBlob") + Name("Data") + Bytes({0, 1}));
  EXPECT_EQ(Hex(parts.data), "0A 03 00 00 00 00 01 02");
  TBlob back;
  ReadParts(&back, parts);
  EXPECT_EQ(back.bytes, blob.bytes);

  // A dotted name of 255 bytes is written, one of 256 is a consistency check.
  TLongNames names;
  EXPECT_EQ(WriteParts(&names, kLongName + ".Five5").struc,
            Name("TLongNames") + Name(std::string(kLongName) + ".Five5") + Bytes({0, 1}));
  EXPECT_THROW(WriteParts(&names, kLongName + ".Sixchr"), classes::EAssertionFailed);
}

// The one-stream layout behind bytes already in the stream, and what a failed write leaves there: StrucLength 0
// and the struc part up to the failure, as the two-stream layout leaves it in its struc stream.
TEST_F(Writer, OneStreamLayoutBehindEarlierBytesAndAfterAFailure) {
  const auto contents = [](rtl::TMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  };
  TNodes nodes;
  static_cast<TNode*>(nodes.CreateItem(3, nullptr))->X = 7;
  const Parts parts = WriteParts(&nodes);
  rtl::TMemoryStream data;
  data.WriteBuffer("ab", 2);
  standart::WriteObject(&nodes, nullptr, data, "*");
  const std::string written = contents(data);
  EXPECT_EQ(written, "ab" + Bytes({static_cast<int>(parts.struc.size()), 0, 0, 0}) + parts.struc + parts.data);
  EXPECT_EQ(data.Position(), data.Size());

  TOptionals optionals;
  optionals.CreateItem(1, nullptr);
  static_cast<TOptional*>(optionals.CreateItem(2, nullptr))->B = 5;
  rtl::TMemoryStream struc, values;
  EXPECT_THROW(standart::WriteObject(&optionals, &struc, values, "*"), standart::eCompRWException);
  EXPECT_THROW(standart::WriteObject(&optionals, nullptr, data, "*"), standart::eCompRWException);
  EXPECT_EQ(contents(data), written + Bytes({0, 0, 0, 0}) + contents(struc));
  EXPECT_EQ(data.Position(), static_cast<int64_t>(written.size()) + 4 + struc.Position());
}

// Writes where its own values begin, as a declared property's writer sees the data stream.
class TWhere : public TPersistent {
  ORB_CLASS(TWhere, TPersistent)

 public:
  void DeclareProperties(classes::TFiler* filer) override {
    filer->DeclareProperty(
        "At", nullptr,
        [](classes::TWriter& writer) {
          writer.WriteInteger(static_cast<int32_t>(writer.Position()));
          writer.WriteInteger(static_cast<int32_t>(writer.Stream().Size()));
        },
        true);
  }
};

// In the one-stream layout the data part is a stream of its own, also when the struc part grows after the data
// part has begun (a schema inserted by a late item, after more than a buffer of values).
TEST_F(Writer, OneStreamLayoutWhenTheStrucPartGrowsLate) {
  TNodes nodes;
  for (int i = 1; i <= 1000; ++i) static_cast<TNode*>(nodes.CreateItem(i, nullptr))->X = i;
  static_cast<TNode*>(static_cast<TNode*>(nodes.GetItem(999))->Subs->CreateItem(7, nullptr))->X = 5;
  const Parts parts = WriteParts(&nodes);
  ASSERT_GT(parts.data.size(), 2 * size_t{classes::TFiler::kBufferSize});
  const std::string one = WriteOne(&nodes);
  EXPECT_EQ(one, Bytes({static_cast<int>(parts.struc.size()), 0, 0, 0}) + parts.struc + parts.data);

  TWhere where;
  const Parts whereParts = WriteParts(&where);
  EXPECT_EQ(Hex(whereParts.data), "02 00 02 00");
  rtl::TMemoryStream data;
  data.WriteBuffer("ab", 2);
  standart::WriteObject(&where, nullptr, data, "*");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Memory()) + 2, static_cast<size_t>(data.Size()) - 2),
            Bytes({static_cast<int>(whereParts.struc.size()), 0, 0, 0}) + whereParts.struc + whereParts.data);
}

// Items whose values all go straight into the writer's buffer and out of the reader's: a short text and three
// integers of five bytes each.
class TInPlace : public standart::TIntegerId {
  ORB_CLASS(TInPlace, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(Publisher<TInPlace>& p) {
    p.Property("Pad", &TInPlace::Pad);
    p.Property("A", &TInPlace::A);
    p.Property("B", &TInPlace::B);
    p.Property("C", &TInPlace::C);
  }
  rtl::ShortString Pad;
  int32_t A = 0, B = 0, C = 0;
};
class TInPlaces : public standart::TSortCollection {
  ORB_CLASS(TInPlaces, standart::TSortCollection)

 public:
  TInPlaces() { SetItemClass(TInPlace::StaticClass()); }
  static void Publish(Publisher<TInPlaces>& p) { p.Property("Head", &TInPlaces::Head); }
  AnsiString Head;
};

// 32-bit values of 2^24 and more meet the end of the 2048-byte buffers at every offset: the texts before them shift
// them by one byte from item to item and from round to round.
TEST_F(Writer, ValuesMovedInPlaceMeetTheBufferEndAtEveryOffset) {
  for (int shift = 0; shift < 10; ++shift) {
    TInPlaces written;
    written.Head = AnsiString(std::string(static_cast<size_t>(shift), 'h'));
    for (int i = 1; i <= 400; ++i) {
      auto* item = static_cast<TInPlace*>(written.CreateItem(i, nullptr));
      item->Pad = rtl::ShortString(std::string(static_cast<size_t>(i % 5), 'p'));
      item->A = 0x01000000 + i;
      item->B = -0x01000000 - i;
      item->C = INT32_MAX - i;
    }
    const Parts parts = WriteParts(&written);
    TInPlaces one, two;
    ReadOne(&one, WriteOne(&written));
    ReadParts(&two, parts);
    for (TInPlaces* read : {&one, &two}) {
      ASSERT_EQ(read->Count(), 400) << shift;
      for (int32_t i = 0; i < 400; ++i) {
        const auto* a = static_cast<TInPlace*>(written.GetItem(i));
        const auto* b = static_cast<TInPlace*>(read->GetItem(i));
        ASSERT_EQ(std::string(b->Pad.View()), std::string(a->Pad.View())) << shift << " " << i;
        ASSERT_EQ(b->A, a->A) << shift << " " << i;
        ASSERT_EQ(b->B, a->B) << shift << " " << i;
        ASSERT_EQ(b->C, a->C) << shift << " " << i;
      }
    }
  }
}

// Items whose AnsiString member moves in place as well, in both encodings: texts up to 255 bytes as tagString, longer
// ones as tagLString (which the reader takes through its general path).
class TNoted : public standart::TIntegerId {
  ORB_CLASS(TNoted, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(Publisher<TNoted>& p) {
    p.Property("Note", &TNoted::Note);
    p.Property("A", &TNoted::A);
  }
  AnsiString Note;
  int32_t A = 0;
};
class TNotes : public standart::TSortCollection {
  ORB_CLASS(TNotes, standart::TSortCollection)

 public:
  TNotes() { SetItemClass(TNoted::StaticClass()); }
};

TEST_F(Writer, TextMembersMovedInPlaceKeepTheirEncodingAtEveryOffset) {
  const size_t lengths[] = {0, 1, 7, 254, 255, 256, 300, 2100};
  TNotes written;
  for (int i = 1; i <= 300; ++i) {
    auto* item = static_cast<TNoted*>(written.CreateItem(i, nullptr));
    const size_t length = lengths[static_cast<size_t>(i) % std::size(lengths)] + static_cast<size_t>(i % 3);
    item->Note = AnsiString(std::string(length, static_cast<char>('a' + i % 26)));
    item->A = 0x01000000 + i;
  }
  const Parts parts = WriteParts(&written);
  // Item 1's text (2 bytes) and item 12's (255) as short strings, item 4's (256) as a long one.
  EXPECT_NE(parts.data.find(Bytes({6, 2, 'b', 'b', 4, 1, 0, 0, 1})), std::string::npos);
  EXPECT_NE(parts.data.find(Bytes({6, 255}) + std::string(255, 'm')), std::string::npos);
  EXPECT_NE(parts.data.find(Bytes({12, 0, 1, 0, 0}) + std::string(256, 'e')), std::string::npos);
  TNotes one, two;
  ReadOne(&one, WriteOne(&written));
  ReadParts(&two, parts);
  for (TNotes* read : {&one, &two}) {
    ASSERT_EQ(read->Count(), 300);
    for (int32_t i = 0; i < 300; ++i) {
      const auto* a = static_cast<TNoted*>(written.GetItem(i));
      const auto* b = static_cast<TNoted*>(read->GetItem(i));
      ASSERT_EQ(std::string(b->Note.View()), std::string(a->Note.View())) << i;
      ASSERT_EQ(b->A, a->A) << i;
    }
  }
}

// A chain of nested sorted collections, `depth` below the top.
std::unique_ptr<TNodes> NestedNodes(int depth) {
  auto top = std::make_unique<TNodes>();
  TNodes* at = top.get();
  for (int i = 0; i <= depth; ++i) {
    auto* node = static_cast<TNode*>(at->CreateItem(i, nullptr));
    if (i < depth) at = node->Subs;
  }
  return top;
}

// The one-stream layout of NestedNodes(depth), built by hand: item i (X 0) holds the collection of item i + 1 in
// its Subs, the last item's Subs is empty.
std::string NestedNodesStream(int depth) {
  std::string schema;  // from the innermost level out
  for (int level = depth + 2; level >= 2; --level) {
    const std::string end = Bytes({0, level});
    schema = Name("X") + Name("Subs") + end + schema + end;
  }
  const std::string struc = Name("TNodes") + Bytes({0, 1}) + schema + Bytes({0, 1});
  std::string data;
  for (int i = 0; i <= depth; ++i) data += Bytes({14, 2, i, 1, 2, 0});
  data += Bytes({14, 0}) + std::string(static_cast<size_t>(depth) + 1, '\0');
  const auto length = static_cast<uint32_t>(struc.size());
  return std::string(reinterpret_cast<const char*>(&length), 4) + struc + data;
}

// The writer refuses what the reader would: nesting deeper than the reader takes fails once with the reader's
// message, not wrapped in the errors of the collections around it.
TEST_F(Writer, NestingTheReaderRefusesIsNotWritten) {
  // The top collection counts two levels (the object and its items), each collection below it one more, the last
  // item's empty one too: 125 below the top are the most.
  ASSERT_EQ(Hex(WriteOne(NestedNodes(3).get())), Hex(NestedNodesStream(3)));
  const std::string deepest = WriteOne(NestedNodes(125).get());
  ASSERT_EQ(deepest, NestedNodesStream(125));
  std::unique_ptr<TPersistent> read(ReadOne(nullptr, deepest));
  EXPECT_NE(read, nullptr);
  for (bool oneStream : {true, false}) {
    EXPECT_EQ(MessageOf([&] {
                if (oneStream) {
                  WriteOne(NestedNodes(126).get());
                } else {
                  WriteParts(NestedNodes(126).get());
                }
              }),
              "Object stream nested too deeply");
  }
  EXPECT_EQ(MessageOf([] { delete ReadOne(nullptr, NestedNodesStream(126)); }), "Object stream nested too deeply");
  // A failed write leaves nothing counted.
  read.reset(ReadOne(nullptr, WriteOne(NestedNodes(125).get())));
  EXPECT_NE(read, nullptr);
}

// Component trees have their own tests (netcomponents_test.cpp); a bare component is a tree of one.
TEST_F(Writer, AComponentIsWrittenAsATree) {
  classes::TComponent component;
  component.SetName("C");
  const Parts parts = WriteParts(&component);
  EXPECT_EQ(parts.struc, Name("TComponent") + Name("Tag") + Bytes({0, 1}));
  EXPECT_EQ(parts.data, "TPF0" + Name("TComponent") + Name("C") + Bytes({2, 0, 0}));
}

}  // namespace
}  // namespace streamtest
