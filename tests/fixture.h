// A loaded library, a monitor server on a free loopback port and a configuration file naming it. The report
// procedure can be changed per test; by default it echoes the arguments it received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "tests/host.h"
#include "tests/servers.h"

namespace orbtest {

class MonitorTest : public testing::Test {
 protected:
  MonitorTest()
      : server_([this](const std::string& station, const std::vector<NvArg>& args, NvReply* reply) {
          KernelServer::Proc report;
          {
            std::lock_guard<std::mutex> g(reportLock_);
            report = report_;
          }
          report(station, args, reply);
        }) {
    SetReport(EchoReport);
  }

  void SetUp() override {
    server_.Start();
    config_ = dir_.File("hall.ini");
    WriteFile(config_, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", server_.Port()}}));
    host_ = std::make_unique<Host>();
  }

  void TearDown() override {
    host_->Close();
    EXPECT_TRUE(host_->Unload()) << "the library stayed loaded";
    host_.reset();
    server_.Stop();
  }

  void SetReport(KernelServer::Proc report) {
    std::lock_guard<std::mutex> g(reportLock_);
    report_ = std::move(report);
  }

  static void EchoReport(const std::string&, const std::vector<NvArg>& args, NvReply* reply) {
    const std::string text = Describe(args);
    NvReplyAddString(reply, text.data(), static_cast<int32_t>(text.size()));
  }

  // A configuration file beside the default one that names the same server.
  std::string OtherConfig(const std::string& name, const std::string& station) {
    const std::string path = dir_.File(name);
    WriteFile(path, ConfigText({{"Station", station}}, {{"RELAYHUB", server_.Port()}}));
    return path;
  }

  TempDir dir_;
  std::mutex reportLock_;
  KernelServer::Proc report_;
  MonitorServer server_;
  std::string config_;
  std::unique_ptr<Host> host_;
};

}  // namespace orbtest
