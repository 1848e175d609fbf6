#include "Standart/netcomponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "Standart/comptree_test_support.h"
#include "Standart/stream_test_support.h"
#include "platform/classes/registry.h"

namespace comptreetest {
namespace {

using classes::TComponent;
using streamtest::Bytes;
using streamtest::MessageOf;
using streamtest::Name;
using streamtest::ReadOne;
using streamtest::WriteOne;

class Trees : public ::testing::Test {
 protected:
  Trees() { RegisterTreeClasses(); }
  ~Trees() override { UnRegisterTreeClasses(); }
  streamtest::Registered registered_;
};

// A form with a timer, a panel holding a label and a button (the button's class is known only from the form's
// field), an inline frame owning a control, and controls whose references cover every case of the reference
// table, a cycle among them.
struct Sample {
  TTestControl other{nullptr};                                 // named, outside the tree
  std::unique_ptr<TComponent> stray{new TComponent(nullptr)};  // unnamed, outside the tree
  std::unique_ptr<TTestForm> form{new TTestForm(nullptr)};
  TTestForm* root = form.get();
  TTestTimer* clock = Add<TTestTimer>(root, "Clock");
  TTestPanel* top = Add<TTestPanel>(root, "Top", root);
  TTestLabel* title = Add<TTestLabel>(root, "Title", top);
  TTestButton* ok = Add<TTestButton>(root, "OkButton", top);
  TTestFrame* frame = Add<TTestFrame>(root, "Frame1", root);
  TTestControl* inner = Add<TTestControl>(frame, "Inner", frame);
  TTestControl* far = Add<TTestControl>(root, "Far", root);
  TTestControl* glob = Add<TTestControl>(root, "Glob", root);
  TTestControl* lost = Add<TTestControl>(root, "Lost", root);
  TComponent* strayChild = new TComponent(stray.get());  // in an unnamed owner: not referable

  Sample() {
    other.SetName("Other");
    form->SetName("MainForm");
    form->Caption = "Main";
    form->Left = 5;
    clock->Interval = 250;
    clock->OnTimer = classes::TNotifyEvent::Bind<&TTestForm::ButtonClick>(root);
    top->Align = taTop;
    top->BevelWidth = 3;
    top->SetLink(root);  // "Owner"
    title->Caption = "Hello";
    title->Font->Name = "Mono";
    title->Font->Size = 14;
    ok->Default = true;
    ok->OnClick = classes::TNotifyEvent::Bind<&TTestForm::ButtonClick>(root);
    title->SetFocusControl(ok);  // owned by the lookup root: "OkButton"
    ok->SetLink(title);          // and back: a cycle
    frame->SetStateMark(classes::csInline, true);
    inner->Top = -300;
    inner->SetLink(title);      // written under the frame as root, named from the lookup root: "Title"
    far->SetLink(inner);        // "Frame1.Inner"
    glob->SetLink(&other);      // "Other.Owner"
    lost->SetLink(strayChild);  // nothing written
    lost->Visible = false;
  }

