/*
 * Tests the reading of object streams, mostly by writing objects, reading the bytes back and
 * comparing, and otherwise by feeding in bytes laid out by hand. A stream has a struc part, with a
 * class name, property names and end markers, and a data part with the values in the same order;
 * ReadParts takes the two apart, ReadOne takes them joined behind a four-byte struc length. Where
 * ReadOne gets no target object, the class name in the stream decides what is made, so those tests
 * depend on which classes are registered at that moment. Failures are compared by exception text,
 * because the nesting of that text shows where in the stream the read stopped.
 */
#include "Standart/netreader.h"

#include <gtest/gtest.h>

#include <memory>

#include "Standart/comprwerror.h"
#include "Standart/stream_test_support.h"
#include "platform/classes/assertion.h"
#include "platform/classes/registry.h"

namespace streamtest {
namespace {

class Reader : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so this member is constructed before
  // the test body and destroyed after it.
  Registered registered_;
};

// Picks values near the limits of their encodings, varied by n so that mixed-up items show.
// Unsigned is above 2^31 and travels in the signed 32-bit form, Big and Price sit at the ends of
// the 64-bit range, Text is longer than a one-byte length can tell, and Wide needs 16-bit
// characters. The quarter day in When is exactly 21600000 milliseconds, so the writer's truncation
// loses nothing and the test can compare for equality.
void Fill(TSample& s, int n) {
  s.Small = static_cast<int8_t>(-n);
  s.Unsigned = 4000000000u + static_cast<uint32_t>(n);
  s.Big = INT64_MIN + n;
  s.Letter = static_cast<char>('a' + n);
  s.Shade = shDark;
  s.Flag = n % 2 == 0;
  s.Styles = TStyles{stItalic};
  s.Ratio = 0.1 * n;
  s.Price = classes::Currency{INT64_MAX - n};
  s.When = classes::TDateTime{36526.25 + n};
  s.Short = rtl::ShortString("short");
  s.Text = AnsiString(std::string(300 + n, 'x'));
  s.Wide = u"\u0416\u0430";
  s.Value = classes::VariantValue::Text("v");
  s.Color = 0x123456;
  s.Font->Name = "Courier";
  s.Font->Size = n;
  static_cast<TLine*>(s.Lines->Add())->Text = "line";
  s.OnChange = classes::TNotifyEvent::Bind<&TSample::Changed>(&s);
}

TEST_F(Reader, EveryKindComesBackAndTheStreamEndsAfterTheObject) {
  TSamples samples;
  samples.Title = "title";
  for (int id : {3, 1, 2}) Fill(*static_cast<TSample*>(samples.CreateItem(id, nullptr)), id);
  // The four trailing bytes stand for whatever follows the object in a longer stream. The reader
  // may buffer ahead, but the consumed count has to stop just before them.
  const std::string bytes = WriteOne(&samples) + "more";
  int64_t consumed = 0;
  std::unique_ptr<TPersistent> read(ReadOne(nullptr, bytes, &consumed));
  EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size()) - 4);
  auto* copy = classes::As<TSamples>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Title, "title");
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_FALSE(copy->Differs(&samples));
  for (int32_t i = 0; i < 3; ++i) {
    auto* a = static_cast<TSample*>(samples.GetItem(i));
    auto* b = static_cast<TSample*>(copy->GetItem(i));
    EXPECT_EQ(b->Unsigned, a->Unsigned);
    EXPECT_EQ(b->Ratio, a->Ratio);
    EXPECT_EQ(b->Price.value, a->Price.value);
    EXPECT_EQ(b->When.value, a->When.value);
    EXPECT_EQ(b->Wide, a->Wide);
    EXPECT_EQ(b->Value.ToText(), "v");
    EXPECT_EQ(b->Font->Size, a->Font->Size);
    ASSERT_EQ(b->Lines->Count(), 1);
    EXPECT_EQ(static_cast<TLine*>(b->Lines->Items(0))->Text, "line");
    // The method is named through the class of the object it ran on, and bound to the item read.
    b->OnChange(b);
    EXPECT_EQ(b->lastSender, b);
  }
  // The two-stream form reads the same.
  TSamples other;
  // Here the target is given and the parts come as separate streams, so neither a length prefix
  // nor creation by class name is involved.
  ReadParts(&other, WriteParts(&samples));
  EXPECT_FALSE(other.Differs(&samples));
}

