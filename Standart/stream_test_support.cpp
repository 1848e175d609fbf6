/*
 * Supplies the object stream tests with sample classes, wrappers around reading and writing, and
 * helpers that build or damage byte strings. A Registered object must be alive while the samples
 * are streamed by class name. WriteParts and ReadParts keep structure and data in two streams,
 * while WriteOne and ReadOne use a single one. Layout lists the expected pieces of a stream, each
 * with the error expected when the input ends inside it, so that a test can cut the bytes at any
 * length and look up the message.
 */
#include "Standart/stream_test_support.h"

#include <cstdio>

#include "Standart/comprw.h"
#include "platform/classes/registry.h"

namespace streamtest {

void TFontDesc::Publish(Publisher<TFontDesc>& p) {
  p.Property("Name", &TFontDesc::Name);
  p.Property("Size", &TFontDesc::Size);
}

void TLine::Publish(Publisher<TLine>& p) {
  p.Property("Text", &TLine::Text);
  p.Property("Width", &TLine::Width);
}

TSample::TSample(int32_t id, TObject* owner)
    : TIntegerId(id, owner), Font(new TFontDesc()), Lines(new classes::TCollection(TLine::StaticClass())) {}

// The sample owns both held objects, so whatever a reader or test puts in their place is deleted
// here too.
TSample::~TSample() {
  delete Font;
  delete Lines;
}

void TSample::Publish(Publisher<TSample>& p) {
  p.Property("Small", &TSample::Small);
  p.Property("Unsigned", &TSample::Unsigned);
  p.Property("Big", &TSample::Big);
  p.Property("Letter", &TSample::Letter);
  p.Property("Shade", &TSample::Shade);
  p.Property("Flag", &TSample::Flag);
  p.Property("Styles", &TSample::Styles);
  p.Property("Ratio", &TSample::Ratio);
  p.Property("Price", &TSample::Price);
  p.Property("When", &TSample::When);
  p.Property("Short", &TSample::Short);
  p.Property("Text", &TSample::Text);
  p.Property("Wide", &TSample::Wide);
  p.Property("Value", &TSample::Value);
  p.Property("Color", &TSample::Color).Type(classes::ColorTypeInfo());
  p.Property("Font", &TSample::Font, nullptr);
  p.Property("Lines", &TSample::Lines, nullptr);
  p.Property("OnChange", &TSample::OnChange);
  p.Property("Hidden", &TSample::Hidden).Stored(false);
  p.ReadOnly("Count", &TSample::Count);
  p.Method<&TSample::Changed>("Changed");
}

void TSamples::Publish(Publisher<TSamples>& p) { p.Property("Title", &TSamples::Title); }

TNode::TNode(int32_t id, TObject* owner) : TIntegerId(id, owner), Subs(new TNodes()) {}
TNode::~TNode() { delete Subs; }

void TNode::Publish(Publisher<TNode>& p) {
  p.Property("X", &TNode::X);
  p.Property("Subs", &TNode::Subs, nullptr);
}

TPlain::TPlain() : Font(new TFontDesc()), Notes(new classes::TStringList()), Nodes(new TNodes()) {}
TPlain::~TPlain() {
  delete Font;
  delete Notes;
  delete Nodes;
}

void TPlain::Publish(Publisher<TPlain>& p) {
  p.Property("Left", &TPlain::Left);
  p.Property("Font", &TPlain::Font, nullptr);
  p.Property("Notes", &TPlain::Notes, nullptr);
  p.Property("Nodes", &TPlain::Nodes, nullptr);
  // The constructor creates no object for this property and the destructor deletes none.
  p.Property("Nothing", &TPlain::Nothing);
}

Registered::Registered() {
  standart::LoadCompRW();
  classes::RegisterClasses({TSamples::StaticClass(), TSample::StaticClass(), TNodes::StaticClass(),
                            TNode::StaticClass(), TPlain::StaticClass()});
}

Registered::~Registered() {
  // Undoes the constructor in reverse: the classes are unregistered before the reader and writer
  // support is unloaded.
  classes::UnRegisterClasses({TSamples::StaticClass(), TSample::StaticClass(), TNodes::StaticClass(),
                              TNode::StaticClass(), TPlain::StaticClass()});
  standart::UnloadCompRW();
}

namespace {
std::string Contents(rtl::TMemoryStream& stream) {
  // Copies by explicit size, since the data may contain zero bytes, and so the result outlives the
  // stream.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}
}  // namespace

Parts WriteParts(TPersistent* object, std::string_view select) {
  rtl::TMemoryStream struc, data;
  standart::WriteObject(object, &struc, data, select);
  return {Contents(struc), Contents(data)};
}

std::string WriteOne(TPersistent* object, std::string_view select) {
  rtl::TMemoryStream data;
  standart::WriteObject(object, nullptr, data, select);
  return Contents(data);
}

TPersistent* ReadOne(TPersistent* object, const std::string& bytes, int64_t* consumed) {
  rtl::TViewStream stream(bytes);
  TPersistent* result = standart::ReadObject(object, nullptr, stream);
  // The position after reading shows how many bytes the object took, so a test can notice trailing
  // data that was left alone.
  if (consumed) *consumed = stream.Position();
  return result;
}

TPersistent* ReadParts(TPersistent* object, const Parts& parts) {
  rtl::TViewStream struc(parts.struc), data(parts.data);
  return standart::ReadObject(object, &struc, data);
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  // Unsigned matters: a negative char would be widened with its sign and print as FFFFFF80 instead
  // of 80. Two digits, the space and the terminator fill buf exactly.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// Puts the length in one byte before the text, so "Left" becomes the byte 4 and four letters.
// Names must not exceed 255 bytes.
std::string Name(std::string_view name) { return std::string(1, static_cast<char>(name.size())) + std::string(name); }

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return std::string(e.Message().View());
  }
  // The same text as MessageAtCut gives for an uncut stream, so the two results can be compared
  // directly.
  return "<no error>";
}

std::string Cut(std::string_view bytes, size_t length) { return std::string(bytes.substr(0, length)); }

std::string Patched(std::string bytes, size_t at, uint8_t value) {
  // Works on a copy, and at() throws for a position past the end instead of writing there.
  bytes.at(at) = static_cast<char>(value);
  return bytes;
}

Layout& Layout::Add(std::string bytes, std::string message) {
  parts_.push_back({std::move(bytes), std::move(message)});
  return *this;
}

std::string Layout::Bytes() const {
  std::string all;
  for (const Part& p : parts_) all += p.bytes;
  return all;
}

const std::string& Layout::MessageAtCut(size_t length) const {
  size_t end = 0;
  for (const Part& p : parts_) {
    end += p.bytes.size();
    // With parts of 2 and 3 bytes the ends are 2 and 5: lengths 0 and 1 give the first message, 2
    // to 4 the second, and 5 no error.
    if (length < end) return p.message;
  }
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string kWhole = "<no error>";
  return kWhole;
}

}  // namespace streamtest
