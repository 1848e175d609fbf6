// Small component classes of the component tree tests, the fuzz target and the benchmark: a form with controls,
// panels that parent controls, an inline frame that owns its controls, a non-visual timer, and a plain object
// that holds a component. Each publishes a few properties, references to other components among them.
//
// The classes model what the visual library will do: a control has a parent (a panel) besides its owner; a panel
// writes the controls it parents that the root owns; a form writes first the owned components without a parent,
// then its controls. RegisterTreeClasses registers every class but TTestButton, which a tree reader finds only as
// the class of the form's published field OkButton.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/reflection.h"

namespace comptreetest {

using classes::Publisher;
using classes::TComponent;
using classes::TPersistent;
using rtl::AnsiString;

ORB_ENUM(TTestAlign, taNone, taTop, taClient)

// Counts the live components of the test classes, so that tests see what a read made and freed.
struct LiveCount {
  LiveCount() { ++live; }
  ~LiveCount() { --live; }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;
  static inline std::atomic<int> live{0};
};

class TTestFont : public TPersistent {
  ORB_CLASS(TTestFont, TPersistent)

 public:
  static void Publish(Publisher<TTestFont>& p);
  AnsiString Name = "Sans";
  int32_t Size = 10;
  TComponent* Source = nullptr;  // a reference inside a plain object of a component
};

class TTestPanel;

class TTestControl : public TComponent {
  ORB_CLASS(TTestControl, TComponent)

 public:
  explicit TTestControl(TComponent* owner);
  // Leaves its parent.
  ~TTestControl() override;
  static void Publish(Publisher<TTestControl>& p);

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // A panel (or null); other components are ignored.
  void SetParentComponent(TComponent* parent) override;
  TTestPanel* Parent() const { return parent_; }
  void SetParent(TTestPanel* parent);
  void Loaded() override;
  TTestFont* GetFont() const { return Font; }
  // Asks to hear of the component's destruction, which clears the reference.
  void SetLink(TComponent* link);

  int32_t Left = 0;
  int32_t Top = 0;
  AnsiString Caption;
  TTestAlign Align = taNone;
  bool Visible = true;
  TComponent* Link = nullptr;  // cleared when it is destroyed (SetLink)
  TTestFont* Font;             // owned
  classes::TNotifyEvent OnClick;

  // What the tests look at: the marks the constructor saw, and how often Loaded ran.
  classes::TComponentState constructionMarks;
  int loadedCount = 0;
  bool loadedUnderLock = false;  // Loaded ran while this thread held the name space lock for writing
  LiveCount counted;

 protected:
  void Notification(TComponent* component, classes::TOperation operation) override;

 private:
  friend class TTestPanel;
  TTestPanel* parent_ = nullptr;
};

// Parents controls, in an order the reader may set (SetChildOrder).
class TTestPanel : public TTestControl {
  ORB_CLASS(TTestPanel, TTestControl)

 public:
  using TTestControl::TTestControl;
  // Its controls stay, without a parent.
  ~TTestPanel() override;
  static void Publish(Publisher<TTestPanel>& p);

  // The controls it parents that `root` owns.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, int order) override;
  const std::vector<TTestControl*>& Controls() const { return controls_; }

  int32_t BevelWidth = 1;

 private:
  friend class TTestControl;
  std::vector<TTestControl*> controls_;
};

class TTestButton : public TTestControl {
  ORB_CLASS(TTestButton, TTestControl)

 public:
  using TTestControl::TTestControl;
  static void Publish(Publisher<TTestButton>& p);
  bool Default = false;
};

class TTestLabel : public TTestControl {
  ORB_CLASS(TTestLabel, TTestControl)

 public:
  using TTestControl::TTestControl;
  static void Publish(Publisher<TTestLabel>& p);
  // As SetLink.
  void SetFocusControl(TTestControl* control);
  TTestControl* FocusControl = nullptr;

 protected:
  void Notification(TComponent* component, classes::TOperation operation) override;
};

// Owns the controls it parents (its child owner is itself); written inline, with itself as their root.
class TTestFrame : public TTestPanel {
  ORB_CLASS(TTestFrame, TTestPanel)

 public:
  using TTestPanel::TTestPanel;
  TComponent* GetChildOwner() override { return this; }
};

class TTestTimer : public TComponent {
  ORB_CLASS(TTestTimer, TComponent)

 public:
  using TComponent::TComponent;
  static void Publish(Publisher<TTestTimer>& p);
  // Raises EInvalidOperation "Timer failed to load" when the interval is kFailingInterval: a failure after the
  // tree's references are resolved.
  void Loaded() override;
  static constexpr int32_t kFailingInterval = 13;

  int32_t Interval = 1000;
  classes::TNotifyEvent OnTimer;
  LiveCount counted;
};

// The root of the test trees: owned components without a parent first, then its controls. It publishes a method
// for the controls' events and fields for two of its parts.
class TTestForm : public TTestPanel {
  ORB_CLASS(TTestForm, TTestPanel)

 public:
  using TTestPanel::TTestPanel;
  static void Publish(Publisher<TTestForm>& p);
  bool HasParent() const override { return false; }
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void ButtonClick(TObject* sender) { lastClicked = sender; }

  TTestButton* OkButton = nullptr;  // published field
  TTestLabel* Title = nullptr;      // published field
  TObject* lastClicked = nullptr;
};

// A plain object holding a component (embedded as a tree of its own when written).
class TTestHolder : public TPersistent {
  ORB_CLASS(TTestHolder, TPersistent)

 public:
  ~TTestHolder() override;
  static void Publish(Publisher<TTestHolder>& p);
  // Frees the component it held.
  void SetPart(TComponent* part);
  int32_t Count = 0;
  TComponent* Part = nullptr;  // owned
};

// A new component of class T owned by `owner` and named `name`; a control is parented to `parent` when one is given.
template <class T>
T* Add(TComponent* owner, const char* name, TTestPanel* parent = nullptr) {
  T* component = new T(owner);
  component->SetName(name);
  if constexpr (std::is_base_of_v<TTestControl, T>) {
    if (parent) component->SetParent(parent);
  }
  return component;
}

void RegisterTreeClasses();
void UnRegisterTreeClasses();

// A canonical text of a tree as the writer sees it: per component its class, name, owner path, parent and
// published values (component references as name paths from `root`), then its children, indented.
std::string DescribeTree(TComponent* root);

}  // namespace comptreetest