  // The tree's bytes. Lost's reference, which is not written, is cleared afterwards: the tree is then what a
  // reader makes of the bytes.
  std::string Write() {
    std::string bytes = WriteOne(form.get());
    lost->SetLink(nullptr);
    return bytes;
  }
};

std::vector<TTestControl*> ControlsOf(TComponent* root) {
  std::vector<TTestControl*> all;
  std::function<void(TComponent*)> walk = [&](TComponent* c) {
    for (int i = 0; i < c->ComponentCount(); ++i) {
      if (auto* control = classes::As<TTestControl>(c->Components(i))) all.push_back(control);
      walk(c->Components(i));
    }
  };
  walk(root);
  return all;
}

TEST_F(Trees, ATreeComesBackIntoANewTreeAndIntoAnExistingComponent) {
  Sample sample;
  TTestControl& other = sample.other;
  classes::AddGlobalComponent(&other);
  const std::string bytes = sample.Write();
  const std::string expected = DescribeTree(sample.form.get());
  EXPECT_NE(expected.find("Link=outside:Other"), std::string::npos);
  EXPECT_EQ(classes::GetClass("TTestButton"), nullptr);

  auto check = [&](TTestForm* read) {
    EXPECT_EQ(DescribeTree(read), expected);
    auto* ok = classes::As<TTestButton>(read->FindComponent("OkButton"));
    ASSERT_NE(ok, nullptr);  // made from the class of the form's published field
    EXPECT_EQ(read->OkButton, ok);
    EXPECT_EQ(read->Title, read->FindComponent("Title"));
    EXPECT_EQ(ok->OnClick.Method().data, read);
    EXPECT_EQ(classes::As<TTestControl>(read->FindComponent("Glob"))->Link, &other);
    auto* frame = classes::As<TTestFrame>(read->FindComponent("Frame1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ((frame->constructionMarks), (classes::TComponentState{classes::csInline, classes::csLoading}));
    EXPECT_EQ(classes::As<TTestControl>(read->FindComponent("Far"))->Link, frame->FindComponent("Inner"));
    for (TTestControl* c : ControlsOf(read)) {
      EXPECT_EQ(c->loadedCount, 1) << c->Name().ToStd();
      EXPECT_FALSE(c->HasState(classes::csLoading) || c->HasState(classes::csReading)) << c->Name().ToStd();
    }
  };

  std::unique_ptr<classes::TPersistent> made(ReadOne(nullptr, bytes));
  auto* fresh = classes::As<TTestForm>(made.get());
  ASSERT_NE(fresh, nullptr);
  check(fresh);

  TTestForm existing(nullptr);
  Add<TTestTimer>(&existing, "Junk");
  EXPECT_EQ(ReadOne(&existing, bytes), &existing);
  EXPECT_EQ(existing.FindComponent("Junk"), nullptr);  // what it owned before is gone
  check(&existing);
  classes::RemoveGlobalComponent(&other);
}

// The layout of a one-component tree, byte for byte.
TEST_F(Trees, ALoneComponentsBytes) {
  TTestTimer timer(nullptr);
  timer.SetName("T");
  timer.Interval = 5;
  const streamtest::Parts parts = streamtest::WriteParts(&timer);
  EXPECT_EQ(parts.struc, Name("TTestTimer") + Name("Tag") + Name("Interval") + Name("OnTimer") + Bytes({0, 1}));
  EXPECT_EQ(parts.data, "TPF0" + Name("TTestTimer") + Name("T") + Bytes({2, 0, 2, 5, 13, 0}));
}

TEST_F(Trees, AReadRootTakesAGlobalNameOnlyOnce) {
  TTestForm first(nullptr), second(nullptr);
  first.SetName("Form");
  second.SetName("Form_1");
  classes::AddGlobalComponent(&first);
  TTestForm source(nullptr);
  source.SetName("Form");
  const std::string bytes = WriteOne(&source);
  struct Case {
    bool secondIsGlobal;
    const char* expected;
  };
  for (const Case& c : {Case{false, "Form_1"}, Case{true, "Form_2"}}) {
    if (c.secondIsGlobal) classes::AddGlobalComponent(&second);
    TTestForm target(nullptr);
    ReadOne(&target, bytes);
    EXPECT_EQ(target.Name(), c.expected);
  }
  TTestForm designed(nullptr);  // a component being designed keeps its name
  designed.SetName("Designed");
  designed.SetDesigning(true);
  ReadOne(&designed, bytes);
  EXPECT_EQ(designed.Name(), "Designed");
  first.SetName("Gone");  // the only global of that name reads its own name back
  classes::AddGlobalComponent(&source);
  ReadOne(&source, bytes);
  EXPECT_EQ(source.Name(), "Form");
  classes::RemoveGlobalComponent(&first);
  classes::RemoveGlobalComponent(&second);
  classes::RemoveGlobalComponent(&source);
}

// The reference of a label's FocusControl, replaced in the stream by other name paths.
TEST_F(Trees, NamePathsOfReferences) {
  TTestForm form(nullptr);
  form.SetName("F");
  auto* frame = Add<TTestFrame>(&form, "Frame1", &form);
  frame->SetStateMark(classes::csInline, true);
  auto* inner = Add<TTestControl>(frame, "Inner", frame);
  Add<TTestTimer>(&form, "Clock");
  auto* ref = Add<TTestLabel>(&form, "Ref", &form);
  ref->SetFocusControl(inner);
  const std::string bytes = WriteOne(&form);
  const std::string written = Bytes({7, 12}) + "Frame1.Inner";
  const size_t at = bytes.find(written);
  ASSERT_NE(at, std::string::npos);

  struct Case {
    const char* path;
    const char* expected;  // the component's name, "F" for the root, "" for nil
  };
  const Case cases[] = {
      {"Frame1.Inner", "Inner"},
      {"Frame1->Inner", "Inner"},
      {"Frame1-Inner", "Inner"},
      {"frame1.INNER", "Inner"},
      {"Owner", "F"},
      {"Frame1.Missing", ""},
      {"Missing", ""},
      {"Clock", ""},  // a timer is not a control
  };
  for (const Case& c : cases) {
    const std::string path = c.path;
    std::string patched = bytes;
    patched.replace(at, written.size(), Bytes({7, static_cast<int>(path.size())}) + path);
    std::unique_ptr<classes::TPersistent> read(ReadOne(nullptr, patched));
    auto* label = classes::As<TTestLabel>(static_cast<TTestForm*>(read.get())->FindComponent("Ref"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->FocusControl ? label->FocusControl->Name().ToStd() : "", c.expected) << c.path;
  }
}

TEST_F(Trees, ReferencesByTheirRelationToTheLookupRoot) {
  TTestForm root(nullptr), stranger(nullptr);
  root.SetName("Root");
  auto* owned = Add<TTestControl>(&root, "A");
  auto* deeper = Add<TTestControl>(owned, "B");
  auto* unnamedOwner = new TTestControl(&stranger);
  auto* underUnnamed = Add<TTestControl>(unnamedOwner, "C");
  TTestControl lonely(nullptr), nameless(nullptr);
  lonely.SetName("Lonely");
  struct Case {
    TComponent* component;
    const char* reference;  // null: none
  };
  const Case cases[] = {
      {owned, "A"},        {&root, "Owner"}, {deeper, "A.B"}, {&lonely, "Lonely.Owner"}, {underUnnamed, nullptr},
      {&nameless, nullptr}};
  for (const Case& c : cases) {
    rtl::AnsiString reference;
    const bool has = standart::ComponentReference(c.component, &root, reference);
    EXPECT_EQ(has, c.reference != nullptr);
    if (has) {
      EXPECT_EQ(reference, c.reference);
    }
  }
}

TEST_F(Trees, AComponentOfAPlainObjectTravelsEmbeddedAndInline) {
  TTestHolder holder;
  holder.Count = 2;
  auto* panel = new TTestPanel(nullptr);
  holder.Part = panel;
  panel->SetName("Embedded");
  panel->BevelWidth = 7;
  auto* child = Add<TTestControl>(panel, "Child", panel);
  child->SetLink(panel);
  const std::string bytes = WriteOne(&holder);
  EXPECT_NE(bytes.find("TPF0\xF4" + Name("TTestPanel") + Name("Embedded")), std::string::npos);
  EXPECT_TRUE(panel->HasState(classes::csInline));  // it stays marked

  // The root's prefix flags are not read: the copy is not marked inline.
  std::string expected = DescribeTree(panel);
  expected.erase(expected.find(" inline"), 7);
  auto copy = std::make_unique<TTestHolder>();
  EXPECT_EQ(ReadOne(copy.get(), bytes), copy.get());
  EXPECT_EQ(copy->Count, 2);
  auto* readPanel = classes::As<TTestPanel>(copy->Part);
  ASSERT_NE(readPanel, nullptr);
  EXPECT_EQ(DescribeTree(readPanel), expected);
  EXPECT_EQ(classes::As<TTestControl>(readPanel->FindComponent("Child"))->Link, readPanel);

  // Read again into the holder that has one: into that component.
  TComponent* kept = copy->Part;
  ReadOne(copy.get(), bytes);
  EXPECT_EQ(copy->Part, kept);
  EXPECT_EQ(DescribeTree(kept), expected);
}

// A form whose OkButton is a child right after the panel's first one.
std::string FormWithTwoButtons() {
  TTestForm form(nullptr);
  form.SetName("F");
  auto* panel = Add<TTestPanel>(&form, "P", &form);
  Add<TTestControl>(&form, "First", panel);
  Add<TTestButton>(&form, "OkButton", panel);
  return WriteOne(&form);
}

TEST_F(Trees, PrefixFlagsOfOtherProducers) {
  const std::string bytes = FormWithTwoButtons();
  const std::string button = Name("TTestButton") + Name("OkButton");
  const size_t at = bytes.find(button);
  ASSERT_NE(at, std::string::npos);

  std::string inherited = bytes;
  inherited.insert(at, "\xF1");
  EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, inherited); }), "Ancestor for 'OkButton' not found");

