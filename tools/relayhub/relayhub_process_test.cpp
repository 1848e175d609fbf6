// The real relayhub binary on a free loopback port, called through the kernel's client half.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "heap_module.h"
#include "norvane.h"
#include "tools/relayhub/networktext.h"
#include "tools/relayhub/reporttext.h"
#include "tools/relayhub/testdir.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so relayhub starts with the
// test's own environment.
extern char** environ;

namespace relayhub {
namespace {

// ---- The test's client module, on the heap module's sizing procedures --------------------------------------

int gModule;  // its address identifies the test's module to the kernel

// Builds a length-prefixed text: "RELAYHUB" becomes 9 bytes, the first holding 8. One byte holds
// the length, so the text may have at most 255 bytes.
std::vector<unsigned char> Short(const std::string& text) {
  std::vector<unsigned char> bytes(1 + text.size());
  bytes[0] = static_cast<unsigned char>(text.size());
  std::memcpy(bytes.data() + 1, text.data(), text.size());
  return bytes;
}

// Argument values that own their texts.
class KernelArgs {
 public:
  // Only the texts were allocated, by MakeText in Text(), so integers are skipped here.
  ~KernelArgs() {
    for (NvVarRec& v : values_)
      if (v.VType == NV_VK_STRING) nvheap::FreeText(v.VString);
  }
  KernelArgs& Integer(int32_t value) {
    NvVarRec v{};
    v.VWord = 0;
    v.VInteger = value;
    v.VType = NV_VK_INTEGER;
    values_.push_back(v);
    return *this;
  }
  KernelArgs& Text(const std::string& text) {
    NvVarRec v{};
    v.VString = nvheap::MakeText(text);
    v.VType = NV_VK_STRING;
    values_.push_back(v);
    return *this;
  }
  // The reference and the text pointers in its elements are good only while this object lives. The
  // tests build it inside the Call expression, which keeps it until Call has returned.
  const std::vector<NvVarRec>& values() const { return values_; }

