/*
 * Exercises the handler tables through small class families whose handlers write to a log, so that
 * the order of calls can be compared as well as the results. Perform drives the control classes
 * directly, while the form class goes through real window handles and the message queue. The cases
 * cover replaced, inherited and undeclared messages, tables rebuilt after a release, and posted
 * against sent messages.
 */
#include "platform/ui/messagemap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace ui {
namespace {

constexpr uint32_t kBoth = WM_USER + 1, kBaseOnly = WM_USER + 2, kDerivedOnly = WM_USER + 3;

class TBaseTarget : public TControl {
  ORB_CLASS(TBaseTarget, TControl)
  ORB_MESSAGES(TBaseTarget)

 public:
  std::vector<std::string> log;
  void DefaultHandler(TMessage& m) override {
    log.push_back("default " + std::to_string(m.Msg - WM_USER));
    m.Result = -1;
  }

 protected:
  void Both(TMessage& m) {
    log.push_back("base both");
    // Adds instead of assigning, so the result shows whether a derived handler ran first.
    m.Result += 10;
  }
  void BaseOnly(TMessage& m) {
    log.push_back("base only");
    m.Result = static_cast<LRESULT>(m.WParam + m.LParam);
  }
};

void TBaseTarget::DeclareMessages(MessageDeclarer<TBaseTarget>& m) {
  m.Handle<&TBaseTarget::Both>(kBoth);
  m.Handle<&TBaseTarget::BaseOnly>(kBaseOnly);
}

class TDerivedTarget : public TBaseTarget {
  ORB_CLASS(TDerivedTarget, TBaseTarget)
  ORB_MESSAGES(TDerivedTarget)

 protected:
  void Both(TMessage& m) {
    log.push_back("derived both");
    m.Result = 1;
    InheritedMessage<TDerivedTarget>(this, m);
  }
  void DerivedOnly(TMessage& m) {
    log.push_back("derived only");
    // No ancestor's table has this number, so the call ends in DefaultHandler, which logs it and
    // sets -1.
    InheritedMessage<TDerivedTarget>(this, m);
  }
};

void TDerivedTarget::DeclareMessages(MessageDeclarer<TDerivedTarget>& m) {
  m.Handle<&TDerivedTarget::Both>(kBoth);
  m.Handle<&TDerivedTarget::DerivedOnly>(kDerivedOnly);
}

// Declares nothing: the parent's table exactly.
class TQuietTarget : public TDerivedTarget {
  // The inherited DeclareMessages takes a declarer for TDerivedTarget, so DeclaresOwnMessages
  // answers false here and MessageMapOf<TQuietTarget> is a plain copy. Messages() is inherited too
  // and answers the parent's own table, not that copy.
  ORB_CLASS(TQuietTarget, TDerivedTarget)
};

TEST(MessageMap, HandlersInheritedHandlersAndTheDefaultRunInOrder) {
  TQuietTarget t;
  EXPECT_EQ(t.Perform(kBoth), 11);  // derived sets 1, the base adds 10
  EXPECT_EQ(t.Perform(kBaseOnly, 3, 4), 7);
  EXPECT_EQ(t.Perform(kDerivedOnly), -1);  // no ancestor handles it: the default handler
  EXPECT_EQ(t.Perform(WM_USER + 9), -1);
  EXPECT_EQ(t.log, (std::vector<std::string>{"derived both", "base both", "base only", "derived only", "default 3",
                                             "default 9"}));
  EXPECT_EQ(&t.Messages(), &MessageMapOf<TDerivedTarget>());
  // Only kDerivedOnly adds an entry; kBoth replaces the one copied from the base.
  EXPECT_EQ(MessageMapOf<TDerivedTarget>().Count(), MessageMapOf<TBaseTarget>().Count() + 1);

  TBaseTarget base;
  EXPECT_EQ(base.Perform(kBoth), 10);
  EXPECT_EQ(base.Perform(kDerivedOnly), -1);
}

// The library's unload step frees the tables; each class builds its own again on its next use, the same.
TEST(MessageMap, ReleasedTablesAreBuiltAgainOnTheirNextUse) {
  TQuietTarget t;
  // Kept as a number, since a reference to the table would dangle after the release.
  const size_t count = MessageMapOf<TQuietTarget>().Count();
  ReleaseMessageMaps();
  EXPECT_EQ(MessageMapOf<TQuietTarget>().Count(), count);
  EXPECT_EQ(t.Perform(kBoth), 11);
  EXPECT_EQ(t.Perform(kDerivedOnly), -1);
  EXPECT_EQ(t.log, (std::vector<std::string>{"derived both", "base both", "derived only", "default 3"}));
}

// Posts a message to itself while handling one, and answers sends with a result.
class TPoster : public TForm {
  ORB_CLASS(TPoster, TForm)
  ORB_MESSAGES(TPoster)

 public:
  std::vector<std::string> log;

 protected:
  void First(TMessage&) {
    log.push_back("first begins");
    // Posting only queues, so "second 5" is logged after this handler has ended. The send below
    // runs Sum at once, inside this handler, and brings back 20 + 22 = 42.
    PostMessage(Handle(), WM_USER + 2, 5);
    log.push_back("send answered " + std::to_string(SendMessage(Handle(), WM_USER + 3, 20, 22)));
    log.push_back("first ends");
  }
  void Second(TMessage& m) { log.push_back("second " + std::to_string(m.WParam)); }
  void Sum(TMessage& m) { m.Result = static_cast<LRESULT>(m.WParam + m.LParam); }
};

void TPoster::DeclareMessages(MessageDeclarer<TPoster>& m) {
  m.Handle<&TPoster::First>(WM_USER + 1);
  m.Handle<&TPoster::Second>(WM_USER + 2);
  m.Handle<&TPoster::Sum>(WM_USER + 3);
}

TEST(MessageMap, APostedMessageRunsAfterTheCurrentOneAndSendsAnswer) {
  TPoster form;
  ASSERT_TRUE(PostMessage(form.Handle(), WM_USER + 1));
  EXPECT_TRUE(form.log.empty());
  ProcessAllMessages();
  EXPECT_EQ(form.log, (std::vector<std::string>{"first begins", "send answered 42", "first ends", "second 5"}));
  // Handle 0 is no window, so the post is refused.
  EXPECT_FALSE(PostMessage(0, WM_USER + 1));
}

}  // namespace
}  // namespace ui