  std::string positioned = bytes;
  positioned.insert(at, Bytes({0xF2, 2, 0}));  // child position 0
  std::unique_ptr<classes::TPersistent> read(ReadOne(nullptr, positioned));
  auto* panel = classes::As<TTestPanel>(static_cast<TTestForm*>(read.get())->FindComponent("P"));
  ASSERT_EQ(panel->Controls().size(), 2u);
  EXPECT_EQ(panel->Controls()[0]->Name(), "OkButton");

  std::string unsigned_ = bytes;
  const size_t signature = bytes.find("TPF0");
  unsigned_.replace(signature, 4, "TPF1");
  EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, unsigned_); }), "Invalid stream format");
}

// The one-stream layout of a tree whose components publish nothing the struc names: `components` end markers,
// the root "F" of `rootClass`, then `children`.
std::string BareTree(int components, const std::string& children, const std::string& rootClass = "TTestForm") {
  std::string struc = Name(rootClass);
  for (int i = 0; i < components; ++i) struc += Bytes({0, 1});
  const auto length = static_cast<uint32_t>(struc.size());
  std::string out(reinterpret_cast<const char*>(&length), 4);
  return out + struc + "TPF0" + Name(rootClass) + Name("F") + children + Bytes({0});
}
std::string Child(const std::string& cls, const std::string& name, const std::string& inside = "") {
  return Name(cls) + Name(name) + inside + Bytes({0});
}

