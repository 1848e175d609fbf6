/*
 * Drives the C interface end to end: Call sends a request, a TestServer answers it, and the typed
 * values coming back are compared with those expected. Args builds the argument records and owns
 * the payloads they point to, so it has to outlive the call. The fixture brings up modules, server
 * and client in that order, then takes down client and server and checks that no object is left
 * alive. Echo returns its arguments, Build replies with one value of each kind, and other tests
 * cover refusals, error replies, a fresh initialisation and concurrent calls.
 */
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "norvane.h"
#include "netlibs/norvane/test_support.h"

namespace {

using namespace nvtest;

// Typed values for arguments; the payloads they point to live as long as the builder.
class Args {
 public:
  // Only the texts need freeing by hand; the deques release the blocks and objects themselves.
  ~Args() {
    for (char* t : texts_) FreeText(t);
  }
  NvVarRec Word(uint8_t tag, intptr_t word) {
    // Cleared as a whole first, so that bytes no field assignment touches are zero too.
    NvVarRec r;
    std::memset(&r, 0, sizeof r);
    r.VWord = word;
    r.VType = tag;
    return r;
  }
  NvVarRec Integer(int32_t v) {
    // Starts from a zero word, so any part of it that VInteger does not cover stays 0.
    NvVarRec r = Word(NV_VK_INTEGER, 0);
    r.VInteger = v;
    return r;
  }
  NvVarRec Pointer(uint8_t tag, const void* p) { return Word(tag, reinterpret_cast<intptr_t>(p)); }
  NvVarRec Block(uint8_t tag, const std::string& bytes) { return Pointer(tag, Keep(bytes).data()); }
  NvVarRec Int64(uint8_t tag, int64_t v) { return Block(tag, std::string(reinterpret_cast<char*>(&v), 8)); }
  // The length goes in front as one byte, which limits `s` to 255 bytes: "shrt" becomes 04 and
  // four letters.
  NvVarRec ShortString(const std::string& s) { return Block(NV_VK_SHORT_STRING, static_cast<char>(s.size()) + s); }
  // The zero is appended as a real byte of the block, since the record carries only a pointer and
  // no length.
  NvVarRec CharPtr(const std::string& s) { return Block(NV_VK_CHAR_PTR, s + '\0'); }
  NvVarRec String(const std::string& s) {
    texts_.push_back(MakeText(s));
    return Pointer(NV_VK_STRING, texts_.back());
  }
  NvVarRec Object(const TestObject& o) {
    objects_.push_back(o);
    return Pointer(NV_VK_OBJECT, &objects_.back());
  }

 private:
  const std::string& Keep(const std::string& s) { return blocks_.emplace_back(s); }
  // Deques, not vectors: adding at the end leaves earlier elements where they are, so pointers
  // already handed out in records stay valid. A vector will do for `texts_`, whose elements are
  // themselves the pointers.
  std::deque<std::string> blocks_;
  std::deque<TestObject> objects_;
  std::vector<char*> texts_;
};

// The same ten bytes as `ext` in Build, so one constant checks both the echoed and the built
// value. The explicit length keeps the count independent of any terminator.
const std::string kExtendedBytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\xFF", 10);

std::string BlockBytes(const NvVarRec& v, size_t n) { return std::string(static_cast<const char*>(v.VPointer), n); }
int64_t BlockInt64(const NvVarRec& v) {
  int64_t x;
  // Copied out, so the payload need not be aligned for an int64_t.
  std::memcpy(&x, v.VPointer, 8);
  return x;
}
std::string ShortOf(const NvVarRec& v) {
  // Read as unsigned, or a length of 255 would turn negative where char is signed.
  const auto* p = static_cast<const unsigned char*>(v.VPointer);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}
const TestObject* ObjectOf(const NvVarRec& v) { return static_cast<const TestObject*>(v.VPointer); }

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterModules();
    server_ = std::make_unique<TestServer>();
    NvServerRegister(server_->get(), "Build", Build, &builderAnswers_);
    // Comes last because the client's configuration line needs the port of the running server.
    InitWith(ServerLine("RELAYHUB", server_->port()));
  }
  void TearDown() override {
    RPCFinalize();
    // Reset by hand: `builderAnswers_` is declared later and so destroyed first, while the server
    // was given its address.
    server_.reset();
    // The test body's locals are gone by now, so an object still counted here was leaked.
    EXPECT_EQ(0, LiveObjects());
  }

  // Replies one value of every kind through the builder, and records what the builder answered to bad values.
  static void Build(void* user, const char*, const NvArg*, int32_t, NvReply* reply) {
    auto& answers = *static_cast<std::vector<int32_t>*>(user);
    const uint8_t ext[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF};
    // One byte more than a short string's length byte can express.
    const std::string long256(256, 'y');
    // A braced list is evaluated left to right, so the values enter the reply in the order written
    // and each answer sits at the index of its call.
    answers = {
        NvReplyAddInteger(reply, -7),
        NvReplyAddBoolean(reply, 42),
        NvReplyAddChar(reply, 0xE9),
        NvReplyAddString(reply, "abc", 3),
        NvReplyAddCharPtr(reply, "zero", 4),
        NvReplyAddShortString(reply, "shrt", 4),
        NvReplyAddInt64(reply, INT64_MIN),
        NvReplyAddCurrency(reply, 123456789),
        NvReplyAddExtended(reply, ext),
        NvReplyAddObject(reply, "S", 1, "DD", 2),
        // refused, leaving the reply as it was:
        NvReplyAddShortString(reply, long256.data(), 256),
        NvReplyAddString(reply, nullptr, 2),
        NvReplyAddObject(reply, "S", -1, nullptr, 0),
    };
  }

  std::unique_ptr<TestServer> server_;
  std::vector<int32_t> builderAnswers_;
};