 private:
  std::vector<NvVarRec> values_;
};

struct Answer {
  bool ok = false;
  std::string error;
  std::vector<NvVarRec> values;  // copies of the result elements (texts already read out below)
  std::vector<std::string> texts;
};

// Makes one call to the server named RELAYHUB and copies the outcome out of the kernel's result
// array. A refused call is not a test failure here: it comes back with ok false and the message in
// error.
Answer Call(const std::string& proc, const KernelArgs& args) {
  NvVarRec* results = nullptr;
  Answer answer;
  // The count goes over as the highest index, so two arguments are passed as 1 and none as -1. The
  // temporaries made by Short live until the whole call expression ends.
  answer.ok = RPCExecWArgsVarRec(&gModule, Short("RELAYHUB").data(), Short(proc).data(), args.values().data(),
                                 static_cast<int32_t>(args.values().size()) - 1, &results, 30000, 0) == 1;
  answer.error = NvGetLastError();
  for (intptr_t i = 0; i < nvheap::ArrayLength(results); ++i) {
    answer.values.push_back(results[i]);
    const NvVarRec& v = results[i];
    // Texts are copied before ReleaseValues gives the array back. Non-text elements add an empty
    // string, so texts[i] still belongs to values[i].
    answer.texts.push_back(v.VType == NV_VK_STRING ? nvheap::TextOf(v.VString) : std::string());
  }
  nvheap::ReleaseValues(&results);
  return answer;
}

// ---- The relayhub process -----------------------------------------------------------------------------------

pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile) {
  std::vector<char*> argv;
  std::string program = RELAYHUB_BINARY;
  argv.push_back(program.data());
  // posix_spawn takes pointers to non-const characters, hence the copies. All strings are in place
  // before the first pointer is taken, because growing the vector later could move them.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output and errors are opened separately on the same file. O_APPEND makes each write go to the
  // end, so the two streams do not overwrite each other.
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Callers must check for a pid above 0 before using it, because kill with -1 signals every
  // process the user may signal.
  return rc == 0 ? pid : -1;
}

// Blocks until the process ends and reaps it. An exit code comes back as 0 or more, a death by
// signal as the negated number (SIGKILL gives -9), and -1000 means waitpid itself failed.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A file that is missing or cannot be opened reads as an empty text, which AwaitPort takes as "not
// written yet".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Waits (bounded) until the server has written its port, or has ended.
uint16_t AwaitPort(pid_t pid, const std::string& portFile) {
  // 1500 attempts with 20 ms between them bound the wait at about 30 seconds. A result of 0 stands
  // for failure, since a listening server has a real port number.
  for (int attempt = 0; attempt < 1500; ++attempt) {
    std::string text = ReadFile(portFile);
    if (!text.empty()) return static_cast<uint16_t>(std::stoi(text));
    int status = 0;
    // WNOHANG only looks, so a server that ended early is noticed at once instead of after the
    // full wait.
    if (waitpid(pid, &status, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Runs one server from start to SIGTERM. Port 0 lets the system choose a free port, which the test
// learns from the port file and then passes to the kernel. The log is checked last, once the
// process has ended.
TEST(RelayhubProcess, ServesTheKernelsClientAndStopsCleanlyOnSigterm) {
  TestDir dir;
  std::string log = dir.File("relayhub.log");
  pid_t pid = Spawn({"--port", "0", "--port-file", dir.File("port"), "--db", dir.File("hub.db")}, log);
  ASSERT_GT(pid, 0);
  uint16_t port = AwaitPort(pid, dir.File("port"));
  // ASSERT_NE leaves the test at once, so a server that is still running without a port is stopped
  // first.
  if (port == 0) kill(pid, SIGKILL);
  ASSERT_NE(port, 0) << ReadFile(log);

  ASSERT_EQ(1, nvheap::Register(&gModule));
  std::string servers = "RELAYHUB=127.0.0.1:" + std::to_string(port);
  // The address is known only now that the port is, and it has to be in the environment before
  // RPCInit starts the client.
  setenv("NORVANE_SERVERS", servers.c_str(), 1);
  ASSERT_EQ(1, RPCInit(Short("Orbix").data(), ""));

  EXPECT_TRUE(Call("RefCanLoadCollections", KernelArgs().Text("7.1.18.10").Integer(5)).ok);
  Answer refused = Call("RefCanLoadCollections", KernelArgs().Text("7.0").Integer(5));
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("client version 7.0 is not supported"), std::string::npos) << refused.error;

  Answer dates = Call("RPCGetMonReport", KernelArgs().Integer(0));
  ASSERT_TRUE(dates.ok) << dates.error;
  ASSERT_EQ(dates.values.size(), 1u);
  EXPECT_EQ(dates.values[0].VType, NV_VK_STRING);
  EXPECT_EQ(ParseReportText(dates.texts[0]).rows.size(), 3u);

  // This kind answers two elements: the report text and an integer with the number of rows. Both
  // must say 10.
  Answer positions = Call("RPCGetMonReport", KernelArgs().Integer(22).Integer(1));
  ASSERT_TRUE(positions.ok) << positions.error;
  ASSERT_EQ(positions.values.size(), 2u);
  EXPECT_EQ(positions.values[1].VType, NV_VK_INTEGER);
  EXPECT_EQ(positions.values[1].VInteger, 10);
  EXPECT_EQ(ParseReportText(positions.texts[0]).rows.size(), 10u);

  // A hall plan payload of 6 MB: the 1920x1080 picture with its label collection.
  Answer picture = Call("RPCGetMonReport", KernelArgs().Integer(14).Integer(1).Integer(7).Text("/tmp/"));
  ASSERT_TRUE(picture.ok) << picture.error;
  ASSERT_EQ(picture.values.size(), 1u);
  // The pixels alone take 1920 * 1080 * 3 = 6,220,800 bytes. The payload must be larger because it
  // also carries the labels.
  EXPECT_GT(picture.texts[0].size(), 1920u * 1080u * 3u);
  // The class name is stored with its length in front: \x0e is 14, the number of characters in
  // THallPlanItems.
  EXPECT_NE(picture.texts[0].find("\x0eTHallPlanItems"), std::string::npos);

  // The first text must come back unchanged in the report's second column. The second is a marker
  // that the log check below must not find.
  Answer message = Call("RPCGetMonReport", KernelArgs().Integer(18).Text(ToNetworkText("Бар")).Text("private words"));
  ASSERT_TRUE(message.ok) << message.error;
  EXPECT_EQ(ParseReportText(message.texts[0]).rows.at(0).at(1), ToNetworkText("Бар"));
  RPCFinalize();

  ASSERT_EQ(0, kill(pid, SIGTERM));
  // Exit code 0 shows that the server handled the signal. Had SIGTERM simply killed it, ExitCodeOf
  // would give -15.
  EXPECT_EQ(ExitCodeOf(pid), 0);

  // One line per request, and no argument text in the log.
  std::string lines = ReadFile(log);
  // The refused call is logged as well, so two lines are expected. The four report requests are
  // kinds 0, 22, 14 and 18.
  EXPECT_EQ(CountOf(lines, "] RefCanLoadCollections,"), 2u) << lines;
  EXPECT_EQ(CountOf(lines, "] RPCGetMonReport "), 4u) << lines;
  EXPECT_EQ(CountOf(lines, "private words"), 0u) << lines;
  EXPECT_NE(lines.find("stopping on SIGTERM"), std::string::npos) << lines;
}

// Runs relayhub with command lines that make it end by itself, which matters because ExitCodeOf
// waits without a limit. Code 0 is for help, 2 for a rejected command line and 1 for a start that
// fails after the options were accepted.
TEST(RelayhubProcess, CommandLineOutcomes) {
  TestDir dir;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* output;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "usage: relayhub"},
      {{"--port", "70000"}, 2, "--port needs a number from 0 to 65535"},
      {{"--verbose"}, 2, "unknown option --verbose"},
      {{"--db"}, 2, "--db needs a value"},
      {{"--port", "0", "--db", dir.File("missing/folder/hub.db")}, 1, "cannot open database"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case has its own log. Spawn appends, so in a shared file the output of an earlier case
    // could satisfy a later check.
    std::string log = dir.File("case" + std::to_string(i) + ".log");
    pid_t pid = Spawn(cases[i].args, log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitCodeOf(pid), cases[i].exitCode) << cases[i].output;
    EXPECT_NE(ReadFile(log).find(cases[i].output), std::string::npos) << ReadFile(log);
  }
}

}  // namespace
}  // namespace relayhub
