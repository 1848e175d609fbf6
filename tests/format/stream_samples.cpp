// stream_samples FOLDER: writes streams of the structured object stream into FOLDER, each NAME.bin in the one-stream
// layout beside NAME.json, what it holds as the peer decoder (peer_decoder.py) is to find it: the JSON is a part of
// the decoded value (objects by their keys, lists item by item). The streams are those of the network's programs
// (a hall plan's labels, as the demo server answers them for its three plans; the protocols a server sends; a stored
// value with an object inside) and of the stream's own tests (every value kind, nested collections whose schema an
// item put in front of an earlier one's end, keyed items alone, component trees with references and an embedded
// tree).
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Standart/comprw.h"
#include "Standart/comptree_test_support.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "Standart/stream_test_support.h"
#include "monitor/hallplanitems.h"
#include "monitor/hallplanpayload.h"
#include "monitor/reportkind.h"
#include "rpc/netdescriptors.h"
#include "storage/varrecstorage.h"
#include "tools/relayhub/hubdatabase.h"
#include "tools/relayhub/reportservice.h"

namespace {

using comptreetest::Add;
using streamtest::TNode;

// Set once by main before any sample is written. Save and HallPlans put "/" after it themselves,
// and the folder must exist beforehand, because ofstream creates files but not directories.
std::string folder;

// The stream is opened in binary mode so that a 0x0A byte in it is not translated on platforms
// that do so. Both ofstreams are temporaries, closed at the end of their statement, so nothing is
// left buffered when Save returns.
void Save(const std::string& name, const std::string& bytes, const std::string& json) {
  std::ofstream(folder + "/" + name + ".bin", std::ios::binary) << bytes;
  std::ofstream(folder + "/" + name + ".json") << json << "\n";
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Six characters and the terminating zero need 7 of these 8 bytes; %04x does not go past
      // four digits for a value up to 0xFF.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);  // the decoder reads 8-bit text byte for byte (Latin-1)
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Runs the report service for each plan and saves only the labels' part of its answer. The
// expected JSON is built from what ReadObjectFromText makes of those same bytes, so this sample
// compares the peer decoder with the library's own reader and not with the database rows.
void HallPlans() {
  const std::string dir = folder + "/hub";
  // A database left by an earlier run is removed before HubDatabase opens the path, so the samples
  // do not depend on old contents. The result is ignored because on a first run there is no such
  // file.
  std::remove((dir + ".db").c_str());
  relayhub::HubDatabase db(dir + ".db");
  relayhub::ReportService service(db);
  for (int plan : {1, 2, 3}) {
    using relayhub::CallValue;
    const std::vector<CallValue> args = {CallValue::OfInteger(monitor::rkHallPlan), CallValue::OfInteger(plan),
                                         CallValue::OfInteger(7), CallValue::OfText("/tmp/")};
    const std::string payload = service.Run(args).text;
    const auto parts = monitor::SplitHallPlanPayload(payload);
    // Ends the whole run: main catches it, prints the message and returns 1.
    if (!parts) throw std::runtime_error("no hall plan payload");
    // What the library reads of the labels is what the decoder must find.
    monitor::THallPlanItems items;
    standart::ReadObjectFromText(&items, parts->Items);
    std::string json = "{\"kind\": \"collection\", \"class\": \"THallPlanItems\", \"items\": [";
    for (int32_t i = 0; i < items.Count(); ++i) {
      const monitor::THallPlanItem& item = *items.Items(i);
      // The separator goes in front of each item but the first. The std::string after it is needed
      // because two plain character pointers cannot be joined with +. The enum and the small
      // integer fields go through std::to_string, so they appear as numbers and not as characters.
      json +=
          (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(item.GetId()) + ", \"properties\": {" +
          "\"Left\": " + std::to_string(item.Left) + ", \"Top\": " + std::to_string(item.Top) +
          ", \"ImageIndex\": " + std::to_string(item.ImageIndex) + ", \"Text\": " + Json(item.Text.View()) +
          ", \"TextAlign\": " + std::to_string(item.TextAlign) + ", \"FontColor\": " + std::to_string(item.FontColor) +
          ", \"FontType\": " + std::to_string(item.FontType) + ", \"TouchRange\": " + std::to_string(item.TouchRange) +
          ", \"Synchronized\": " + (item.Synchronized ? "true" : "false") + "}}";
    }
    Save("hallplan" + std::to_string(plan), std::string(parts->Items), json + "]}");
  }
}

// Builds by hand a single label with id 5, so its JSON can be written out as a literal. The enum
// value htaLeft is expected as its ordinal, 1.
void WorkedExample() {
  monitor::THallPlanItems items;
  auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(5, nullptr));
  item->Left = 100;
  item->Top = 200;
  item->ImageIndex = 3;
  item->Text = rtl::ShortStringOf<40>("T1");
  item->TextAlign = monitor::htaLeft;
  item->FontColor = 255;
  item->FontType = 2;
  item->TouchRange = 10;
  item->Synchronized = true;
  Save("worked-example", streamtest::WriteOne(&items),
       R"({"kind": "collection", "class": "THallPlanItems", "properties": {}, "items": [{"id": 5, "properties":
           {"Left": 100, "Top": 200, "ImageIndex": 3, "Text": "T1", "TextAlign": 1, "FontColor": 255, "FontType": 2,
            "TouchRange": 10, "Synchronized": true}}]})");
}