TEST_F(RoundTrip, EverySupportedTagTravelsThereAndBack) {
  Args a;
  // The embedded zero shows that a string travels by its length; a copy stopping at the zero would
  // return "te".
  const std::string withZero("te\0xt", 5);
  const std::vector<NvVarRec> args = {
      a.Integer(INT32_MIN),
      a.Word(NV_VK_BOOLEAN, 1),
      a.Word(NV_VK_CHAR, 0xE9),
      a.Block(NV_VK_EXTENDED, kExtendedBytes),
      a.ShortString(std::string(255, 's')),
      a.ShortString(""),
      a.CharPtr("zero-ended"),
      a.Pointer(NV_VK_CHAR_PTR, nullptr),
      a.String(withZero),
      a.Pointer(NV_VK_STRING, nullptr),
      a.Int64(NV_VK_CURRENCY, -12345678901234),
      a.Int64(NV_VK_INT64, INT64_MAX),
      a.Object({"struc part", std::string("data\0part", 9)}),
      a.Pointer(NV_VK_OBJECT, nullptr),
  };
  CallResult r = Call("RELAYHUB", "Echo", args);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("", r.error);
  // Fatal on a mismatch, because the checks below index the results without looking at the count.
  ASSERT_EQ(static_cast<intptr_t>(args.size()), r.Count());
  const NvVarRec* v = r.results;
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(args[i].VType, v[i].VType) << i;
  EXPECT_EQ(INT32_MIN, v[0].VInteger);
  EXPECT_EQ(1, v[1].VWord);  // the whole word, not only the low byte
  EXPECT_EQ(0xE9, v[2].VWord);
  EXPECT_EQ(kExtendedBytes, BlockBytes(v[3], 10));
  EXPECT_EQ(std::string(255, 's'), ShortOf(v[4]));
  EXPECT_EQ("", ShortOf(v[5]));
  EXPECT_STREQ("zero-ended", static_cast<const char*>(v[6].VPointer));
  // A null character pointer comes back as an empty text, whereas the null string and the null
  // object stay null.
  EXPECT_STREQ("", static_cast<const char*>(v[7].VPointer));
  EXPECT_EQ(withZero, TextOf(v[8].VString));
  EXPECT_EQ(nullptr, v[9].VString);
  EXPECT_EQ(-12345678901234, BlockInt64(v[10]));
  EXPECT_EQ(INT64_MAX, BlockInt64(v[11]));
  ASSERT_NE(nullptr, ObjectOf(v[12]));
  EXPECT_EQ("struc part", ObjectOf(v[12])->struc);
  EXPECT_EQ(std::string("data\0part", 9), ObjectOf(v[12])->data);
  EXPECT_EQ(nullptr, v[13].VPointer);
}

TEST_F(RoundTrip, LargeValuesTravelWhole) {
  Args a;
  std::string big(3 << 20, '\0');
  // The pattern i * 7 repeats every 256 bytes; i / 4096 shifts it by one per 4 KiB, so byte 0 is 0
  // and byte 4096 is 1. A lost or swapped 4 KiB piece therefore shows.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  CallResult r = Call("RELAYHUB", "Echo", {a.String(big), a.Object({big.substr(0, 1 << 20), big})});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(2, r.Count());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(TextOf(r.results[0].VString) == big);
  EXPECT_TRUE(ObjectOf(r.results[1])->data == big);
  EXPECT_TRUE(ObjectOf(r.results[1])->struc == big.substr(0, 1 << 20));
}