// No error leaves a component or the lock behind.
void ExpectNothingLeftBehind(int live) {
  EXPECT_EQ(LiveCount::live, live);
  EXPECT_FALSE(classes::GlobalNameSpace().IsWriting());
  std::thread other([] { classes::WriteLockGuard guard(classes::GlobalNameSpace()); });
  other.join();
}

TEST_F(Trees, HostileTreesFailClearly) {
  std::string million;
  for (int i = 0; i < 1000000; ++i) million += Child("TTestTimer", "");
  std::string deep;
  for (int i = 0; i < 300; ++i) deep = Child("TTestPanel", "", deep);
  const std::string longName = "A" + std::string(254, 'b');
  struct Case {
    std::string stream;
    std::string message;
  };
  const Case cases[] = {
      {BareTree(2, Child("TNoSuch", "X")), "Class TNoSuch not found"},
      {BareTree(2, Child("TTestHolder", "X")), "Class TTestHolder not found"},
      {BareTree(1, "", "TTestHolder"), "Can not create object of type TTestHolder"},
      {BareTree(1000001, million), "Component tree holds more than 1000000 components"},
      {BareTree(301, deep), "Object stream nested too deeply"},
      {BareTree(2, Child("TTestControl", "1st")), "''1st'' is not a valid component name"},
      {BareTree(3, Child("TTestControl", "X") + Child("TTestTimer", "x")), "A component named x already exists"},
      {BareTree(3, Child("TTestControl", "X") + Child(std::string(200, 'Q'), "Y")),
       "Class " + std::string(200, 'Q') + " not found"},
      {BareTree(2, Child("TTestTimer", longName)), "<no error>"},
      {BareTree(2, Child("TTestTimer", "T")).substr(0, 40), "Stream read error"},
  };
  const int live = LiveCount::live;
  for (const Case& c : cases) {
    EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, c.stream); }), c.message) << c.message;
    ExpectNothingLeftBehind(live);
  }
  // A root class in the data that is not a component.
  std::string notComponent = BareTree(1, "");
  notComponent.replace(notComponent.find("TPF0") + 4, 10, Name("TTestFont"));
  EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, notComponent); }), "Class TTestFont not found");
}

