// The orbstream program through a POSIX shell: exit statuses and the pipe from dump to build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "monitor/hallplanitems_testing.h"

namespace orbstream {
namespace {

const std::string kWorkedExample = monitor::testing::HallPlanWorkedExample();

// Runs the command in a shell and gives its exit status, or -1 when no pipe opens or the shell
// ends by a signal. Reading to end of file before pclose keeps a long output from blocking the
// child on a full pipe.
int Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OrbstreamProgram, ExitStatusesAndTheRoundTrip) {
  const std::string dir = testing::TempDir();
  const std::string input = dir + "/orbstream_worked.bin";
  std::ofstream(input, std::ios::binary) << kWorkedExample;
  // The failure below must name offset 110, which is the size of this cut copy.
  std::ofstream(dir + "/orbstream_cut.bin", std::ios::binary) << kWorkedExample.substr(0, 110);
  const std::string bin = ORBSTREAM_BINARY;
  std::string out;
  EXPECT_EQ(Shell(bin + " --help", &out), 0);
  EXPECT_NE(out.find("usage: orbstream dump"), std::string::npos);
  // Status 2 stands for a bad command line, status 1 for a stream that does not read.
  EXPECT_EQ(Shell(bin + " 2>/dev/null"), 2);
  EXPECT_EQ(Shell(bin + " frobnicate 2>/dev/null"), 2);
  EXPECT_EQ(Shell(bin + " dump --bogus " + input + " 2>/dev/null"), 2);
  for (const char* raw : {"", " --raw"}) {
    EXPECT_EQ(Shell(bin + " dump" + raw + " " + dir + "/orbstream_cut.bin 2>&1", &out), 1) << raw;
    EXPECT_NE(out.find("offset 110: Stream read error"), std::string::npos) << out;
  }
  // A pipeline's status is that of its last command, so 0 speaks for build alone; comparing the
  // bytes covers dump as well.
  EXPECT_EQ(Shell(bin + " dump " + input + " | " + bin + " build -", &out), 0);
  EXPECT_EQ(out, kWorkedExample);
  EXPECT_EQ(Shell(bin + " dump --raw < " + input + " | " + bin + " build", &out), 0);
  EXPECT_EQ(out, kWorkedExample);
}

}  // namespace
}  // namespace orbstream
