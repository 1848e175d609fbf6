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
  using TComponent::TComponent;
  ~TPart() override {
    if (gLog) gLog->push_back("free " + Name().ToStd());
  }
  // Addresses, since the components heard of may be gone.
  std::vector<std::pair<uintptr_t, TOperation>> heard;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    heard.emplace_back(reinterpret_cast<uintptr_t>(component), operation);
  }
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
  EXPECT_EQ(log, (std::vector<std::string>{"free Root", "free _b2", "free Alpha", "free Alpha", "free "}));
}

TEST(Component, NotificationsOnInsertRemoveAndFree) {
  auto address = [](TComponent* c) { return reinterpret_cast<uintptr_t>(c); };
  TPart root;
  auto* a = new TPart(&root);
  auto* b = new TPart(&root);
  const uintptr_t aAt = address(a), bAt = address(b);
  EXPECT_EQ(root.heard.back(), std::make_pair(bAt, opInsert));
  EXPECT_EQ(a->heard.back(), std::make_pair(bAt, opInsert));
  delete b;
  EXPECT_EQ(root.heard.back(), std::make_pair(bAt, opRemove));
  EXPECT_EQ(a->heard.back(), std::make_pair(bAt, opRemove));

  // Components of different owners hear of each other's destruction when they ask.
  TPart watcher;
  a->FreeNotification(&watcher);
  EXPECT_TRUE(watcher.HasState(csFreeNotification));
  delete a;
  EXPECT_EQ(watcher.heard.back(), std::make_pair(aAt, opRemove));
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

TEST(Component, GlobalNamesAreMadeUnique) {
  TPart first, second;
  first.SetName("Form");
  second.SetName("Form_1");
  AddGlobalComponent(&first);
  AddGlobalComponent(&second);
  EXPECT_EQ(FindGlobalComponent("form"), &first);
  EXPECT_EQ(UniqueGlobalName("Form"), "Form_2");
  EXPECT_EQ(UniqueGlobalName("Other"), "Other");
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