// A component whose collection's items refer to components, with a string list.
class TRefItem : public classes::TCollectionItem {
  ORB_CLASS(TRefItem, classes::TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  static void Publish(Publisher<TRefItem>& p) { p.Property("Target", &TRefItem::Target); }
  TComponent* Target = nullptr;
};
class TRefHolder : public TComponent {
  ORB_CLASS(TRefHolder, TComponent)

 public:
  explicit TRefHolder(TComponent* owner)
      : TComponent(owner), Refs(new classes::TCollection(TRefItem::StaticClass())), Notes(new classes::TStringList) {}
  ~TRefHolder() override {
    delete Refs;
    delete Notes;
  }
  static void Publish(Publisher<TRefHolder>& p) {
    p.Property("Refs", &TRefHolder::Refs, nullptr);
    p.Property("Notes", &TRefHolder::Notes, nullptr);
  }
  classes::TCollection* Refs;
  classes::TStringList* Notes;
};

// Writes its one child as many times as it is told: a tree of any size from two components.
class TEcho : public TComponent {
  ORB_CLASS(TEcho, TComponent)

 public:
  using TComponent::TComponent;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
    for (int i = 0; i < times; ++i) proc(Components(0));
  }
  int times = 0;
};

// The writer refuses the trees the reader refuses, with the reader's message: more components than the bound,
// children nested deeper than the reader's nesting.
TEST_F(Trees, TheWriterRefusesTreesTheReaderWould) {
  TEcho echo(nullptr);
  echo.SetName("E");
  new TTestTimer(&echo);
  echo.times = standart::kMaxTreeComponents - 1;
  EXPECT_EQ(MessageOf([&] { WriteOne(&echo); }), "<no error>");
  echo.times = standart::kMaxTreeComponents;
  EXPECT_EQ(MessageOf([&] { WriteOne(&echo); }), "Component tree holds more than 1000000 components");

  // The top object counts one level, each child one more: 127 nested children are the most.
  std::string nested;
  for (int i = 0; i < 128; ++i) nested = Child("TTestPanel", "", nested);
  EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, BareTree(129, nested)); }), "Object stream nested too deeply");
  TTestForm form(nullptr);
  form.SetName("F");
  TTestPanel* parent = &form;
  for (int depth = 1; depth <= 128; ++depth) {
    parent = Add<TTestPanel>(&form, ("P" + std::to_string(depth)).c_str(), parent);
    if (depth < 127) continue;
    const std::string message = MessageOf([&] {
      std::unique_ptr<classes::TPersistent> read(ReadOne(nullptr, WriteOne(&form)));
      EXPECT_EQ(DescribeTree(static_cast<TComponent*>(read.get())), DescribeTree(&form));
    });
    EXPECT_EQ(message, depth == 127 ? "<no error>" : "Object stream nested too deeply") << depth;
  }
}