// Fills one item with a value of each kind and leaves a second nearly untouched. Several values
// are expected in another form than the one assigned here, so a changed assignment needs its JSON
// below worked out again.
void EveryKind() {
  streamtest::TSamples samples;
  samples.Title = "title";
  auto* s = static_cast<streamtest::TSample*>(samples.CreateItem(7, nullptr));
  s->Small = -128;
  // Above the signed 32-bit range, and expected as the signed number with the same bits:
  // 3000000000 - 4294967296 = -1294967296.
  s->Unsigned = 3000000000u;
  // One more than the largest signed 32-bit integer, so it survives only if 64 bits are carried.
  s->Big = 2147483648LL;
  s->Letter = 'z';
  s->Shade = streamtest::shDark;
  s->Flag = true;
  // A set is expected as a bit mask: 5 is 1 + 4, bits 0 and 2 for the two styles.
  s->Styles = streamtest::TStyles{streamtest::stBold, streamtest::stWide};
  s->Ratio = 0.5;
  // Currency counts ten-thousandths, so 12345 is expected as 1.2345. The variant's money further
  // down is expected as the raw count instead, -20000 for an amount of -2.
  s->Price = classes::Currency{12345};
  // The value is in days and the JSON in milliseconds: 1.5 * 86400000 = 129600000.
  s->When = classes::TDateTime{1.5};
  s->Short = rtl::ShortString("short");
  // 300 characters are more than a one-byte length can count, unlike the short string before it.
  // The JSON repeats the same std::string expression, so both lengths must change together.
  s->Text = rtl::AnsiString(std::string(300, 't'));
  s->Wide = u"wide";
  s->Value = classes::VariantValue::Money(classes::Currency{-20000});
  s->Color = 0x123456;
  s->Font->Name = "Courier";
  s->Font->Size = 12;
  for (int i = 0; i < 2; ++i) {
    // Lines made with Add carry no id of their own and are expected with a null id, while the
    // samples made with CreateItem keep the 7 and 9 they were given.
    auto* line = static_cast<streamtest::TLine*>(s->Lines->Add());
    line->Text = i ? "two" : "one";
    line->Width = i;
  }
  // An event is expected as the name of the bound method, "Changed"; the second sample binds none
  // and is expected to give null.
  s->OnChange = classes::TNotifyEvent::Bind<&streamtest::TSample::Changed>(s);
  static_cast<streamtest::TSample*>(samples.CreateItem(9, nullptr))->Small = 1;
  Save("every-kind", streamtest::WriteOne(&samples),
       R"({"kind": "collection", "class": "TSamples", "properties": {"Title": "title"}, "items": [
           {"id": 7, "properties": {"Small": -128, "Unsigned": -1294967296, "Big": 2147483648, "Letter": "z",
            "Shade": 1, "Flag": true, "Styles": 5, "Ratio": 0.5, "Price": 1.2345, "When": 129600000,
            "Short": "short", "Text": ")" +
           std::string(300, 't') +
           R"(", "Wide": "wide", "Value": {"currency": -20000}, "Color": 1193046, "Font.Name": "Courier",
            "Font.Size": 12, "Lines": {"kind": "collection", "properties": {}, "items": [
              {"id": null, "properties": {"Text": "one", "Width": 0}},
              {"id": null, "properties": {"Text": "two", "Width": 1}}]},
            "OnChange": {"ident": "Changed"}}},
           {"id": 9, "properties": {"Small": 1, "Lines": {"items": []}, "OnChange": null}}]})");
}

