/*
 * Checks class references, virtual construction, assignment, name paths and the class registry
 * with a small set of classes. The shapes cover default construction and assignment, the nodes a
 * two-argument constructor under an abstract root, and the owned class a chain of owners. The
 * registry tests share process-wide state, so each unregisters what it registered.
 */
#include "platform/classes/object.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/persistent.h"
#include "platform/classes/registry.h"

namespace classes {
namespace {

class TShape : public TPersistent {
  ORB_CLASS(TShape, TPersistent)
 public:
  int sides = 0;

 protected:
  // The source copies itself into dest. A dest that is not a TShape goes to the parent's version,
  // which leads to the EConvertError expected by the assignment test.
  void AssignTo(TPersistent* dest) const override {
    if (auto* s = As<TShape>(dest)) {
      s->sides = sides;
      return;
    }
    Inherited::AssignTo(dest);
  }
};

class TSquare : public TShape {
  ORB_CLASS(TSquare, TShape)
 public:
  // The value 4 proves that this constructor ran; a plain TShape keeps 0.
  TSquare() { sides = 4; }
};

class TOther : public TPersistent {
  ORB_CLASS(TOther, TPersistent)
};

class TOwned : public TPersistent {
  ORB_CLASS(TOwned, TPersistent)
 public:
  explicit TOwned(TPersistent* owner = nullptr) : owner_(owner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};

// A family root with its own constructor signature, and an abstract member of it.
class TNode : public TPersistent {
 public:
  using MetaClass = TClassOf<TNode, int, TNode*>;
  // MetaClass must be declared before this line, because the macro uses it as the type of the
  // class reference. The macro ends in a private section, so a public label has to follow.
  ORB_CLASS(TNode, TPersistent)
 public:
  TNode(int key, TNode* parent) : key(key), parent(parent) {}
  virtual int Weight() const = 0;
  int key;
  TNode* parent;
};

// Takes over the (int, TNode*) constructor and implements Weight, so it has a factory for that
// signature but none without arguments.
class TLeaf : public TNode {
  ORB_CLASS(TLeaf, TNode)
 public:
  using TNode::TNode;
  int Weight() const override { return key * 10; }
};

TEST(ClassReference, NamesParentsAndInheritance) {
  const TClass* square = TSquare::StaticClass();
  EXPECT_EQ(square->ClassName(), "TSquare");
  EXPECT_EQ(square->ClassParent(), TShape::StaticClass());
  EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
  EXPECT_TRUE(square->InheritsFrom(TPersistent::StaticClass()));
  EXPECT_TRUE(square->InheritsFrom(square));
  EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(square));
  EXPECT_FALSE(square->InheritsFrom(nullptr));
  EXPECT_TRUE(square->ClassNameIs("tsquare"));

  TSquare s;
  // Asking through the base type makes the answers depend on the virtual ClassType().
  TObject& asObject = s;
  EXPECT_EQ(asObject.ClassType(), square);
  EXPECT_EQ(asObject.ClassName(), "TSquare");
  EXPECT_TRUE(asObject.Is<TShape>());
  EXPECT_FALSE(asObject.Is<TOther>());
  EXPECT_EQ(As<TOther>(&asObject), nullptr);
  EXPECT_EQ(As<TShape>(&asObject), &s);
  EXPECT_THROW(CheckedCast<TOther>(&asObject), EInvalidCast);
}

TEST(ClassReference, VirtualConstructors) {
  // Through the reference of the base, the most derived constructor runs.
  const TClass* ref = TSquare::StaticClass();
  std::unique_ptr<TObject> made(ref->Create());
  // Stops the test on a mismatch, because the static_cast below is valid only for a TShape.
  ASSERT_EQ(made->ClassType(), ref);
  EXPECT_EQ(static_cast<TShape*>(made.get())->sides, 4);

  const TNode::MetaClass* leafRef = ClassAs<TNode>(TLeaf::StaticClass());
  ASSERT_NE(leafRef, nullptr);
  std::unique_ptr<TNode> leaf(leafRef->Create(3, nullptr));
  EXPECT_EQ(leaf->ClassType(), TLeaf::StaticClass());
  EXPECT_EQ(leaf->Weight(), 30);
  EXPECT_EQ(ClassAs<TNode>(TSquare::StaticClass()), nullptr);

  // An abstract class, or one without the constructor, cannot be made.
  try {
    // TNode is abstract, so its factory is null and Create raises before an object is built.
    TNode::StaticClass()->Create(1, nullptr);
    FAIL();
  } catch (const EAbstractError& e) {
    EXPECT_EQ(e.Message(), "Abstract Error");
  }
  // The only constructor needs two arguments, which leaves the default factory null. The qualified
  // call below picks the Create without arguments.
  EXPECT_FALSE(TLeaf::StaticClass()->CanCreate());
  EXPECT_THROW(TLeaf::StaticClass()->TClass::Create(), EAbstractError);
}

TEST(Persistent, AssignAndAssignErrors) {
  TShape a, b;
  a.sides = 3;
  b.Assign(&a);
  EXPECT_EQ(b.sides, 3);

  struct Case {
    const TPersistent* source;
    TPersistent* target;
    const char* message;
  };
  TOther other;
  TSquare square;
  // The first two rows pair unrelated classes; in the third, the null source appears as nil in the
  // message.
  for (const Case& c : {Case{&other, &square, "Cannot assign a TOther to a TSquare"},
                        Case{&square, &other, "Cannot assign a TSquare to a TOther"},
                        Case{nullptr, &square, "Cannot assign a nil to a TSquare"}}) {
    try {
      c.target->Assign(c.source);
      // Unlike FAIL, this does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << c.message;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(Persistent, NamePathFollowsOwners) {
  TOwned top;
  TOwned middle(&top);
  TOwned leaf(&middle);
  EXPECT_EQ(top.GetNamePath(), "TOwned");
  // One part for each object, from the outermost owner down: top, middle, leaf.
  EXPECT_EQ(leaf.GetNamePath(), "TOwned.TOwned.TOwned");
}

TEST(Registry, RegisterFindAndRemove) {
  EXPECT_EQ(GetClass("TSquare"), nullptr);
  RegisterClasses({TSquare::StaticClass(), TShape::StaticClass()});
  RegisterClass(TSquare::StaticClass());  // again: no change
  EXPECT_EQ(GetClass("tsquare"), TSquare::StaticClass());
  EXPECT_EQ(FindClass("TShape"), TShape::StaticClass());

  UnRegisterClasses({TSquare::StaticClass(), TShape::StaticClass()});
  EXPECT_EQ(GetClass("TSquare"), nullptr);
  try {
    FindClass("TSquare");
    FAIL();
  } catch (const rtl::EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TSquare not found");
  }
}

namespace other {
// The macro takes the name from its argument, without the namespace, so this class is called
// "TSquare" as well and clashes with the other one in the registry.
class TSquare : public TPersistent {
  ORB_CLASS(TSquare, TPersistent)
};
}  // namespace other

TEST(Registry, SameNameOtherClassRaises) {
  RegisterClass(TSquare::StaticClass());
  EXPECT_THROW(RegisterClass(other::TSquare::StaticClass()), rtl::EFilerError);
  EXPECT_EQ(GetClass("TSquare"), TSquare::StaticClass());
  UnRegisterClass(other::TSquare::StaticClass());  // not the registered one: no change
  EXPECT_EQ(GetClass("TSquare"), TSquare::StaticClass());
  // The test above expects TSquare to be unregistered at its start, whichever order the tests run
  // in.
  UnRegisterClass(TSquare::StaticClass());
}

}  // namespace
}  // namespace classes
