// Routing of the library's messages to the form, SendToForm and the operation filter, arrow keys and Alt number
// entry, with a form of the tests' own that answers GM_GETTARGET as a host's form does.
#include <gtest/gtest.h>

#include "components/components_testing.h"
#include "components/visualcomponent.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"

namespace components {
namespace {

using testing::TTargetForm;

// A component that keeps the library's messages reaching its window and answers them with `answer` when that is
// not 0 (0: it leaves them to the default path, routing).
class TNode : public TVisualComponent {
  ORB_CLASS(TNode, TVisualComponent)

 public:
  TNode(ui::TWinControl* parent, TRect bounds) : TVisualComponent(parent) {
    SetBoundsRect(bounds);
    SetTabStop(true);
    SetParent(parent);
  }
  void WndProc(TMessage& m) override {
    if (m.Msg > GM_FOCUSCHANGED && m.Msg < GM_ROUTED_END) {
      got.push_back(m);
      if (answer) {
        m.Result = answer;
        return;
      }
    }
    TVisualComponent::WndProc(m);
  }
  std::vector<TMessage> got;
  LRESULT answer = 0;
};

class THookLog : public classes::TObject {
  ORB_CLASS(THookLog, classes::TObject)

 public:
  std::vector<TMessage> hooked;
  void Hook(TMessage& m) { hooked.push_back(m); }
  bool allow = true;
  std::vector<std::pair<WPARAM, LPARAM>> filtered;
  bool Filter(WPARAM w, LPARAM l) {
    filtered.emplace_back(w, l);
    return allow;
  }
};

// A form with a chain Outer > Inner and a second top component Other.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetBounds(0, 0, 400, 300);
    outer = new TNode(&form, gfx::Bounds(10, 10, 200, 150));
    inner = new TNode(outer, gfx::Bounds(10, 10, 100, 60));
    other = new TNode(&form, gfx::Bounds(250, 10, 100, 60));
    form.Show();
    ui::ProcessAllMessages();
    // Showing them routed GM_SHOWCHANGED: start from nothing.
    form.questions = 0;
    form.received.clear();
    for (TNode* n : {outer, inner, other}) n->got.clear();
    MessageHook = TMessageHook::Bind<&THookLog::Hook>(&hooks);
  }
  void TearDown() override {
    MessageHook = {};
    OperationFilter = {};
  }
  int Hooked(uint32_t msg) const {
    return static_cast<int>(std::count_if(hooks.hooked.begin(), hooks.hooked.end(),
                                          [msg](const TMessage& m) { return m.Msg == msg; }));
  }

  THookLog hooks;
  TTargetForm form;
  TNode* outer;
  TNode* inner;
  TNode* other;
};

constexpr uint32_t GM_TEST = GM_BASE + 0x20;  // a routed message nobody in the library handles

TEST_F(Routing, AnUnhandledMessageClimbsToTheTopAndGoesToTheWindowTheFormNames) {
  form.target = other;
  other->answer = 7;
  EXPECT_EQ(inner->Perform(GM_TEST, 11, 22), 7);
  EXPECT_EQ(form.questions, 1);
  EXPECT_EQ(form.asked.Msg, GM_TEST);
  EXPECT_EQ(form.asked.WParam, 11u);
  EXPECT_EQ(form.asked.LParam, 22);
  ASSERT_EQ(other->got.size(), 1u);
  EXPECT_EQ(other->got[0].LParam, 22);
  EXPECT_TRUE(hooks.hooked.empty());
}

TEST_F(Routing, AMessageThatComesBackToItsTopReachesTheFormOnceAndTheHookOnce) {
  form.target = inner;  // the form sends it back into the same chain, where nobody takes it
  EXPECT_EQ(inner->Perform(GM_TEST, 1, 2), 0);
  EXPECT_EQ(form.questions, 1);
  EXPECT_EQ(inner->got.size(), 2u);
  EXPECT_EQ(Hooked(GM_TEST), 1);
  EXPECT_EQ(hooks.hooked.size(), 1u);
}

TEST_F(Routing, ALoopThroughTwoChainsIsBrokenToo) {
  bool toOther = true;
  form.choose = [&](const TMessage&) -> ui::TWinControl* {
    ui::TWinControl* t = toOther ? static_cast<ui::TWinControl*>(other) : inner;
    toOther = !toOther;
    return t;
  };
  EXPECT_EQ(inner->Perform(GM_TEST, 3, 4), 0);
  EXPECT_EQ(form.questions, 2);  // Outer asks (to Other), Other asks (back to Inner), Outer stops
  EXPECT_EQ(Hooked(GM_TEST), 1);
}

TEST_F(Routing, NobodyTakesItThenTheHookIsTheLastReceiver) {
  EXPECT_EQ(inner->Perform(GM_TEST, 5, 6), 0);
  EXPECT_EQ(form.questions, 1);
  ASSERT_EQ(hooks.hooked.size(), 1u);
  EXPECT_EQ(hooks.hooked[0].WParam, 5u);

  // An answered message goes no further; the target question itself is not put to the form.
  TMessage answered{GM_TEST, 5, 6, 9};
  outer->DefaultHandler(answered);
  inner->Perform(GM_GETTARGET, 0, 0);
  EXPECT_EQ(form.questions, 1);
  EXPECT_EQ(Hooked(GM_GETTARGET), 1);
  EXPECT_EQ(Hooked(GM_TEST), 1);
}

