/*
 * Tests how the library's init functions take server names and limits from the environment and
 * from INI files. It judges the outcome by making calls: the fixture offers one live server and
 * one port with no server of its own, so whether a call succeeds tells which source supplied the
 * address. Environment variables and the library's state are process-wide, so the fixture clears
 * the variables around each test and finalizes the library after it.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "norvane.h"
#include "netlibs/norvane/test_support.h"

namespace {

using namespace nvtest;

// Any further variable that a test sets belongs in this list, or it will leak into the tests that
// follow.
const char* const kEnvNames[] = {"NORVANE_SERVERS", "NORVANE_CONFIG", "NORVANE_MAX_TIMEOUT_MS",
                                 "NORVANE_MAX_FRAME_BYTES"};

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Also cleared before the test, so that values from the shell that started it have no effect.
    for (const char* n : kEnvNames) UnsetEnv(n);
    RegisterModules();
    live_ = std::make_unique<TestServer>();
    dead_ = UnusedPort();
  }
  void TearDown() override {
    for (const char* n : kEnvNames) UnsetEnv(n);
    // Runs while the live server still exists, since live_ is destroyed only with the fixture.
    RPCFinalize();
  }
  // True when NAME reaches the live server.
  static bool Reaches(const std::string& name) {
    // False for an unknown name and for a failed call alike, so it cannot tell the two apart.
    CallResult r = Call(name, "Station");
    return r.ok;
  }
  std::string LiveAddress() const { return "127.0.0.1:" + std::to_string(live_->port()); }
  std::string DeadAddress() const { return "127.0.0.1:" + std::to_string(dead_); }

  std::unique_ptr<TestServer> live_;
  uint16_t dead_ = 0;
};

TEST_F(Settings, EmptyStationNameIsRefused) {
  // A zero first byte makes the station name empty.
  const unsigned char empty[1] = {0};
  EXPECT_EQ(0, RPCInit(empty, ""));
  EXPECT_EQ("the station name is empty", std::string(NvGetLastError()));
  EXPECT_EQ(0, RPCInitEx(nullptr, nullptr));
  EXPECT_FALSE(Reaches("ANY"));
}

TEST_F(Settings, InitReadsTheEnvironmentAndItsConfigFile) {
  // The lower-case section name, the indented key and the blanks around '=' exercise the trimming
  // and the case folding.
  TempFile file("[norvane]\n  Second = " + LiveAddress() + "\n");
  // Covers outer blanks and an empty item between two separators. Third only has to parse as a
  // bracketed IPv6 address; it is never called.
  SetEnv("NORVANE_SERVERS", (" First=" + LiveAddress() + " ; ;Third=[::1]:1 ").c_str(), 1);
  SetEnv("NORVANE_CONFIG", file.path().c_str(), 1);
  ASSERT_EQ(1, RPCInit(Short("Orbix").get(), "")) << NvGetLastError();
  EXPECT_TRUE(Reaches("FIRST"));
  EXPECT_TRUE(Reaches("second"));
  EXPECT_FALSE(Reaches("Fourth"));
}

TEST_F(Settings, InitExPrefersItsFileAndFallsBackToTheEnvironment) {
  // The same name in both places: the file's address wins. A name only in the environment still resolves.
  SetEnv("NORVANE_SERVERS", ("RELAYHUB=" + DeadAddress() + ";ONLYENV=" + LiveAddress()).c_str(), 1);
  // Only RelayHub under [NORVANE] may count. The entry under [Config] is outside the section, the
  // later relayhub is a duplicate that loses, and [Other] ends the section, so ONLYENV keeps its
  // address from the environment.
  TempFile file("[Config]\nServer=RELAYHUB\nRELAYHUB=" + DeadAddress() + "\n; comment\n[NORVANE]\nRelayHub=" +
                LiveAddress() + "\nrelayhub=" + DeadAddress() + "\n[Other]\nONLYENV=" + DeadAddress() + "\n");
  ASSERT_EQ(1, RPCInitEx(Short("Orbix").get(), file.path().c_str())) << NvGetLastError();
  EXPECT_TRUE(Reaches("RELAYHUB"));
  EXPECT_TRUE(Reaches("ONLYENV"));
}

TEST_F(Settings, MissingFileIsNotFatal) {
  SetEnv("NORVANE_SERVERS", ("RELAYHUB=" + LiveAddress()).c_str(), 1);
  ASSERT_EQ(1, RPCInitEx(Short("Orbix").get(), "/nonexistent/orbelin.ini")) << NvGetLastError();
  EXPECT_TRUE(Reaches("RELAYHUB"));
  SetEnv("NORVANE_CONFIG", "/nonexistent/either.ini", 1);
  // Succeeds because NORVANE_SERVERS still names a server; the missing file adds nothing.
  EXPECT_EQ(1, RPCInit(Short("Orbix").get(), ""));
}

TEST_F(Settings, MalformedSettingsFailTheInit) {
  struct Case {
    const char* env;
    const char* value;
    const char* error;
  };
  // The errors are matched as substrings because the full message starts with the origin. The
  // value 65536 is one above the highest port, and "::1:5000" lacks the brackets an IPv6 address
  // needs.
  const Case cases[] = {
      {"NORVANE_SERVERS", "RELAYHUB", "\"RELAYHUB\" is not NAME=host:port"},
      {"NORVANE_SERVERS", "RELAYHUB=localhost", "is not NAME=host:port"},
      {"NORVANE_SERVERS", "RELAYHUB=host:0", "is not NAME=host:port"},
      {"NORVANE_SERVERS", "RELAYHUB=host:65536", "is not NAME=host:port"},
      {"NORVANE_SERVERS", "RELAYHUB=::1:5000", "is not NAME=host:port"},
      {"NORVANE_SERVERS", "=host:5000", "is not NAME=host:port"},
      {"NORVANE_MAX_TIMEOUT_MS", "0", "longest time-out"},
      {"NORVANE_MAX_TIMEOUT_MS", "12ms", "longest time-out"},
      {"NORVANE_MAX_FRAME_BYTES", "10", "frame limit"},
  };
  for (const Case& c : cases) {
    SetEnv(c.env, c.value, 1);
    EXPECT_EQ(0, RPCInit(Short("Orbix").get(), "")) << c.value;
    EXPECT_NE(std::string::npos, std::string(NvGetLastError()).find(c.error)) << NvGetLastError();
    // Otherwise the bad value would still be there to fail the next case.
    UnsetEnv(c.env);
  }
  TempFile bad("[Norvane]\nMaxTimeoutMs=-5\n");
  EXPECT_EQ(0, RPCInitEx(Short("Orbix").get(), bad.path().c_str()));
  // At 2097152 bytes this is twice kMaxIniFileBytes. The content is one long comment line and
  // names no server, so the init would fail anyway; the check of the message proves that the size
  // was the reason.
  TempFile huge(std::string(2 << 20, ';'));
  EXPECT_EQ(0, RPCInitEx(Short("Orbix").get(), huge.path().c_str()));
  EXPECT_NE(std::string::npos, std::string(NvGetLastError()).find("larger than")) << NvGetLastError();
}

TEST_F(Settings, AnInitThatNamesNoServerFailsAndKeepsTheEarlierOne) {
  InitWith(ServerLine("KEPT", live_->port()));
  // The section is valid and sets a limit but names no server, and Server=RELAYHUB lies outside
  // it.
  TempFile noNames("[Config]\nServer=RELAYHUB\n[Norvane]\nMaxTimeoutMs=100\n");
  const std::string withoutNames = noNames.path();
  const std::string fromFile = " nor NORVANE_SERVERS or NORVANE_CONFIG names a server";
  const struct {
    std::string file;  // empty: RPCInit
    std::string error;
  } cases[] = {
      {"", "no server names: neither NORVANE_SERVERS nor NORVANE_CONFIG names a server"},
      {"/nonexistent/orbelin.ini",
       "no server names: neither the [Norvane] section of /nonexistent/orbelin.ini" + fromFile},
      {withoutNames, "no server names: neither the [Norvane] section of " + withoutNames + fromFile},
  };
  SetEnv("NORVANE_CONFIG", "/nonexistent/either.ini", 1);  // an environment setting that names no server either
  for (const auto& c : cases) {
    const int32_t ready = c.file.empty() ? RPCInit(Short("Orbix").get(), "")
                                         : RPCInitEx(Short("Orbix").get(), c.file.c_str());
    EXPECT_EQ(0, ready) << c.file;
    EXPECT_EQ(c.error, NvGetLastError());
    // The failed init must leave the names of the earlier one in use.
    EXPECT_TRUE(Reaches("KEPT")) << c.file;
  }
}

// Sources are merged only within one init. A new successful init starts afresh, so OLD no longer
// resolves although its server is still running.
TEST_F(Settings, ReinitialisingReplacesTheNames) {
  InitWith(ServerLine("OLD", live_->port()));
  EXPECT_TRUE(Reaches("OLD"));
  InitWith(ServerLine("NEW", live_->port()));
  EXPECT_FALSE(Reaches("OLD"));
  EXPECT_TRUE(Reaches("NEW"));
}

}  // namespace