TEST_F(Reader, NilAndEmptyLayouts) {
  TNodes nodes;
  int64_t consumed = 0;
  // A struc length of 0 is how the writer stores a null object. The result is null even though a
  // target was passed, and only the four length bytes are consumed, leaving both 9s for the next
  // reader.
  EXPECT_EQ(ReadOne(&nodes, Bytes({0, 0, 0, 0, 9, 9}), &consumed), nullptr);
  EXPECT_EQ(consumed, 4);
  // A length with all bits set, -1 as a signed number, also reads as no object.
  EXPECT_EQ(ReadOne(nullptr, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), &consumed), nullptr);
  // The length claims 2^31 - 1 bytes while one follows, which must end in the ordinary read error.
  // The next case has only three of the four length bytes.
  EXPECT_EQ(MessageOf([] { ReadOne(nullptr, Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1})); }), "Stream read error");
  EXPECT_EQ(MessageOf([] { ReadOne(nullptr, Bytes({5, 0, 0})); }), "Stream read error");
}

// The stream holds ids 2 and 4, the target ids 1, 2 and 3. In all three modes the result is
// exactly the stream's items: 1 and 3 disappear, 2 gets X = 20 in place of 2, and 4 is added.
TEST_F(Reader, MergingIntoASortedCollectionInEachDuplicatesMode) {
  TNodes written;
  for (int id : {2, 4}) static_cast<TNode*>(written.CreateItem(id, nullptr))->X = id * 10;
  const std::string bytes = WriteOne(&written);
  for (standart::TDuplicatesMode mode : {standart::dmIgnore, standart::dmRaise, standart::dmAccept}) {
    TNodes target;
    for (int id : {1, 2, 3}) static_cast<TNode*>(target.CreateItem(id, nullptr))->X = id;
    target.SetDuplicates(mode);
    // Taken before the read, so that the check below can tell an item that was filled in place
    // from a new one with the same id.
    TNode* two = static_cast<TNode*>(target.ItemById(2));
    ReadOne(&target, bytes);
    ASSERT_EQ(target.Count(), 2) << mode;
    EXPECT_EQ(target.GetItem(0)->GetId(), 2);
    EXPECT_EQ(target.GetItem(1)->GetId(), 4);
    EXPECT_EQ(static_cast<TNode*>(target.GetItem(0))->X, 20);
    EXPECT_EQ(static_cast<TNode*>(target.GetItem(1))->X, 40);
    // Merged in place, or rebuilt in accept mode.
    if (mode != standart::dmAccept) {
      EXPECT_EQ(target.GetItem(0), two);
    }
    EXPECT_FALSE(target.BeingRead);
  }
}

// Creating item 3 fails; the item is skipped with its values and the ones after it are read.
class TFussyNodes : public TNodes {
  ORB_CLASS(TFussyNodes, TNodes)

 public:
  standart::TIdentItem* CreateItem(int32_t id, TObject* owner) override {
    if (id == 3) throw rtl::EListError("no item 3");
    return TNodes::CreateItem(id, owner);
  }
};

TEST_F(Reader, AnItemThatCannotBeCreatedIsSkipped) {
  TNodes written;
  for (int id : {1, 3, 5}) {
    auto* node = static_cast<TNode*>(written.CreateItem(id, nullptr));
    node->X = id;
    // Each item carries a nested collection, so skipping item 3 means passing over its inner item
    // 300 as well. If the reader lost its place there, item 5 would not arrive with its own X and
    // its inner item 500.
    static_cast<TNode*>(node->Subs->CreateItem(id * 100, nullptr))->X = id;
  }
  TFussyNodes target;
  ReadOne(&target, WriteOne(&written));
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.GetItem(1)->GetId(), 5);
  EXPECT_EQ(static_cast<TNode*>(target.GetItem(1))->X, 5);
  EXPECT_EQ(static_cast<TNode*>(target.GetItem(1))->Subs->GetItem(0)->GetId(), 500);
}