void Nested() {
  streamtest::TPlain plain;
  plain.Left = -5;
  plain.Font->Name = "Arial";
  plain.Notes->Add("a");
  plain.Notes->Add("bc");
  // The first node's Subs is empty, the second's is not: its schema goes in front of the end the first one left.
  static_cast<TNode*>(plain.Nodes->CreateItem(1, nullptr))->X = 1;
  auto* second = static_cast<TNode*>(plain.Nodes->CreateItem(2, nullptr));
  second->X = 2;
  // 300 does not fit in one byte, while the outer nodes' 1 and 2 do, so the same property occurs
  // with values of different width.
  static_cast<TNode*>(second->Subs->CreateItem(20, nullptr))->X = 300;
  Save("plain-nested", streamtest::WriteOne(&plain),
       R"({"kind": "object", "class": "TPlain", "properties": {"Left": -5, "Font.Name": "Arial", "Font.Size": 0,
           "Notes.Strings": ["a", "bc"], "Nodes": {"kind": "collection", "items": [
             {"id": 1, "properties": {"X": 1, "Subs": {"items": []}}},
             {"id": 2, "properties": {"X": 2, "Subs": {"items": [{"id": 20, "properties": {"X": 300}}]}}}]},
           "Nothing": null}})");
}

// A keyed item written without its collection is expected as a collection named after the item's
// class, TNode, holding just that item under its id 6.
void KeyedItems() {
  TNode node(6);
  node.X = 4;
  Save("keyed-item", streamtest::WriteOne(&node),
       R"({"kind": "collection", "class": "TNode", "items": [{"id": 6, "properties": {"X": 4}}]})");
  // The same node with an empty string as second argument: the collection is still expected, but
  // with no item in it.
  Save("keyed-item-declined", streamtest::WriteOne(&node, ""),
       R"({"kind": "collection", "class": "TNode", "items": []})");
  streamtest::TNodes empty;
  Save("empty-collection", streamtest::WriteOne(&empty),
       R"({"kind": "collection", "class": "TNodes", "properties": {}, "items": []})");
  Save("nil", streamtest::WriteOne(nullptr), "null");
}

// Covers the ways a component reference is named. Within the form, the form itself is "Owner" and
// its own components go by their bare names; a component inside the frame is "Frame1.Inner", and
// one outside the form's tree is "Other.Owner".
void Trees() {
  using namespace comptreetest;
  TTestControl other(nullptr);
  other.SetName("Other");
  TTestForm form(nullptr);
  form.SetName("MainForm");
  form.Caption = "Main";
  auto* clock = Add<TTestTimer>(&form, "Clock");
  clock->OnTimer = classes::TNotifyEvent::Bind<&TTestForm::ButtonClick>(&form);
  auto* top = Add<TTestPanel>(&form, "Top", &form);
  top->SetLink(&form);
  // The form comes first and the panel last, so Title is named among the form's components yet
  // expected among the children of Top.
  auto* title = Add<TTestLabel>(&form, "Title", top);
  auto* ok = Add<TTestButton>(&form, "OkButton", top);
  // Title comes before OkButton in the stream, so this reference names a component the decoder has
  // not met yet.
  title->SetFocusControl(ok);
  auto* frame = Add<TTestFrame>(&form, "Frame1", &form);
  // This mark is what the "inline" flag expected on Frame1 stands for.
  frame->SetStateMark(classes::csInline, true);
  Add<TTestControl>(frame, "Inner", frame)->SetLink(title);
  // FindComponent needs Inner to be there already, so this line has to stay after the one that
  // adds it to the frame.
  Add<TTestControl>(&form, "Far", &form)->SetLink(frame->FindComponent("Inner"));
  Add<TTestControl>(&form, "Glob", &form)->SetLink(&other);
  Save("tree", streamtest::WriteOne(&form),
       R"({"kind": "component", "class": "TTestForm", "name": "MainForm", "properties": {"Caption": "Main"},
           "children": [
             {"class": "TTestTimer", "name": "Clock", "properties": {"Interval": 1000,
              "OnTimer": {"ident": "ButtonClick"}}, "children": []},
             {"class": "TTestPanel", "name": "Top", "properties": {"Link": {"ident": "Owner"}}, "children": [
               {"class": "TTestLabel", "name": "Title", "properties": {"FocusControl": {"ident": "OkButton"},
                "Font.Name": "Sans"}},
               {"class": "TTestButton", "name": "OkButton", "properties": {"Default": false}}]},
             {"class": "TTestFrame", "name": "Frame1", "flags": ["inline"], "children": [
               {"class": "TTestControl", "name": "Inner", "properties": {"Link": {"ident": "Title"}}}]},
             {"class": "TTestControl", "name": "Far", "properties": {"Link": {"ident": "Frame1.Inner"}}},
             {"class": "TTestControl", "name": "Glob", "properties": {"Link": {"ident": "Other.Owner"}}}]})");

  TTestHolder holder;
  holder.Count = 2;
  // The panel is the root of a tree stored as a property value. It is expected with the "inline"
  // flag although no mark is set here, and its child's link to it is expected as "Owner", as for a
  // form.
  auto* panel = new TTestPanel(nullptr);
  holder.Part = panel;
  panel->SetName("Embedded");
  Add<TTestControl>(panel, "Child", panel)->SetLink(panel);
  Save("embedded", streamtest::WriteOne(&holder),
       R"({"kind": "object", "class": "TTestHolder", "properties": {"Count": 2, "Part": {"kind": "component",
           "class": "TTestPanel", "name": "Embedded", "flags": ["inline"], "children": [
             {"class": "TTestControl", "name": "Child", "properties": {"Link": {"ident": "Owner"}}}]}}})");
}