TEST_F(Routing, AnErrorOnTheWayPutsTheRememberedMessageBack) {
  form.choose = [](const TMessage&) -> ui::TWinControl* { throw rtl::Exception("the host failed"); };
  EXPECT_THROW(inner->Perform(GM_TEST, 1, 1), rtl::Exception);
  form.choose = nullptr;
  EXPECT_EQ(inner->Perform(GM_TEST, 1, 1), 0);  // the same message again: not mistaken for a loop
  EXPECT_EQ(form.questions, 2);
  EXPECT_EQ(Hooked(GM_TEST), 1);
}

TEST_F(Routing, UnhandledArrowsReachTheActiveFormAsUpAndTab) {
  struct Case {
    WPARAM key;
    uint32_t flags;
    WPARAM reaches;  // 0: nothing reaches the form
  } cases[] = {{ui::VK_LEFT, 0, ui::VK_UP},  {ui::VK_UP, 0, ui::VK_UP}, {ui::VK_RIGHT, 0, ui::VK_TAB},
               {ui::VK_DOWN, 0, ui::VK_TAB}, {ui::VK_LEFT, ui::KF_ALTDOWN, 0}, {'Q', 0, 0}};
  for (const Case& c : cases) {
    form.received.clear();
    // At the top of the chain (a plain component's parent hands arrows to its form as dialog keys first; panels
    // route them).
    TMessage key{ui::CN_KEYDOWN, c.key, ui::MakeKeyLParam(1, 0, c.flags), 0};
    outer->DefaultHandler(key);
    std::vector<WPARAM> keys;
    for (const TMessage& m : form.received)
      if (m.Msg == ui::CN_KEYDOWN) keys.push_back(m.WParam);
    EXPECT_EQ(keys, c.reaches ? std::vector<WPARAM>{c.reaches} : std::vector<WPARAM>{}) << c.key;
    EXPECT_EQ(key.Result, c.reaches ? 1 : 0) << c.key;  // the form moved the focus
  }
}

TEST_F(Routing, SendToFormUsesTheActiveControlAndTheOperationFilterMayVeto) {
  inner->SetFocus();
  ASSERT_EQ(form.ActiveControl(), inner);
  form.target = &form;
  form.answer = 42;
  EXPECT_EQ(SendToForm(nullptr, GM_OPERATION, 5, 9), 42);  // Inner leaves it to routing, which ends at the form
  EXPECT_EQ(inner->got.size(), 1u);
  EXPECT_EQ(form.Count(GM_OPERATION), 1);

  OperationFilter = TOperationFilter::Bind<&THookLog::Filter>(&hooks);
  hooks.allow = false;
  EXPECT_EQ(SendToForm(&form, GM_OPERATION, 6, 10), 0);
  EXPECT_EQ(hooks.filtered, (std::vector<std::pair<WPARAM, LPARAM>>{{6, 10}}));
  EXPECT_EQ(inner->got.size(), 1u);
  hooks.allow = true;
  EXPECT_EQ(SendToForm(&form, GM_OPERATION, 7, 11), 42);
  EXPECT_EQ(SendToForm(&form, GM_TEST, 7, 11), 42);  // the filter is only for operations
  EXPECT_EQ(hooks.filtered.size(), 2u);

  // The target question goes to the form itself, whatever control is active.
  form.questions = 0;
  TMessage m{GM_TEST, 0, 0, 0};
  EXPECT_EQ(SendToForm(&form, GM_GETTARGET, reinterpret_cast<WPARAM>(&m), 0), static_cast<LRESULT>(form.Handle()));
  EXPECT_EQ(form.questions, 1);
}

TEST(SendToForm, WithNoFormAtAllTheAnswerIsZero) {
  ASSERT_EQ(ui::ActiveForm(), nullptr);
  EXPECT_EQ(SendToForm(nullptr, GM_OPERATION, 1, 2), 0);
}

TEST_F(Routing, AltWithNumericPadDigitsDeliversTheirNumberWhenAltIsReleased) {
  inner->SetFocus();
  form.target = &form;
  auto type = [&](std::initializer_list<uint8_t> keys) {
    form.received.clear();
    ui::KeyDown(ui::VK_MENU);
    for (uint8_t k : keys) ui::PressKey(k);
    ui::KeyUp(ui::VK_MENU);
    ui::ProcessAllMessages();
    std::vector<LPARAM> codes;
    for (const TMessage& m : form.received)
      if (m.Msg == GM_ALTCODE) codes.push_back(m.LParam);
    return codes;
  };
  using ui::VK_NUMPAD0;
  EXPECT_EQ(type({VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3}), std::vector<LPARAM>{123});
  EXPECT_EQ(type({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}), std::vector<LPARAM>{123456789});
  EXPECT_EQ(type({'4', VK_NUMPAD0 + 2}), std::vector<LPARAM>{42});
  EXPECT_EQ(type({}), std::vector<LPARAM>{});

  // Other keys with Alt are offered as key downs, Alt still flagged.
  type({ui::VK_F2});
  auto f2 = std::find_if(form.received.begin(), form.received.end(),
                         [](const TMessage& m) { return m.Msg == ui::CN_KEYDOWN && m.WParam == ui::VK_F2; });
  ASSERT_NE(f2, form.received.end());
  EXPECT_TRUE(ui::KeyAltDown(f2->LParam));
}

}  // namespace
}  // namespace components