TEST_F(Reader, UnknownNamesAreSkippedWhateverTheirValue) {
  // Written as TPlain by a newer peer: an unknown integer, an unknown nested collection with items, an unknown
  // dotted name, a wide string, then a known property.
  const std::string struc = Name("TPlain") + Name("Rank") + Name("Extra") + Bytes({0, 2}) + Name("X") + Bytes({0, 2}) +
                            Name("Nothing.Deep") + Name("Wide") + Name("Left") + Bytes({0, 1});
  // Value by value: 2,7 is Rank; 14 opens Extra, 2,1 is its item's id, 1 begins that item's
  // values, 2,9 is its X and 0 closes the collection; 6,1,'q' is the text of Nothing.Deep; 18 with
  // count 2 is the wide string "ab"; 2,42 is Left. One value skipped with the wrong length would
  // give Left something other than 42.
  const std::string data = Bytes({2, 7, 14, 2, 1, 1, 2, 9, 0, 6, 1, 'q', 18, 2, 0, 0, 0, 'a', 0, 'b', 0, 2, 42});
  TPlain plain;
  ReadParts(&plain, {struc, data});
  EXPECT_EQ(plain.Left, 42);
}

namespace v1 {
// The classes of v1 and v2 carry the same names, and the stream stores only the name, so a stream
// written by one version can be read as the other. The namespaces let both live in one program.
class TPeer : public standart::TIntegerId {
  ORB_CLASS(TPeer, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(Publisher<TPeer>& p) {
    p.Property("Name", &TPeer::Name);
    p.Property("Count", &TPeer::Count);
  }
  AnsiString Name;
  int32_t Count = 0;
};
class TPeers : public standart::TSortCollection {
  ORB_CLASS(TPeers, standart::TSortCollection)

 public:
  TPeers() { SetItemClass(TPeer::StaticClass()); }
};
}  // namespace v1

namespace v2 {
// A newer version: a property more in the middle, holding a collection of its own.
class TPeer : public standart::TIntegerId {
  ORB_CLASS(TPeer, standart::TIntegerId)

 public:
  // Each item makes its own Extra and deletes it in the destructor, so the nested collection lives
  // exactly as long as the item.
  explicit TPeer(int32_t id = 0, TObject* owner = nullptr) : TIntegerId(id, owner), Extra(new TNodes()) {}
  ~TPeer() override { delete Extra; }
  static void Publish(Publisher<TPeer>& p) {
    p.Property("Name", &TPeer::Name);
    p.Property("Extra", &TPeer::Extra, nullptr);
    p.Property("Rank", &TPeer::Rank);
    p.Property("Count", &TPeer::Count);
  }
  AnsiString Name;
  TNodes* Extra;
  int32_t Rank = 0;
  int32_t Count = 0;
};
class TPeers : public standart::TSortCollection {
  ORB_CLASS(TPeers, standart::TSortCollection)