TEST_F(RoundTrip, ReplyBuilderMakesEveryTagAndRefusesBadValues) {
  CallResult r = Call("RELAYHUB", "Build");
  ASSERT_TRUE(r.ok) << r.error;
  // Ten values accepted, then the three bad ones refused; the count of 10 below proves that the
  // refusals added nothing.
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}), builderAnswers_);
  ASSERT_EQ(10, r.Count());
  const NvVarRec* v = r.results;
  // Plain numbers instead of the NV_VK names, in the order Build adds the values, so that a
  // changed constant is noticed.
  const uint8_t tags[] = {0, 1, 2, 11, 6, 4, 16, 12, 3, 7};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(tags[i], v[i].VType) << i;
  EXPECT_EQ(-7, v[0].VInteger);
  // Build passed 42: any nonzero boolean arrives as 1.
  EXPECT_EQ(1, v[1].VWord);
  EXPECT_EQ(0xE9, v[2].VWord);
  EXPECT_EQ("abc", TextOf(v[3].VString));
  EXPECT_STREQ("zero", static_cast<const char*>(v[4].VPointer));
  EXPECT_EQ("shrt", ShortOf(v[5]));
  EXPECT_EQ(INT64_MIN, BlockInt64(v[6]));
  EXPECT_EQ(123456789, BlockInt64(v[7]));
  EXPECT_EQ(kExtendedBytes, BlockBytes(v[8], 10));
  EXPECT_EQ("S", ObjectOf(v[9])->struc);
  EXPECT_EQ("DD", ObjectOf(v[9])->data);
}

TEST_F(RoundTrip, ServerSeesTheStationName) {
  CallResult r = Call("RELAYHUB", "Station");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(1, r.Count());
  EXPECT_EQ("Orbix", TextOf(r.results[0].VString));
}

TEST_F(RoundTrip, ErrorRepliesCarryTheServersTextAndKeepTheConnection) {
  struct Case {
    const char* proc;
    const char* error;
  };
  for (const Case& c : {Case{"Fail", "boom"}, Case{"Throw", "thrown text"},
                        Case{"NoSuchProc", "unknown procedure \"NoSuchProc\""}}) {
    CallResult r = Call("RELAYHUB", c.proc);
    EXPECT_FALSE(r.ok) << c.proc;
    EXPECT_EQ(c.error, r.error);
    EXPECT_EQ(0, r.Count());
    // An ordinary call must work right after the failure, and its error must be empty, not the
    // text of the failed call.
    CallResult after = Call("RELAYHUB", "Station");
    EXPECT_TRUE(after.ok) << after.error;
    EXPECT_EQ("", after.error);
  }
}