// Stores an integer, a text and an object in one array, the object being another storage whose own
// array is empty.
void StoredValue() {
  storage::tVarRecsStorage stored;
  stored.Mes = "Order 17 was not closed";
  stored.ExcMessage = "EListError";
  auto* inner = new storage::tVarRecsStorage();
  inner->Mes = "inner";
  stored.Values.SetLength(3);
  stored.Values[0] = rpc::MakeInteger(17);
  stored.Values[1] = rpc::MakeText("Bar2");
  // This element is filled field by field: VType says which kind of value it holds, so it has to
  // be set together with VObject.
  stored.Values[2].VWord = 0;
  stored.Values[2].VObject = inner;
  stored.Values[2].VType = rpc::vkObject;
  Save("stored-value", streamtest::WriteOne(&stored),
       R"({"kind": "object", "class": "tVarRecsStorage", "properties": {"Mes": "Order 17 was not closed",
           "ExcMessage": "EListError", "VarArray": {"stored": [["integer", 17], ["string", "Bar2"],
             ["object", {"kind": "object", "class": "tVarRecsStorage", "properties": {"Mes": "inner",
              "VarArray": {"stored": []}}}]]}}})");
}

// The collection has a property of its own, the Connects list, beside its items; the JSON expects
// it under the collection's properties and not under the item's.
void Protocols() {
  rpc::tProtocols protocols;
  auto* tcp = static_cast<rpc::tProtocol*>(protocols.CreateItem(1, nullptr));
  tcp->ProtocolDLLName = rtl::ShortString("Norvane.dll");
  tcp->ProtocolVersion = 2;
  tcp->ProtocolParams = "tcp";
  protocols.Connects->Add("127.0.0.1:4710");
  Save("protocols", streamtest::WriteOne(&protocols),
       R"({"kind": "collection", "class": "tProtocols", "properties": {"Connects.Strings": ["127.0.0.1:4710"]},
           "items": [{"id": 1, "properties": {"ProtocolDLLName": "Norvane.dll", "ProtocolVersion": 2,
            "ProtocolParams": "tcp"}}]})");
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a step throws and 0 when all samples went through.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: stream_samples FOLDER\n";
    return 2;
  }
  folder = argv[1];
  try {
    // Both loads run ahead of every sample, so keep new samples below them.
    standart::LoadCompRW();
    storage::LoadVarRecsStorage();
    WorkedExample();
    HallPlans();
    EveryKind();
    Nested();
    KeyedItems();
    Trees();
    StoredValue();
    Protocols();
  } catch (const std::exception& e) {
    // The first exception ends the run; samples saved by earlier steps stay in the folder, so only
    // the exit code tells a partial set from a full one.
    std::cerr << "stream_samples: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