 public:
  TPeers() { SetItemClass(TPeer::StaticClass()); }
};
}  // namespace v2

TEST_F(Reader, PeersOfOtherVersionsReadEachOther) {
  v1::TPeers older;
  auto* o = static_cast<v1::TPeer*>(older.CreateItem(1, nullptr));
  o->Name = "old";
  o->Count = 5;
  v2::TPeers newer;
  auto* n = static_cast<v2::TPeer*>(newer.CreateItem(1, nullptr));
  n->Name = "new";
  n->Rank = 9;
  n->Count = 6;
  // Puts an item into Extra, which the older class lacks. Its reader has to pass over a filled
  // collection and then Rank before it reaches Count.
  static_cast<TNode*>(n->Extra->CreateItem(3, nullptr))->X = 1;
  // The second item writes no names of its own but follows the schema of the first, this time with
  // an empty Extra. The older reader must skip by the values it meets and not by what it skipped
  // in item 1.
  static_cast<v2::TPeer*>(newer.CreateItem(2, nullptr))->Count = 7;

  // Both versions answer to the same class name, so each is registered only around the read that
  // should create it.
  classes::RegisterClass(v2::TPeers::StaticClass());
  std::unique_ptr<TPersistent> asNewer(ReadOne(nullptr, WriteOne(&older)));
  classes::UnRegisterClass(v2::TPeers::StaticClass());
  auto* readNewer = classes::As<v2::TPeers>(asNewer.get());
  ASSERT_NE(readNewer, nullptr);
  EXPECT_EQ(static_cast<v2::TPeer*>(readNewer->GetItem(0))->Name, "old");
  EXPECT_EQ(static_cast<v2::TPeer*>(readNewer->GetItem(0))->Count, 5);
  // The older stream has no Rank, so the value from the constructor stays.
  EXPECT_EQ(static_cast<v2::TPeer*>(readNewer->GetItem(0))->Rank, 0);

  classes::RegisterClass(v1::TPeers::StaticClass());
  std::unique_ptr<TPersistent> asOlder(ReadOne(nullptr, WriteOne(&newer)));
  classes::UnRegisterClass(v1::TPeers::StaticClass());
  auto* readOlder = classes::As<v1::TPeers>(asOlder.get());
  ASSERT_NE(readOlder, nullptr);
  ASSERT_EQ(readOlder->Count(), 2);
  EXPECT_EQ(static_cast<v1::TPeer*>(readOlder->GetItem(0))->Name, "new");
  EXPECT_EQ(static_cast<v1::TPeer*>(readOlder->GetItem(0))->Count, 6);
  EXPECT_EQ(static_cast<v1::TPeer*>(readOlder->GetItem(1))->Count, 7);
}

TEST_F(Reader, ValuesInTheFormsOtherProducersUse) {
  // Builds a stream around one value, in the layout the writer gives a keyed item written alone.
  // In the struc part the first end marker closes the collection's own empty property list and the
  // second closes the item's. In the data part 14 opens the collection, 2,1 is the id, 1 begins
  // the item, and the final 0 closes the collection.
  const auto read = [](const std::string& name, const std::string& value) {
    auto s = std::make_unique<TSample>();
    ReadParts(s.get(), {Name("TSample") + Bytes({0, 1}) + Name(name) + Bytes({0, 1}),
                        Bytes({14, 2, 1, 1}) + value + Bytes({0})});
    return s;
  };
  // The four bytes are, lowest first, 0x07B98A00 = 129600000 milliseconds; divided by 86400000 per
  // day that is 1.5. The next case gives the same moment as a ten-byte float, which is taken as
  // days directly.
  EXPECT_EQ(read("When", Bytes({4, 0x00, 0x8A, 0xB9, 0x07}))->When.value, 1.5);                 // milliseconds
  EXPECT_EQ(read("When", Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}))->When.value, 1.5);  // days
  // Names of enumeration values match without regard to case.
  EXPECT_EQ(read("Shade", Bytes({7, 6}) + "SHDARK")->Shade, shDark);
  EXPECT_EQ(static_cast<int>(read("Shade", Bytes({2, 7}))->Shade), 7);  // a newer peer's value is kept
  EXPECT_EQ(read("Flag", Bytes({9}))->Flag, true);
  EXPECT_EQ(read("Letter", Bytes({2, 66}))->Letter, 'B');
  // A set arrives as a list of length-prefixed element names, closed by an empty name.
  EXPECT_EQ(read("Styles", Bytes({11, 6}) + "stWide" + Bytes({0}))->Styles, TStyles{stWide});
  EXPECT_EQ(read("Color", Bytes({7, 5}) + "clRed")->Color, 0xFF);
  EXPECT_EQ(read("Ratio", Bytes({2, 3}))->Ratio, 3.0);
  // 0x2710 is the whole number 10000, and a currency counts ten-thousandths, so the stored value
  // is 10000 * 10000 = 100000000.
  EXPECT_EQ(read("Price", Bytes({3, 0x10, 0x27}))->Price.value, 100000000);
  EXPECT_EQ(read("Big", Bytes({19, 1, 0, 0, 0, 1, 0, 0, 0}))->Big, 0x100000001LL);
  EXPECT_EQ(read("Count", Bytes({2, 9}))->Count(), 3);  // read-only: the value is passed over

  const auto failure = [&](const std::string& name, const std::string& value) {
    return MessageOf([&] { read(name, value); });
  };
  EXPECT_EQ(failure("Shade", Bytes({7, 6}) + "shBlue"),
            "Error reading property \"Shade\" of TSample: \"Invalid enum value shBlue\"");
  // The same eight-byte integer form that Big accepts above is refused for a variant, and with the
  // read error instead of the invalid value error.
  EXPECT_EQ(failure("Value", Bytes({19, 1, 0, 0, 0, 0, 0, 0, 0})),
            "Error reading property \"Value\" of TSample: \"Stream read error\"");
  EXPECT_EQ(failure("Color", Bytes({7, 6}) + "clPink"),
            "Error reading property \"Color\" of TSample: \"Invalid integer ident clPink\"");
  EXPECT_EQ(failure("Small", Bytes({6, 1, 'a'})),
            "Error reading property \"Small\" of TSample: \"Invalid property value\"");
  EXPECT_EQ(failure("Letter", Bytes({6, 2, 'a', 'b'})),
            "Error reading property \"Letter\" of TSample: \"Invalid property value\"");
  EXPECT_EQ(failure("OnChange", Bytes({7, 7}) + "Missing"),
            "Error reading property \"OnChange\" of TSample: \"Invalid property value\"");
  // An unknown element name in a set gives only the general error, unlike an unknown enumeration
  // value, which is quoted in the message.
  EXPECT_EQ(failure("Styles", Bytes({11, 2}) + "zz" + Bytes({0})),
            "Error reading property \"Styles\" of TSample: \"Invalid property value\"");
}

