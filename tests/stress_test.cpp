// Many requests over three contexts against the demo central server: every answer must be the same as the first
// answer to the same request. Built to run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "tests/host.h"
#include "tests/servers.h"

namespace orbtest {
namespace {

TEST(Stress, AThousandRequestsOverThreeContexts) {
  TempDir dir;
  RelayHub hub(dir.Path());
  ASSERT_NE(hub.Port(), 0);
  std::vector<std::string> configs;
  for (const char* station : {"Bar1", "Bar2", "Hall"}) {
    configs.push_back(dir.File(std::string(station) + ".ini"));
    WriteFile(configs.back(), ConfigText({{"Station", station}}, {{"RELAYHUB", hub.Port()}}));
  }
  const struct {
    uint8_t kind;
    int32_t arg;  // -1: none
  } requests[] = {
      {ORB_RK_GET_CHARSET, -1}, {ORB_RK_CASH_DATE, -1},  {ORB_RK_ORDERS, 1},  {ORB_RK_ORDERS, 3},
      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 2},                {ORB_RK_WT_SUM, 2}, {ORB_RK_ORDER, 100000},
  };
  constexpr int kRequests = 1000;
  std::map<std::pair<int, int>, Result> first;
  Host host;
  for (int n = 0; n < kRequests; ++n) {
    const auto& rq = requests[n % std::size(requests)];
    const std::string& config = configs[(n / std::size(requests)) % configs.size()];
    Result r = rq.arg < 0 ? host.Report(config, rq.kind) : host.Report(config, rq.kind, {I(rq.arg)});
    auto [it, inserted] = first.emplace(std::make_pair(int(rq.kind), rq.arg), r);
    if (!inserted) {
      ASSERT_EQ(r.code, it->second.code) << "request " << n;
      ASSERT_EQ(r.text, it->second.text) << "request " << n;
    }
  }
  EXPECT_EQ(first.at({ORB_RK_GET_CHARSET, -1}).text, "rkGetCharset\nCharset\n1251\n");
  EXPECT_EQ(first.at({ORB_RK_ORDER, 100000}).text, "");
  EXPECT_GT(first.at({ORB_RK_HALL_TBL_POS_BIN_ARRAY, 2}).code, 0);
  host.Close();
  EXPECT_TRUE(host.Unload());
  EXPECT_EQ(hub.Stop(), 0);
}

}  // namespace
}  // namespace orbtest
