#include "platform/classes/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace classes {
namespace {

std::vector<std::string>* gLog = nullptr;

class TPart : public TComponent {
  ORB_CLASS(TPart, TComponent)
 public:
  explicit TPart(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TPart() override {
    if (gLog) gLog->push_back("free " + Name().ToStd());
  }
  // Addresses, since the components heard of may be gone.
  std::vector<std::pair<uintptr_t, TOperation>> heard;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    heard.emplace_back(reinterpret_cast<uintptr_t>(component), operation);
    if (gLog && operation == opRemove)
      gLog->push_back(Name().ToStd() + " hears " + component->Name().ToStd() + " leave");
  }
};

// A part that hears of its siblings joining and leaving.
class TListener : public TPart {
  ORB_CLASS(TListener, TPart)
 public:
  explicit TListener(TComponent* owner = nullptr) : TPart(owner) { HearSiblings(); }
};

TEST(Component, OwnershipNamesAndLookup) {
  std::vector<std::string> log;
  gLog = &log;
  {
    TComponent::MetaClass const* ref = TPart::StaticClass();
    TComponent* root = ref->Create(nullptr);
    TComponent* a = ref->Create(root);
    TComponent* b = ref->Create(root);
    a->SetName("Alpha");
    b->SetName("Beta");
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->FindComponent("ALPHA"), a);
    EXPECT_EQ(root->FindComponent(""), nullptr);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(b->Owner(), root);
    EXPECT_EQ(b->GetNamePath(), "Beta");

    try {
      b->SetName("alpha");
      ADD_FAILURE();
    } catch (const rtl::EComponentError& e) {
      EXPECT_EQ(e.Message(), "A component named alpha already exists");
    }
    for (const char* bad : {"1st", "has space", "a-b"}) {
      try {
        b->SetName(bad);
        ADD_FAILURE() << bad;
      } catch (const rtl::EComponentError& e) {
        EXPECT_EQ(e.Message().ToStd(), std::string("''") + bad + "'' is not a valid component name");
      }
    }
    b->SetName("");  // empty is allowed
    b->SetName("_b2");
    EXPECT_EQ(b->Name(), "_b2");

    // Moving a component to an owner that already has its name fails and leaves it where it was.
    TPart other;
    TPart clash(&other);
    clash.SetName("Alpha");
    EXPECT_THROW(root->InsertComponent(&clash), rtl::EComponentError);
    EXPECT_EQ(clash.Owner(), &other);

    root->SetName("Root");
    delete root;
  }
  gLog = nullptr;
  // The owner's destructor runs first and destroys what it owns, the last first.
  EXPECT_EQ(log, (std::vector<std::string>{"free Root", "free _b2", "free Alpha", "free Alpha", " hears Alpha leave",
                                           "free "}));
}