TEST_F(Reader, PlainFormFillsTheObjectAPropertyHolds) {
  // Font in plain form: tagList, inline names and values, tagNull; then Left through the struc part.
  const std::string struc = Name("TPlain") + Name("Font") + Name("Left") + Bytes({0, 1});
  // After 1 opens the list, each name is followed by its tagged value: Name is "Ab" and Size is 8.
  // Other is no property of the font, and its value is itself a list (1, the integer 2,1, then 0),
  // which must be skipped whole. The next 0 ends the font's list, and 2,3 is the value for Left.
  const std::string data = Bytes({1, 4}) + "Name" + Bytes({6, 2}) + "Ab" + Bytes({4}) + "Size" + Bytes({2, 8}) +
                           Bytes({5}) + "Other" + Bytes({1, 2, 1, 0}) + Bytes({0, 2, 3});
  TPlain plain;
  ReadParts(&plain, {struc, data});
  EXPECT_EQ(plain.Font->Name, "Ab");
  EXPECT_EQ(plain.Font->Size, 8);
  EXPECT_EQ(plain.Left, 3);
}

TEST_F(Reader, NestedItemErrorsKeepTheirOwnTextInside) {
  TNodes written;
  auto* node = static_cast<TNode*>(written.CreateItem(1, nullptr));
  static_cast<TNode*>(node->Subs->CreateItem(2, nullptr))->X = 1;
  std::string bytes = WriteOne(&written);
  // The inner item's X (1, before its empty Subs and the two ends) becomes a string.
  const size_t at = bytes.size() - 6;
  // Makes sure the tail is laid out as expected before it is replaced; a change in the written
  // form would otherwise damage some other value.
  ASSERT_EQ(Hex(bytes.substr(at)), "02 01 0E 00 00 00");
  bytes = bytes.substr(0, at) + Bytes({6, 1, 'a', 14, 0, 0, 0});
  TNodes target;
  // Each enclosing property wraps the inner message in its own quotation marks without escaping,
  // hence the two closing quotes at the end.
  EXPECT_EQ(MessageOf([&] { ReadOne(&target, bytes); }),
            "Error reading property \"Subs\" of TNode: \"Error reading property \"X\" of TNode: \"Invalid property "
            "value\"\"");
}

