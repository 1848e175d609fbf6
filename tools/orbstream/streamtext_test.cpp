/*
 * Checks that Dump and Build undo each other: payloads, written by the stream writer or put
 * together byte by byte, are dumped, expected lines are looked for in the text, and building that
 * text must give back identical bytes. The fixture registers the network classes for the length of
 * one test, because a dump that is not raw looks up the top class; the component tree classes are
 * registered by the one test that uses them. The last test covers refused input and the message
 * and position reported for it.
 */
#include "tools/orbstream/streamtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Standart/comptree_test_support.h"
#include "Standart/netwriter.h"
#include "monitor/hallplanitems.h"
#include "monitor/hallplanitems_testing.h"
#include "platform/classes/registry.h"
#include "rpc/netdescriptors.h"
#include "storage/varrecstorage.h"
#include "tools/netclasses/netclasses.h"

namespace orbstream {
namespace {

// Takes ints so that values above 127, such as 0xFB, can be listed plainly; each is cut to one
// byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
// A name as the stream stores it: one length byte, then the characters, so TNone becomes 5 and
// five letters. A name must stay within 255 bytes.
std::string Name(std::string_view n) { return std::string(1, static_cast<char>(n.size())) + std::string(n); }

// The offsets expected below rest on its layout: four bytes of StrucLength (97), the struc part at
// 4 to 100, the data part from 101.
const std::string kWorkedExample = monitor::testing::HallPlanWorkedExample();

// Copies by explicit length, so zero bytes survive, and before the local stream is destroyed.
std::string Written(classes::TPersistent* object) {
  rtl::TMemoryStream stream;
  standart::WriteObject(object, nullptr, stream, "*");
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

class StreamText : public testing::Test {
 protected:
  StreamText() { netclasses::LoadNetworkClasses(); }
  ~StreamText() override { netclasses::UnloadNetworkClasses(); }
};

TEST_F(StreamText, TheWorkedExampleAsText) {
  const std::string text = Dump(kWorkedExample, DumpOptions{});
  // Only the presence of these lines is checked, not their order; the comparison of the rebuilt
  // bytes covers the order.
  for (const char* line :
       {"object THallPlanItems  # sorted collection\n", "Collection\n", "  end 1\n", "  item Int8 5\n",
        "    Left = Int8 100\n", "    Top = Int16 200\n", "    Text = String \"T1\"\n",
        "    TextAlign = Int8 1  # htaLeft\n", "    FontColor = Int16 255  # clRed\n", "    Synchronized = True\n",
        "    end 1\n", "  Null\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
  }
  EXPECT_EQ(Build(text), kWorkedExample);

  const std::string raw = Dump(kWorkedExample, DumpOptions{true});
  // The data part opens with the Collection tag at 101, the item's id takes 102 and 103 and its
  // List tag 104, which puts the value of Left at 105.
  EXPECT_NE(raw.find("    Left = Int8 100  # s@21 d@105\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("  item Int8 5  # d@102\n"), std::string::npos) << raw;
  EXPECT_EQ(Build(raw), kWorkedExample);
}

TEST_F(StreamText, DumpThenBuildGivesTheSameBytes) {
  rpc::tProtocols protocols;
  protocols.Connects->Add("line one");
  protocols.Connects->Add(std::string("\xC1\xE0\xF0", 3));  // Cyrillic in the system code page
  auto* p = static_cast<rpc::tProtocol*>(protocols.CreateItem(3, nullptr));
  p->ProtocolDLLName = rtl::ShortString("x \"quoted\" \\ name");
  // 300 characters exceed what a one-byte length can count, so a string form with a wider length
  // is needed.
  p->ProtocolParams = rtl::AnsiString(std::string(300, 'p'));
  // An id beyond 16 bits, next to the small id 3 above.
  protocols.CreateItem(70000, nullptr);

  rpc::tFileIdentItem file(9);
  file.CreationTime = classes::TDateTime{45000.5};
  // Below the 32-bit range, so the value needs 64 bits.
  file.Size = -5000000000LL;

  storage::tVarRecsStorage storage;
  storage.Mes = "m";
  storage.Values.SetLength(1);
  storage.Values[0] = rpc::MakeText("stored");

  monitor::THallPlanItems labels;
  for (int id = 1; id <= 3; ++id) static_cast<monitor::THallPlanItem*>(labels.CreateItem(id, nullptr))->Left = id;

  // Items in items, the inner schema inserted where the first item left it empty (no registered class: --raw).
  const std::string subsStruc =
      Name("TNodes") + Bytes({0, 1}) + Name("Subs") + Bytes({0, 2}) + Name("X") + Bytes({0, 2, 0, 1});
  // The data part in order: a collection; item 1 with an empty Subs (0x0E, 0); item 2 whose Subs
  // holds item 9 with X = Int8 3; then one Null for the inner and one for the outer collection. X
  // thus has a struc entry but no value in item 1.
  const std::string subs = Bytes({static_cast<int>(subsStruc.size()), 0, 0, 0}) + subsStruc +
                           Bytes({0x0E, 2, 1, 1, 0x0E, 0, 2, 2, 1, 0x0E, 2, 9, 1, 2, 3, 0, 0});

  // The trailing BM bytes must come back through a rest line. FB FF FF FF is a little-endian
  // StrucLength of -5, which counts as nil, with one byte left over.
  for (const std::string& bytes :
       {Written(&protocols), Written(&file), Written(&storage), Written(&labels), Written(nullptr),
        kWorkedExample + "BMtrailing", Bytes({0xFB, 0xFF, 0xFF, 0xFF, 1})}) {
    for (bool raw : {false, true}) {
      const std::string text = Dump(bytes, DumpOptions{raw});
      EXPECT_EQ(Build(text), bytes) << text;
    }
  }
  const std::string text = Dump(subs, DumpOptions{true});
  EXPECT_NE(text.find("~X"), std::string::npos) << text;
  EXPECT_EQ(Build(text), subs) << text;
  EXPECT_NE(Dump(Written(&storage), DumpOptions{}).find("VarArray = Binary "), std::string::npos);
}

TEST_F(StreamText, ComponentTreesAsText) {
  using namespace comptreetest;
  RegisterTreeClasses();
  TTestForm form(nullptr);
  form.SetName("F");
  Add<TTestTimer>(&form, "Clock");
  auto* panel = Add<TTestPanel>(&form, "P", &form);
  // The last argument decides the nesting in the text: Title and OkButton appear inside P, while
  // Clock, added without one, appears directly under the form.
  auto* title = Add<TTestLabel>(&form, "Title", panel);
  // A button is known to a reader only as the class of the form's field OkButton.
  auto* ok = Add<TTestButton>(&form, "OkButton", panel);
  title->SetFocusControl(ok);
  auto* frame = Add<TTestFrame>(&form, "Frame1", &form);
  // This state is what puts the word inline on the frame's line. The link from Inner back to the
  // form is expected as Owner, not as the form's name F.
  frame->SetStateMark(classes::csInline, true);
  auto* inner = Add<TTestControl>(frame, "Inner", frame);
  inner->SetLink(&form);
  const std::string bytes = Written(&form);
  const std::string text = Dump(bytes, DumpOptions{});
  for (const char* line :
       {"object TTestForm  # component tree\n", "component TTestForm F\n", "  Caption = String \"\"\n", "  end 1\n",
        "  component TTestTimer Clock\n", "    Interval = Int16 1000\n", "  component TTestPanel P\n",
        "    component TTestLabel Title\n", "      FocusControl = Ident \"OkButton\"  # reference\n",
        "    component TTestButton OkButton\n", "  component inline TTestFrame Frame1\n",
        "    component TTestControl Inner\n", "      Link = Ident \"Owner\"  # reference\n", "    Null\n", "Null\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
  }
  EXPECT_EQ(Build(text), bytes);
  EXPECT_EQ(Build(Dump(bytes, DumpOptions{true})), bytes);

  // Prefix flags of other producers, an embedded component, and a class nobody registered.
  std::string flagged = bytes;
  // Puts a prefix in front of the button's class name: 0xF3 carries the inherited and position
  // flags, and the position follows as a value of its own, 2, 1, which is Int8 1.
  flagged.insert(flagged.find(Name("TTestButton")), Bytes({0xF3, 2, 1}));
  const std::string flaggedText = Dump(flagged, DumpOptions{true});
  EXPECT_NE(flaggedText.find("component inherited position Int8 1 TTestButton OkButton"), std::string::npos)
      << flaggedText;
  EXPECT_EQ(Build(flaggedText), flagged);
  TTestHolder holder;
  holder.Part = new TTestPanel(nullptr);
  holder.Part->SetName("Embedded");
  const std::string embedded = Written(&holder);
  const std::string embeddedText = Dump(embedded, DumpOptions{});
  EXPECT_NE(embeddedText.find("Part = component inline TTestPanel Embedded\n"), std::string::npos) << embeddedText;
  EXPECT_EQ(Build(embeddedText), embedded);
  // Leaves only the top class registered, since Dump needs that one without raw; an unregistered
  // class further down must give a remark in the text, not an error.
  UnRegisterTreeClasses();
  classes::RegisterClass(TTestForm::StaticClass());
  EXPECT_NE(Dump(bytes, DumpOptions{}).find("  component TTestTimer Clock  # class not registered\n"),
            std::string::npos);
  classes::UnRegisterClass(TTestForm::StaticClass());
  EXPECT_THROW(Build("object F\ncomponent OnlyAClass\n"), FormatError);
  EXPECT_THROW(Build("object F\ncomponent bogus TTestForm F\nNull\n"), FormatError);
}

TEST_F(StreamText, MalformedInputNamesItsOffset) {
  // The first cut falls right after Top (107 to 109), so reading the tag of Text fails at 110. A
  // cut at 50 leaves 46 bytes after the length field, fewer than 97. For TNone the offset is 5,
  // the first letter after the length byte at 4.
  const struct {
    std::string bytes;
    size_t offset;
    std::string message;
  } cases[] = {
      {kWorkedExample.substr(0, 110), 110, "Stream read error"},
      {kWorkedExample.substr(0, 50), 0, "StrucLength 97 is beyond the 46 bytes that follow it"},
      {Bytes({1, 0}), 0, "Stream read error: no StrucLength"},
      {Bytes({6, 0, 0, 0}) + Name("TNone"), 5, "class TNone is not registered (--raw walks it without classes)"},
  };
  for (const auto& c : cases) {
    try {
      Dump(c.bytes, DumpOptions{});
      ADD_FAILURE() << c.message;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.Where(), c.offset) << c.message;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Cut anywhere in its data part, the worked example fails at the read that runs out, with classes or without
  // (raw) alike.
  for (size_t n = 101; n < kWorkedExample.size(); ++n) {
    size_t where[2] = {};
    for (bool raw : {false, true}) {
      try {
        Dump(kWorkedExample.substr(0, n), DumpOptions{raw});
        ADD_FAILURE() << n;
      } catch (const FormatError& e) {
        where[raw] = e.Where();
        EXPECT_EQ(std::string(e.what()), "Stream read error") << n << " " << raw;
      }
    }
    EXPECT_EQ(where[1], where[0]) << n;
    // The offset may be that of the start of the failing read, so it can lie up to four bytes
    // before the cut, but never after it.
    EXPECT_TRUE(where[0] <= n && where[0] + 4 >= n) << n << " " << where[0];
  }
  // A struc part that no kind of object walks to its end.
  std::string longer = kWorkedExample;
  // Lengthens the struc part from 97 to 99 bytes and fills the gap with a surplus end marker of
  // level 1, so the object is complete at 101 while struc bytes remain.
  longer[0] = static_cast<char>(longer[0] + 2);
  longer.insert(101, Bytes({0, 1}));
  try {
    Dump(longer, DumpOptions{true});
    ADD_FAILURE();
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()), "the struc part goes on after the object");
    EXPECT_EQ(e.Where(), 101u);
  }
  // In turn: an unknown line, a level too big for its byte, a number outside Int8, a list never
  // closed, an item outside a collection, and a second object after nil.
  for (const char* text : {"object A\nbad line\n", "object A\nend 300\n", "object A\nX = Int8 999\n",
                           "object A\nX = List\n", "object A\nitem\n", "nil\nobject A\n"}) {
    EXPECT_THROW(Build(text), FormatError) << text;
  }
  try {
    Build("# a comment\nobject A\nX = String \"open\n");
    ADD_FAILURE();
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()), "line 3: an unterminated text");
  }
}

}  // namespace
}  // namespace orbstream