TEST(Component, ManyComponentsAreFoundByNameThroughRenamesAndMoves) {
  // Past a few dozen components an owner finds names through an index: it follows every way a name comes and goes.
  TComponent root;
  TComponent other;
  std::vector<TComponent*> parts;
  for (int i = 0; i < 100; ++i) {
    parts.push_back(new TComponent(&root));
    parts.back()->SetName(("Part" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(root.FindComponent("PART7"), parts[7]);
  parts[7]->SetName("Seventh");
  EXPECT_EQ(root.FindComponent("part7"), nullptr);
  EXPECT_EQ(root.FindComponent("seventh"), parts[7]);
  EXPECT_THROW(parts[8]->SetName("SEVENTH"), rtl::EComponentError);
  parts[9]->SetName("");
  EXPECT_EQ(root.FindComponent("Part9"), nullptr);
  other.InsertComponent(parts[10]);
  EXPECT_EQ(root.FindComponent("Part10"), nullptr);
  EXPECT_EQ(other.FindComponent("Part10"), parts[10]);
  auto* clash = new TComponent(&other);
  clash->SetName("Part11");
  EXPECT_THROW(root.InsertComponent(clash), rtl::EComponentError);
  delete parts[12];
  EXPECT_EQ(root.FindComponent("Part12"), nullptr);
  auto* again = new TComponent(&root);
  again->SetName("Part12");
  EXPECT_EQ(root.FindComponent("Part12"), again);
  EXPECT_EQ(root.FindComponent("Part99"), parts[99]);
}

TEST(Component, NotificationsOnInsertRemoveAndFree) {
  auto address = [](TComponent* c) { return reinterpret_cast<uintptr_t>(c); };
  TPart root;
  auto* a = new TPart(&root);
  auto* listener = new TListener(&root);
  auto* b = new TPart(&root);
  const uintptr_t aAt = address(a), bAt = address(b);
  // The owner hears its components join and leave, and so does the one that asked to hear of its siblings; the
  // others are not told.
  EXPECT_EQ(root.heard.back(), std::make_pair(bAt, opInsert));
  EXPECT_EQ(listener->heard.back(), std::make_pair(bAt, opInsert));
  EXPECT_TRUE(a->heard.empty());
  delete b;
  EXPECT_EQ(root.heard.back(), std::make_pair(bAt, opRemove));
  EXPECT_EQ(listener->heard.back(), std::make_pair(bAt, opRemove));
  EXPECT_TRUE(a->heard.empty());
  delete listener;

  // Components hear of each other's destruction when one of them asks, siblings as well as strangers.
  auto* c = new TPart(&root);
  const uintptr_t cAt = address(c);
  c->FreeNotification(a);
  c->FreeNotification(a);  // asking twice is asking once
  TPart watcher;
  a->FreeNotification(&watcher);
  EXPECT_TRUE(watcher.HasState(csFreeNotification));
  delete c;
  EXPECT_EQ(a->heard, (std::vector<std::pair<uintptr_t, TOperation>>{{cAt, opRemove}}));
  delete a;
  EXPECT_EQ(watcher.heard.back(), std::make_pair(aAt, opRemove));
  EXPECT_EQ(watcher.heard.size(), 1u);
}

// One component that many refer to, and an owner of many: names, notifications and destruction cost the same per
// component at any count (a quadratic cost would take minutes here).
TEST(Component, ManyComponentsCostTheSameEach) {
  constexpr int kCount = 200000;
  TPart root;
  auto* hub = new TPart(&root);
  hub->SetName("Hub");
  for (int i = 0; i < kCount; ++i) {
    auto* c = new TPart(&root);
    c->SetName(AnsiString("C" + std::to_string(i)));
    hub->FreeNotification(c);
  }
  EXPECT_EQ(root.ComponentCount(), kCount + 1);
  EXPECT_EQ(root.FindComponent("c123456")->Name(), "C123456");
  EXPECT_EQ(root.FindComponent("hub"), hub);
  EXPECT_THROW(root.FindComponent("C7")->SetName("c8"), rtl::EComponentError);
  root.FindComponent("C7")->SetName("Renamed");
  EXPECT_EQ(root.FindComponent("C7"), nullptr);
  EXPECT_EQ(root.FindComponent("RENAMED")->Name(), "Renamed");
  root.DestroyComponents();
  EXPECT_EQ(root.ComponentCount(), 0);
  EXPECT_EQ(root.FindComponent("Hub"), nullptr);
}

TEST(Component, StateMarksAndLoaded) {
  TPart root;
  TPart child(&root);
  root.SetStateMark(csLoading, true);
  root.SetStateMark(csReading, true);
  EXPECT_TRUE(root.HasState(csLoading) && root.HasState(csReading));
  root.Loaded();
  EXPECT_FALSE(root.HasState(csLoading));
  EXPECT_TRUE(root.HasState(csReading));
  root.SetDesigning(true);
  EXPECT_TRUE(child.HasState(csDesigning));
  EXPECT_EQ(TComponent::StaticClass()->Properties().Find("Name")->IsStored(&root), false);
  EXPECT_EQ(FindProperty(&root, "Tag")->Default(), 0);
}

class TButton : public TPart {
  ORB_CLASS(TButton, TPart)
 public:
  using TPart::TPart;
};

// A part with a reference to another component, and a form that publishes fields for its parts.
class TLinked : public TPart {
  ORB_CLASS(TLinked, TPart)
 public:
  using TPart::TPart;
  static void Publish(Publisher<TLinked>& p) {
    p.Property("Link", &TLinked::link);
    p.Property("Button", &TLinked::button);
  }
  TComponent* link = nullptr;
  TButton* button = nullptr;
};

class TForm : public TPart {
  ORB_CLASS(TForm, TPart)
 public:
  using TPart::TPart;
  static void Publish(Publisher<TForm>& p) { p.Field("OkButton", &TForm::okButton); }
  TButton* okButton = nullptr;
};

class TBigForm : public TForm {
  ORB_CLASS(TBigForm, TForm)
 public:
  using TForm::TForm;
  static void Publish(Publisher<TBigForm>& p) { p.Field("Detail", &TBigForm::detail); }
  TLinked* detail = nullptr;
};

TEST(Component, PublishedFieldsFollowNameAndOwner) {
  TBigForm form;
  auto* ok = new TButton(&form);
  EXPECT_EQ(form.okButton, nullptr);
  ok->SetName("OkButton");
  EXPECT_EQ(form.okButton, ok);
  ok->SetName("Other");
  EXPECT_EQ(form.okButton, nullptr);
  ok->SetName("okbutton");
  EXPECT_EQ(form.okButton, ok);
  // A component of another class than the field's leaves the field alone.
  auto* detail = new TPart(&form);
  detail->SetName("Detail");
  EXPECT_EQ(form.detail, nullptr);
  // Moving to another owner clears the field; joining with a name sets it.
  TBigForm second;
  second.InsertComponent(ok);
  EXPECT_EQ(form.okButton, nullptr);
  EXPECT_EQ(second.okButton, ok);
  delete ok;
  EXPECT_EQ(second.okButton, nullptr);

  const PropertyList& fields = TBigForm::StaticClass()->Properties();
  EXPECT_EQ(fields.FindFieldClass("tbutton"), TButton::StaticClass());  // inherited field
  EXPECT_EQ(fields.FindFieldClass("TLinked"), TLinked::StaticClass());
  EXPECT_EQ(fields.FindFieldClass("TPart"), nullptr);
  EXPECT_EQ(TForm::StaticClass()->Properties().FindFieldClass("TLinked"), nullptr);
  EXPECT_THROW(fields.FindField("OkButton")->Set(&form, detail), EInvalidCast);
}

class TMarkSeer : public TComponent {
  ORB_CLASS(TMarkSeer, TComponent)
 public:
  explicit TMarkSeer(TComponent* owner) : TComponent(owner), seen(ComponentState()) {
    inner = new TComponent(this);  // constructed inside: no marks of its own
  }
  TComponentState seen;
  TComponent* inner;
};

TEST(Component, ConstructMarksBeforeTheConstructorRuns) {
  TPart root;
  TComponent* c =
      TComponent::Construct(TMarkSeer::StaticClass(), &root, TComponentState{csInline, csLoading, csDestroying});
  auto* seer = static_cast<TMarkSeer*>(c);
  EXPECT_EQ(seer->Owner(), &root);
  EXPECT_EQ(seer->seen, (TComponentState{csInline, csLoading}));  // own marks are not handed over
  EXPECT_EQ(seer->inner->ComponentState(), TComponentState{});
  TComponent* plain = TMarkSeer::StaticClass()->Create(&root);
  EXPECT_EQ(static_cast<TMarkSeer*>(plain)->seen, TComponentState{});
  EXPECT_THROW(TComponent::Construct(nullptr, nullptr, {}), EAbstractError);
  delete plain;
}

TEST(Component, OwnershipHasNoCycles) {
  TPart root;
  auto* a = new TPart(&root);
  auto* b = new TPart(a);
  EXPECT_THROW(b->InsertComponent(&root), rtl::EComponentError);
  EXPECT_THROW(b->InsertComponent(b), rtl::EComponentError);
  EXPECT_EQ(root.Owner(), nullptr);
  EXPECT_EQ(b->Owner(), a);
  EXPECT_THROW(root.SetStateMark(csDestroying, true), rtl::EInvalidOperation);
  EXPECT_THROW(root.SetStateMark(csFreeNotification, true), rtl::EInvalidOperation);
}

TEST(Component, DestroyComponentsTellsWhoAsked) {
  std::vector<std::string> log;
  TPart root;
  root.SetName("Root");
  auto* first = new TPart(&root);
  first->SetName("First");
  (new TPart(&root))->SetName("Quiet");
  auto* watched = new TPart(&root);
  watched->SetName("Watched");
  first->FreeNotification(watched);  // a sibling
  gLog = &log;
  root.DestroyComponents();
  gLog = nullptr;
  EXPECT_EQ(root.ComponentCount(), 0);
  // The two that are linked leave with a notification, which their owner hears, and the one that asked hears the
  // watched one go; the other leaves quietly.
  EXPECT_EQ(log, (std::vector<std::string>{"Root hears Watched leave", "free Watched", "First hears Watched leave",
                                           "free Quiet", "Root hears First leave", "free First"}));
}

TEST(Component, DestroyingMarksWhatItOwns) {
  TPart root;
  auto* a = new TPart(&root);
  auto* b = new TPart(a);
  root.Destroying();
  EXPECT_TRUE(a->HasState(csDestroying) && b->HasState(csDestroying));
}

TEST(Component, NestedNamesResolve) {
  TPart root;
  auto* a = new TPart(&root);
  a->SetName("A");
  auto* b = new TPart(a);
  b->SetName("B");
  struct Case {
    const char* path;
    TComponent* expected;
  };
  const Case cases[] = {
      {"Owner", &root},
      {"OWNER", &root},
      {"A", a},
      {"A.B", b},
      {"A->B", b},
      {"A-B", b},
      {"a.b", b},
      {"A.Owner", a},
      {"A.Missing", nullptr},
      {"Missing.B", nullptr},
      {"", nullptr},
      {"A.", nullptr},
      {"A.B.C", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNestedComponent(&root, c.path), c.expected) << c.path;
  // An owned component named Owner is found as such.
  auto* owner = new TPart(&root);
  owner->SetName("Owner");
  EXPECT_EQ(FindNestedComponent(&root, "Owner"), owner);
  EXPECT_EQ(FindNestedComponent(nullptr, "A"), nullptr);
}

TEST(Component, FixupsResolveLocallyAndGlobally) {
  TPart root;
  root.SetName("Root");
  auto* linked = new TLinked(&root);
  linked->SetName("Linked");
  auto* a = new TPart(&root);
  a->SetName("A");
  const PropInfo* link = FindProperty(linked, "Link");
  const PropInfo* button = FindProperty(linked, "Button");
  auto fixup = [&](const PropInfo* prop, const char* name) { return TPropFixup{linked, &root, prop, "", name}; };

  ResolveFixup(fixup(link, "A"));
  EXPECT_EQ(linked->link, a);
  ResolveFixup(fixup(button, "A"));  // a TPart is not a TButton
  EXPECT_EQ(linked->button, nullptr);
  ResolveFixup(fixup(link, "Missing"));
  EXPECT_EQ(linked->link, nullptr);

  // A path that starts with a name the root does not own starts at the global component of that name.
  TPart other;
  other.SetName("Other");
  auto* x = new TPart(&other);
  x->SetName("X");
  AddGlobalComponent(&other);
  ResolveFixup(fixup(link, "Other.X"));
  EXPECT_EQ(linked->link, x);
  ResolveFixup(fixup(link, "Other.Owner"));
  EXPECT_EQ(linked->link, &other);
  ResolveFixup(TPropFixup{linked, &root, link, "Other", "X"});  // the global start given
  EXPECT_EQ(linked->link, x);

  // One that names no global component is nil, and nothing waits for one of that name.
  ResolveFixup(fixup(link, "Later.Owner"));
  EXPECT_EQ(linked->link, nullptr);
  TPart later;
  later.SetName("Later");
  AddGlobalComponent(&later);
  EXPECT_EQ(linked->link, nullptr);
  ResolveFixup(fixup(link, "Later.Owner"));
  EXPECT_EQ(linked->link, &later);
  RemoveGlobalComponent(&later);
  RemoveGlobalComponent(&other);
}

TEST(Component, GlobalNamesAreMadeUnique) {
  TPart first, second;
  first.SetName("Form");
  second.SetName("Form_1");
  AddGlobalComponent(&first);
  AddGlobalComponent(&second);
  EXPECT_EQ(FindGlobalComponent("form"), &first);
  EXPECT_EQ(UniqueGlobalName("Form"), "Form_2");
  EXPECT_EQ(UniqueGlobalName("Other"), "Other");
  EXPECT_EQ(UniqueGlobalName("form", &first), "form");  // a component keeps a name that only it has
  {
    TPart temporary;
    temporary.SetName("Gone");
    AddGlobalComponent(&temporary);
  }
  EXPECT_EQ(FindGlobalComponent("Gone"), nullptr);  // left the list when destroyed
  RemoveGlobalComponent(&first);
  EXPECT_EQ(UniqueGlobalName("Form"), "Form");
  RemoveGlobalComponent(&second);
}

}  // namespace
}  // namespace classes