// A tree in the platform's own component stream format, as other programs' component writers put it out: every
// property by name and value, an enumeration as an identifier, a nested object as dotted names, a collection, a
// string list, an event bound to a published method of the root, references by name ("Owner" among them), a panel
// with the controls it parents inside it.
TEST_F(Trees, APlainFormTreeReadsToTheValuesItCarries) {
  classes::RegisterClass(TRefHolder::StaticClass());
  const auto pair = [](const std::string& name, const std::string& value) { return Name(name) + value; };
  const auto string = [](const std::string& text) { return Bytes({6, static_cast<int>(text.size())}) + text; };
  const auto ident = [](const std::string& text) { return Bytes({7, static_cast<int>(text.size())}) + text; };
  const std::string end = Bytes({0});
  // Each component: class, name, name and value pairs, Null, its children, Null.
  const std::string holderBytes = Name("TRefHolder") + Name("Holder") +
                                  pair("Refs", Bytes({14, 1}) + pair("Target", ident("Owner")) + end + end) +
                                  pair("Notes.Strings", Bytes({1}) + string("a") + string("b") + end) + end + end;
  const std::string titleBytes = Name("TTestLabel") + Name("Title") + pair("Caption", string("Hello")) +
                                 pair("Font.Name", string("Mono")) + pair("Font.Size", Bytes({2, 14})) +
                                 pair("FocusControl", ident("OkButton")) + end + end;
  const std::string okBytes = Name("TTestButton") + Name("OkButton") + pair("Default", Bytes({9})) +
                              pair("OnClick", ident("ButtonClick")) + pair("Link", ident("Title")) + end + end;
  const std::string topBytes = Name("TTestPanel") + Name("Top") + pair("Align", ident("taTop")) +
                               pair("BevelWidth", Bytes({2, 3})) + end + titleBytes + okBytes + end;
  const std::string stream = "TPF0" + Name("TTestForm") + Name("MainForm") + pair("Caption", string("Main")) +
                             pair("Left", Bytes({2, 5})) + end + holderBytes + topBytes + end + "after";
  rtl::TViewStream data(stream);
  std::unique_ptr<TComponent> read(standart::ReadComponentStream(nullptr, data));
  EXPECT_EQ(data.Position(), static_cast<int64_t>(stream.size()) - 5);  // left right after the tree

  // The same tree built in code.
  TTestForm form(nullptr);
  form.SetName("MainForm");
  form.Caption = "Main";
  form.Left = 5;
  Add<TRefHolder>(&form, "Holder");
  auto* top = Add<TTestPanel>(&form, "Top", &form);
  top->Align = taTop;
  top->BevelWidth = 3;
  auto* title = Add<TTestLabel>(&form, "Title", top);
  title->Caption = "Hello";
  title->Font->Name = "Mono";
  title->Font->Size = 14;
  auto* ok = Add<TTestButton>(&form, "OkButton", top);
  ok->Default = true;
  ok->OnClick = classes::TNotifyEvent::Bind<&TTestForm::ButtonClick>(&form);
  ok->SetLink(title);
  title->SetFocusControl(ok);
  auto* readForm = classes::As<TTestForm>(read.get());
  ASSERT_NE(readForm, nullptr);
  EXPECT_EQ(DescribeTree(readForm), DescribeTree(&form));
  EXPECT_EQ(readForm->ComponentCount(), form.ComponentCount());
  EXPECT_EQ(readForm->OkButton, readForm->FindComponent("OkButton"));  // made from the form's published field
  auto* readHolder = classes::As<TRefHolder>(readForm->FindComponent("Holder"));
  ASSERT_NE(readHolder, nullptr);
  ASSERT_EQ(readHolder->Refs->Count(), 1);
  EXPECT_EQ(static_cast<TRefItem*>(readHolder->Refs->Items(0))->Target, readForm);
  ASSERT_EQ(readHolder->Notes->Count(), 2);
  EXPECT_EQ(readHolder->Notes->Get(1), "b");

  // Into an existing form: what it owned goes, the tree comes in.
  TTestForm existing(nullptr);
  Add<TTestTimer>(&existing, "Junk");
  rtl::TViewStream again(stream);
  EXPECT_EQ(standart::ReadComponentStream(&existing, again), &existing);
  EXPECT_EQ(existing.FindComponent("Junk"), nullptr);
  EXPECT_EQ(DescribeTree(&existing), DescribeTree(&form));
  // One cut inside a value fails with the platform's read error in error 340 and frees what it made.
  const int live = LiveCount::live;
  rtl::TViewStream cut(std::string_view(stream).substr(0, stream.find("Mono") + 2));
  EXPECT_EQ(MessageOf([&] { delete standart::ReadComponentStream(nullptr, cut); }),
            "Error reading property \"Name\" of TTestFont: \"Stream read error\"");
  EXPECT_EQ(LiveCount::live, live);
  classes::UnRegisterClass(TRefHolder::StaticClass());
}

