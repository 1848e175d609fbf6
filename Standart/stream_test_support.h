// Small classes and helpers of the object stream's tests: a keyed item with a property of every kind, its sorted
// collection, a platform collection, nested plain objects, and a tree of nodes with sorted collections inside items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "Standart/sortcoll.h"
#include "platform/classes/collection.h"
#include "platform/classes/reflection.h"
#include "platform/classes/stringlist.h"

namespace streamtest {

using classes::Publisher;
using classes::TPersistent;
using rtl::AnsiString;

ORB_ENUM(TShade, shLight, shDark, shNone)
ORB_ENUM(TStyle, stBold, stItalic, stWide)
using TStyles = classes::SetOf<TStyle>;

class TFontDesc : public TPersistent {
  ORB_CLASS(TFontDesc, TPersistent)

 public:
  static void Publish(Publisher<TFontDesc>& p);
  AnsiString Name;
  int32_t Size = 0;
};

class TLine : public classes::TCollectionItem {
  ORB_CLASS(TLine, classes::TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  static void Publish(Publisher<TLine>& p);
  AnsiString Text;
  int32_t Width = 0;
};

// A keyed item with one property of each kind the stream carries.
class TSample : public standart::TIntegerId {
  ORB_CLASS(TSample, standart::TIntegerId)

 public:
  explicit TSample(int32_t id = 0, TObject* owner = nullptr);
  ~TSample() override;
  static void Publish(Publisher<TSample>& p);
  void Changed(TObject* sender) { lastSender = sender; }
  int32_t Count() const { return 3; }

  int8_t Small = 0;
  uint32_t Unsigned = 0;
  int64_t Big = 0;
  char Letter = 'a';
  TShade Shade = shLight;
  bool Flag = false;
  TStyles Styles;
  double Ratio = 0;
  classes::Currency Price;
  classes::TDateTime When;
  rtl::ShortString Short;
  AnsiString Text;
  std::u16string Wide;
  classes::VariantValue Value;
  int32_t Color = 0;
  TFontDesc* Font;              // owned
  classes::TCollection* Lines;  // owned, of TLine
  classes::TNotifyEvent OnChange;
  int32_t Hidden = 0;  // never stored
  TObject* lastSender = nullptr;
};

class TSamples : public standart::TSortCollection {
  ORB_CLASS(TSamples, standart::TSortCollection)

 public:
  TSamples() { SetItemClass(TSample::StaticClass()); }
  static void Publish(Publisher<TSamples>& p);
  AnsiString Title;
};

// Items with a sorted collection inside each.
class TNodes;
class TNode : public standart::TIntegerId {
  ORB_CLASS(TNode, standart::TIntegerId)

 public:
  explicit TNode(int32_t id = 0, TObject* owner = nullptr);
  ~TNode() override;
  static void Publish(Publisher<TNode>& p);
  int32_t X = 0;
  TNodes* Subs;  // owned
};

class TNodes : public standart::TSortCollection {
  ORB_CLASS(TNodes, standart::TSortCollection)

 public:
  TNodes() { SetItemClass(TNode::StaticClass()); }
};

// A plain object with nested objects and a string list.
class TPlain : public TPersistent {
  ORB_CLASS(TPlain, TPersistent)

 public:
  TPlain();
  ~TPlain() override;
  static void Publish(Publisher<TPlain>& p);
  int32_t Left = 0;
  TFontDesc* Font;              // owned
  classes::TStringList* Notes;  // owned
  TNodes* Nodes;                // owned
  TPersistent* Nothing = nullptr;
};

// Registers the test classes for the test's life.
class Registered {
 public:
  Registered();
  ~Registered();
};

// The two parts written separately, and the one-stream layout.
struct Parts {
  std::string struc, data;
};
Parts WriteParts(TPersistent* object, std::string_view select = "*");
std::string WriteOne(TPersistent* object, std::string_view select = "*");
// Reads the one-stream layout into `object` (or a new one); the stream's end position is checked by the caller.
TPersistent* ReadOne(TPersistent* object, const std::string& bytes, int64_t* consumed = nullptr);
TPersistent* ReadParts(TPersistent* object, const Parts& parts);

// "0E 00 ..." for bytes.
std::string Hex(std::string_view bytes);
// A name entry of the struc part: the length byte and the name.
std::string Name(std::string_view name);
std::string Bytes(std::initializer_list<int> values);
// The message of the platform exception `f` raises, or "<no error>".
std::string MessageOf(const std::function<void()>& f);

// Corruption of streams, for the fault tests.
// The first `length` bytes.
std::string Cut(std::string_view bytes, size_t length);
// The bytes with the one at `at` replaced.
std::string Patched(std::string bytes, size_t at, uint8_t value);
// A stream laid out by hand as its parts, each with the message a read gives when the stream ends inside it, so that
// a test of every cut knows the one error each cut must give.
class Layout {
 public:
  // Appends a part; `message` holds for every cut from the part's first byte to its last.
  Layout& Add(std::string bytes, std::string message);
  std::string Bytes() const;
  // The message for the stream cut at `length` bytes: that of the part of the first missing byte.
  const std::string& MessageAtCut(size_t length) const;

 private:
  struct Part {
    std::string bytes;
    std::string message;
  };
  std::vector<Part> parts_;
};

}  // namespace streamtest