TEST_F(Reader, ClassesLevelsAndKeyedItems) {
  // The length 6 covers the name's length byte and its five letters, so the stream is well formed
  // up to the class lookup, which fails.
  EXPECT_EQ(MessageOf([] {
              ReadOne(nullptr, Bytes({6, 0, 0, 0}) + Name("TNone"));
            }),
            "Can not create object of type TNone");
  TPlain plain;
  // TPlain can fill a given object but cannot be created from its name, which is why other tests
  // pass one in.
  EXPECT_EQ(MessageOf([&] { ReadOne(nullptr, WriteOne(&plain)); }), "Can not create object of type TPlain");

  // An end marker of another level where this object ends.
  std::string bytes = WriteOne(&plain, "Left");
  // Offset of the level byte: 4 for the struc length, 7 for "TPlain" and 5 for "Left" with their
  // length bytes, and 1 for the zero that starts the end marker.
  ASSERT_EQ(static_cast<uint8_t>(bytes[4 + 7 + 5 + 1]), 1);
  bytes[4 + 7 + 5 + 1] = 2;
  // Searching backwards from position 0 tests for a prefix, so the source line number in the
  // message does not matter.
  EXPECT_EQ(MessageOf([&] { ReadOne(&plain, bytes); }).rfind("Assertion failure (comprw, line ", 0), 0u);

  // A keyed item alone: made from its registered class, or filled when given.
  TNode node(6);
  node.X = 4;
  std::unique_ptr<TPersistent> made(ReadOne(nullptr, WriteOne(&node)));
  auto* copy = classes::As<TNode>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetId(), 6);
  EXPECT_EQ(copy->X, 4);
  // Written without its item (the mask selected nothing): tagNull where the id should be.
  EXPECT_EQ(MessageOf([&] { ReadOne(nullptr, WriteOne(&node, "")); }), "Invalid property value");
}

// Read error 340 of `property` of `cls` around `inner`.
std::string PropertyError(const std::string& property, const std::string& cls, const std::string& inner) {
  return "Error reading property \"" + property + "\" of " + cls + ": \"" + inner + "\"";
}

// Two streams laid out by hand, each part with the one error a read of the stream cut inside it gives: outside any
// property the plain read error, inside a property's value error 340 around it (nested values nested in it), inside
// a declared property the read error of its own reader.
TEST_F(Reader, AStreamCutAtEveryByteGivesTheErrorOfWhereItEnds) {
  const std::string cut = "Stream read error";
  const auto x = [&](const std::string& inner) { return PropertyError("X", "TNode", inner); };
  const auto subs = [&](const std::string& inner) { return PropertyError("Subs", "TNode", inner); };
  TNodes nodes;
  auto* first = static_cast<TNode*>(nodes.CreateItem(1, nullptr));
  first->X = 5;
  // 300 does not fit in one byte, so it is written as a tag and two bytes, which gives the test a
  // cut in the middle of a number.
  static_cast<TNode*>(first->Subs->CreateItem(7, nullptr))->X = 300;
  static_cast<TNode*>(nodes.CreateItem(2, nullptr))->X = -1;
  // The first 0,1 ends the properties of the top collection itself. X and Subs then describe its
  // items, and after 0,2 the same two names describe the items inside Subs. The innermost Subs is
  // empty and adds only two markers of level 3, after which levels 2 and 1 close. Item 2 reuses
  // this schema and adds nothing.
  const std::string nodesStruc = Name("TNodes") + Bytes({0, 1}) + Name("X") + Name("Subs") + Bytes({0, 2}) + Name("X") +
                                 Name("Subs") + Bytes({0, 3, 0, 3, 0, 2, 0, 1});
  Layout nodesLayout;
  // The length is written as one byte and three zeros, which is right only while the struc part
  // stays below 256 bytes.
  nodesLayout.Add(Bytes({static_cast<int>(nodesStruc.size()), 0, 0, 0}), cut)
      .Add(nodesStruc, cut)
      .Add(Bytes({14, 2, 1, 1}), cut)  // the top collection, item 1's id and tagList
      .Add(Bytes({2, 5}), x(cut))
      .Add(Bytes({14, 2, 7, 1}), subs(cut))  // Subs, its item 7's id and tagList
      .Add(Bytes({3, 0x2C, 1}), subs(x(cut)))
      .Add(Bytes({14, 0}), subs(subs(cut)))
      .Add(Bytes({0}), subs(cut))
      .Add(Bytes({2, 2, 1}), cut)
      .Add(Bytes({2, 0xFF}), x(cut))
      .Add(Bytes({14, 0}), subs(cut))
      .Add(Bytes({0}), cut);

  TPlain plain;
  plain.Left = 5;
  plain.Font->Name = "Ab";
  plain.Font->Size = 3;
  plain.Notes->Add("n");
  static_cast<TNode*>(plain.Nodes->CreateItem(1, nullptr))->X = 2;
  // The font has no entry of its own: its properties appear under dotted names, without a level or
  // an end marker. Nodes is a collection and therefore brings its own levels 2 and 3.
  const std::string plainStruc = Name("TPlain") + Name("Left") + Name("Font.Name") + Name("Font.Size") +
                                 Name("Notes.Strings") + Name("Nodes") + Bytes({0, 2}) + Name("X") + Name("Subs") +
                                 Bytes({0, 3, 0, 3, 0, 2}) + Name("Nothing") + Bytes({0, 1});
  const auto nodesOf = [&](const std::string& inner) { return PropertyError("Nodes", "TPlain", inner); };
  Layout plainLayout;
  // Errors in the font name TFontDesc and the bare property, not TPlain and the dotted name,
  // because the object that holds the value reports them.
  plainLayout.Add(Bytes({static_cast<int>(plainStruc.size()), 0, 0, 0}), cut)
      .Add(plainStruc, cut)
      .Add(Bytes({2, 5}), PropertyError("Left", "TPlain", cut))
      .Add(Bytes({6, 2, 'A', 'b'}), PropertyError("Name", "TFontDesc", cut))
      .Add(Bytes({2, 3}), PropertyError("Size", "TFontDesc", cut))
      .Add(Bytes({1, 6, 1, 'n', 0}), cut)  // the declared property's own reader
      .Add(Bytes({14, 2, 1, 1}), nodesOf(cut))
      .Add(Bytes({2, 2}), nodesOf(x(cut)))
      .Add(Bytes({14, 0}), nodesOf(subs(cut)))
      .Add(Bytes({0}), nodesOf(cut))
      .Add(Bytes({13}), PropertyError("Nothing", "TPlain", cut));

  struct Case {
    TPersistent* written;
    const Layout& layout;
    std::function<TPersistent*()> target;  // null: made from the class name
  };
  const Case cases[] = {{&nodes, nodesLayout, [] { return nullptr; }},
                        {&plain, plainLayout, [] { return new TPlain(); }}};
  for (const Case& c : cases) {
    const std::string bytes = WriteOne(c.written);
    // The expected errors are looked up by byte offset, so the hand-made layout must first equal
    // the written bytes exactly.
    ASSERT_EQ(Hex(bytes), Hex(c.layout.Bytes()));
    // The last round passes the full length, so the uncut stream is checked as well.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      std::unique_ptr<TPersistent> target(c.target());
      EXPECT_EQ(MessageOf([&] {
                  TPersistent* read = ReadOne(target.get(), Cut(bytes, n));
                  // With a target the reader returns that same object, which the smart pointer
                  // already owns. Without one it returns a new object, which has to be deleted
                  // here.
                  if (read != target.get()) delete read;
                }),
                c.layout.MessageAtCut(n))
          << n;
    }
  }
}