TEST_F(Trees, AReadThatFailsAtAnyByteFreesWhatItMade) {
  Sample sample;
  const std::string bytes = sample.Write();
  const int live = LiveCount::live;
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_NE(MessageOf([&] { delete ReadOne(nullptr, bytes.substr(0, n)); }), "<no error>") << n;
    EXPECT_EQ(LiveCount::live, live) << n;
    EXPECT_FALSE(classes::GlobalNameSpace().IsWriting()) << n;
  }
  ExpectNothingLeftBehind(live);
  // "Other" is not global: the reference to it is nil.
  std::unique_ptr<classes::TPersistent> read(ReadOne(nullptr, bytes));
  std::string expected = DescribeTree(sample.form.get());
  expected.replace(expected.find("outside:Other"), 13, "nil");
  EXPECT_EQ(DescribeTree(static_cast<TComponent*>(read.get())), expected);
}

// A reference to a global component that does not exist is nil and waits for nothing: reading the tree again frees
// the item that held it, and a global component of that name coming later writes into no freed memory.
TEST_F(Trees, AReferenceToAMissingGlobalComponentWaitsForNothing) {
  classes::RegisterClass(TRefHolder::StaticClass());
  const std::string stream = Bytes({0x1d, 0, 0, 0}) + Name("TRefHolder") + Name("Refs") + Bytes({0, 2}) +
                             Name("Target") + Bytes({0, 2, 0, 1}) + "TPF0" + Name("TRefHolder") + Name("H") +
                             Bytes({14, 1, 7}) + Name("Ghost.Owner") + Bytes({0, 0});
  ASSERT_EQ(stream.size(), 67u);
  TRefHolder holder(nullptr);
  for (int round = 0; round < 2; ++round) {
    ReadOne(&holder, stream);
    ASSERT_EQ(holder.Refs->Count(), 1);
    EXPECT_EQ(static_cast<TRefItem*>(holder.Refs->Items(0))->Target, nullptr);
  }
  TRefHolder ghost(nullptr);
  ghost.SetName("Ghost");
  classes::AddGlobalComponent(&ghost);
  EXPECT_EQ(static_cast<TRefItem*>(holder.Refs->Items(0))->Target, nullptr);
  ReadOne(&holder, stream);  // now there is one: found when the tree is read
  EXPECT_EQ(static_cast<TRefItem*>(holder.Refs->Items(0))->Target, &ghost);
  classes::RemoveGlobalComponent(&ghost);
  classes::UnRegisterClass(TRefHolder::StaticClass());
}

TEST_F(Trees, AFailureAfterTheReferencesAreResolvedLeavesNothingBehind) {
  Sample sample;
  sample.clock->Interval = TTestTimer::kFailingInterval;
  const std::string bytes = sample.Write();
  const int live = LiveCount::live;
  EXPECT_EQ(MessageOf([&] { delete ReadOne(nullptr, bytes); }), "Timer failed to load");
  ExpectNothingLeftBehind(live);

  // Into an existing form: it stays, with what was read; the lock is free and the next read works.
  TTestForm existing(nullptr);
  EXPECT_EQ(MessageOf([&] { ReadOne(&existing, bytes); }), "Timer failed to load");
  EXPECT_FALSE(existing.HasState(classes::csReading));
  sample.clock->Interval = 1;
  ReadOne(&existing, WriteOne(sample.form.get()));
  EXPECT_EQ(existing.FindComponent("Clock") != nullptr, true);
}

TEST_F(Trees, TwoThreadsReadTreesInTurn) {
  Sample sample;
  sample.glob->SetLink(nullptr);
  const std::string bytes = sample.Write();
  const std::string expected = DescribeTree(sample.form.get());
  auto reader = [&] {
    for (int i = 0; i < 40; ++i) {
      std::unique_ptr<classes::TPersistent> read(ReadOne(nullptr, bytes));
      auto* form = static_cast<TTestForm*>(read.get());
      EXPECT_EQ(DescribeTree(form), expected);
      for (TTestControl* c : ControlsOf(form)) EXPECT_TRUE(c->loadedUnderLock);
    }
  };
  std::thread a(reader), b(reader);
  a.join();
  b.join();
  EXPECT_FALSE(classes::GlobalNameSpace().IsWriting());
}

}  // namespace
}  // namespace comptreetest