TEST_F(RoundTrip, ServerAndProcedureNamesIgnoreLetterCase) {
  CallResult r = Call("relayHub", "station");
  EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(RoundTrip, CallsThatFailAtOnce) {
  Args a;
  // Only its address matters: a module pointer that is valid and unique but was never registered.
  int unknownModule = 0;
  struct Case {
    const char* what;
    std::string server;
    std::string proc;
    void* module;
    int32_t timeout;
    std::string error;
  };
  const Case cases[] = {
      {"unknown server", "ELSEWHERE", "Echo", ObjectModule(), 1000, "unknown server name \"ELSEWHERE\""},
      {"unknown module", "RELAYHUB", "Echo", &unknownModule, 1000, "the module has not registered"},
      {"empty procedure", "RELAYHUB", "", ObjectModule(), 1000, "empty procedure name"},
      {"zero time-out", "RELAYHUB", "Echo", ObjectModule(), 0, "time-out must be a positive"},
  };
  for (const Case& c : cases) {
    CallResult r = Call(c.server, c.proc, {a.Integer(1)}, c.timeout, c.module);
    EXPECT_FALSE(r.ok) << c.what;
    // Looks for a part of the text, so the wording around it may change without breaking the test.
    EXPECT_NE(std::string::npos, r.error.find(c.error)) << c.what << ": " << r.error;
  }
  NvVarRec* results = nullptr;
  EXPECT_EQ(0, RPCExecWArgsVarRec(ObjectModule(), Short("RELAYHUB").get(), Short("Echo").get(), nullptr, 0, &results,
                                  1000, 0));
  // Here the argument run is the empty one (-1), which leaves the null results pointer as the
  // reason to refuse.
  EXPECT_EQ(0, RPCExecWArgsVarRec(ObjectModule(), Short("RELAYHUB").get(), Short("Echo").get(), nullptr, -1, nullptr,
                                  1000, 0));
  const NvVarRec one = a.Integer(1);
  // Values no run can have: -2 lies below the empty run's -1, and for INT32_MAX the count, one
  // more, does not fit an int32_t.
  for (const int32_t high : {-2, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(0, RPCExecWArgsVarRec(ObjectModule(), Short("RELAYHUB").get(), Short("Echo").get(), &one, high,
                                    &results, 1000, 0))
        << high;
    EXPECT_NE(nullptr, std::strstr(NvGetLastError(), "invalid argument run")) << high;
  }
}

TEST_F(RoundTrip, UnsupportedTagsFailTheCall) {
  Args a;
  for (uint8_t tag : {5, 8, 9, 10, 13, 14, 15, 17, 255}) {
    // The bad value follows a good one, so the error must name index 1, counted from zero.
    CallResult r = Call("RELAYHUB", "Echo", {a.Integer(1), a.Word(tag, 0)});
    EXPECT_FALSE(r.ok) << int{tag};
    EXPECT_EQ("argument 1 has the unsupported type tag " + std::to_string(tag), r.error);
  }
}

TEST_F(RoundTrip, NotInitialisedCallsFailUntilTheNextInit) {
  RPCFinalize();
  CallResult r = Call("RELAYHUB", "Station");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(std::string::npos, r.error.find("not initialised")) << r.error;
  // The server kept running, so the same port serves again, and TearDown has an initialised client
  // to finalise.
  InitWith(ServerLine("RELAYHUB", server_->port()));
  EXPECT_TRUE(Call("RELAYHUB", "Station").ok);
}

TEST_F(RoundTrip, ObjectValuesNeedTheModulesProcedures) {
  Args a;
  CallResult sent = Call("RELAYHUB", "Echo", {a.Object({"S", "D"})}, 1000, PlainModule());
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ("object values need the module's read and write procedures", sent.error);
  CallResult received = Call("RELAYHUB", "Build", {}, 1000, PlainModule());
  EXPECT_FALSE(received.ok);
  EXPECT_EQ("object values need the module's read and write procedures", received.error);
  EXPECT_EQ(0, received.Count());  // refused before anything was sized
  // The same module succeeds without objects: the refusal depends on the values in the call, not
  // on the registration alone.
  CallResult plain = Call("RELAYHUB", "Echo", {a.Integer(3)}, 1000, PlainModule());
  EXPECT_TRUE(plain.ok) << plain.error;
}

TEST_F(RoundTrip, FailingObjectProceduresFailTheCallWithoutLeaks) {
  Args a;
  // With empty data the refused struc already fails on writing; with data "x", as below, it passes
  // the writing side and fails on reading.
  CallResult write = Call("RELAYHUB", "Echo", {a.Integer(1), a.Object({kRefusedStruc, ""})});
  EXPECT_FALSE(write.ok);
  EXPECT_EQ("the module's write procedure failed for argument 1", write.error);

  // The read procedure refuses the second result: the first stays for the caller to release, the third is 0.
  CallResult read = Call("RELAYHUB", "Echo", {a.String("kept"), a.Object({kRefusedStruc, "x"}), a.String("never")});
  EXPECT_FALSE(read.ok);
  EXPECT_EQ("the module's read procedure failed for result 1", read.error);
  // The count is 3 despite the failure, because the array is sized for all results before the
  // values are read into it.
  ASSERT_EQ(3, read.Count());
  EXPECT_EQ(NV_VK_STRING, read.results[0].VType);
  EXPECT_EQ("kept", TextOf(read.results[0].VString));
  EXPECT_EQ(NV_VK_INTEGER, read.results[1].VType);
  EXPECT_EQ(0, read.results[1].VWord);
  EXPECT_EQ(0, read.results[2].VWord);
}

TEST_F(RoundTrip, ReregisteringAModuleReplacesItsProcedures) {
  Args a;
  // The array procedure answers 1 but sizes nothing, so the call can fail properly only if the
  // array itself is checked and not just the answer.
  ASSERT_EQ(1, SetReadWritePersistentProcs(ObjectModule(), nullptr, nullptr, [](char**, int32_t) { return 1; },
                                           [](NvVarRec**, int32_t) { return 1; }, [](void**, int32_t) { return 1; }));
  CallResult r = Call("RELAYHUB", "Echo", {a.Integer(1)});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("the module could not size the result array", r.error);
  RegisterModules();
  EXPECT_TRUE(Call("RELAYHUB", "Echo", {a.Integer(1)}).ok);
  // A null module is refused even though null procedures were accepted above.
  EXPECT_EQ(0, SetReadWritePersistentProcs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RoundTrip, CallsFromSeveralThreadsShareOneServer) {
  constexpr int kThreads = 4, kCalls = 25;
  // One slot per thread, so counting needs no lock; the slots are read only after the joins.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      // Each thread has its own Args, whose containers are not synchronised.
      Args a;
      for (int i = 0; i < kCalls; ++i) {
        // The number is unique to thread and call, as kCalls stays below 1000: thread 2, call 7
        // sends 2007. A reply handed to the wrong caller is thus counted as a failure.
        CallResult r = Call("RELAYHUB", "Echo", {a.Integer(t * 1000 + i), a.String("thread text")});
        if (!r.ok || r.Count() != 2 || r.results[0].VInteger != t * 1000 + i) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::vector<int>(kThreads, 0), failures);
}

}  // namespace