TEST_F(Reader, BadInputFailsCleanly) {
  TSamples samples;
  for (int id : {1, 2}) Fill(*static_cast<TSample*>(samples.CreateItem(id, nullptr)), id);
  TPlain plain;
  plain.Notes->Add("n");
  static_cast<TNode*>(plain.Nodes->CreateItem(1, nullptr))->X = 2;
  for (TPersistent* object : {static_cast<TPersistent*>(&samples), static_cast<TPersistent*>(&plain)}) {
    const std::string bytes = WriteOne(object);
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Overwrites one byte at a time with values that act as end marks, list starts or extreme
      // lengths and numbers. A read may succeed or throw an rtl::Exception; an exception of
      // another kind leaves the try block and fails the test.
      for (int value : {0, 1, 0x7F, 0xFF}) {
        try {
          std::unique_ptr<TPersistent> read(ReadOne(nullptr, Patched(bytes, i, static_cast<uint8_t>(value))));
        } catch (const rtl::Exception&) {
        }
      }
    }
  }
  // A million nested lists as the value of an unknown name.
  const std::string struc = Name("TNodes") + Name("Unknown") + Bytes({0, 1, 0, 1});
  EXPECT_EQ(MessageOf([&] {
              ReadParts(nullptr, {struc, Bytes({14}) + std::string(1000000, '\x01')});
            }),
            "Object stream nested too deeply");
}

}  // namespace
}  // namespace streamtest
