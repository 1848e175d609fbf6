// Every report text and every refusal, byte for byte, as the sample restaurant answers a table of requests of
// every kind: the answers are pinned in testdata/report_texts.golden, so that a change of the report code that
// changes a single byte a client receives shows here. The golden file escapes backslashes and every byte outside
// printable ASCII (tabs and line ends of the texts included) as \xNN, one request per line. The hall plan's payload
// is pinned by its size and a hash; the time a message was stored, which is the clock's, is masked.
//
// RELAYHUB_WRITE_GOLDEN=FILE writes the answers to FILE instead of comparing them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Standart/comprw.h"
#include "tools/relayhub/reportkinds.h"
#include "tools/relayhub/reportservice.h"
#include "tools/relayhub/testdir.h"

namespace relayhub {
namespace reporttexts {  // named: the tests of this executable compile as one unit
namespace {

using Args = std::vector<CallValue>;
CallValue I(int64_t v) { return CallValue::OfInteger(v); }
CallValue T(std::string v) { return CallValue::OfText(std::move(v)); }

const std::string kGolden = std::string(ORB_SOURCE_DIR) + "/tools/relayhub/testdata/report_texts.golden";

// The requests, in the order they run (the messages' ids count up).
std::vector<Args> Requests() {
  std::vector<Args> requests = {
      {}, {T("2")}, {I(24)}, {I(-1)}, {I(255)},
      {I(rkCashDate)}, {I(rkCashDate), I(1)},
      {I(rkSendMessage), T("Bar"), T("Table 5 asks for the bill")},
      {I(rkSendMessage), T("\xC1\xE0\xF0"), T("tab\there, line\nthere, back\\slash")},
      {I(rkSendMessage), T(""), T("x")},
      {I(rkSendMessage), T("Bar"), T(std::string(1001, 'x'))},
      {I(rkSendMessage), I(1), T("x")},
      {I(rkSendMessage), T("Bar")},
      {I(rkPrintServ)}, {I(rkHallPlans)}, {I(rkPersonal)}, {I(rkGetCharset)}, {I(rkGetCharset), T("x")},
  };
  // The kinds of one id argument, over every id of the sample and a few that do not exist.
  const int kinds[] = {rkPeriod, rkOrders, rkBalance, rkOpenSum, rkWtSum, rkDishes, rkMoney, rkCheckList, rkPlan,
                       rkRegPersonal};
  for (int kind : kinds)
    for (int64_t date : {1, 2, 3, 99, 0})
      requests.push_back({I(kind), I(date)});
  for (int kind : {rkOrder, rkCheck})
    for (int64_t id = 0; id <= 12; ++id) requests.push_back({I(kind), I(id)});
  for (int kind : {rkHallTables, rkHallTblPosArray, rkHallTblPosBinArray})
    for (int64_t plan : {1, 2, 3, 4, -7}) requests.push_back({I(kind), I(plan)});
  for (int64_t table : {1, 5, 21, 22, 31, 99}) requests.push_back({I(rkHallPlanID), I(table)});
  for (int64_t type : {1, 2, 3, 4, 0})
    for (int64_t date : {1, 2, 3, 99}) requests.push_back({I(rkReportByType), I(type), I(date)});
  for (int64_t plan : {1, 2, 3, 4}) requests.push_back({I(rkHallPlan), I(plan), I(7), T("pics/")});
  const std::vector<Args> odd = {
      {I(rkOrders)}, {I(rkOrders), I(1), I(2)}, {I(rkOrders), T("1")}, {I(rkOrders), CallValue::OfOther(3)},
      {I(rkOrders), CallValue::OfInteger(2, 16)}, {I(rkPeriod), T("")}, {I(rkReportByType), I(1)},
      {I(rkHallPlan), I(1)}, {I(rkHallPlan), T("x"), I(7), T("/tmp/")}, {I(rkHallPlanID), T("5")},
  };
  requests.insert(requests.end(), odd.begin(), odd.end());
  return requests;
}

std::string Describe(const Args& args) {
  std::string text;
  for (const CallValue& v : args) {
    if (!text.empty()) text += ' ';
    if (v.type == CallValue::Type::Integer) text += "i" + std::to_string(v.tag) + ":" + std::to_string(v.integer);
    else if (v.type == CallValue::Type::Text) text += "t:" + std::to_string(v.text.size());
    else text += "o" + std::to_string(v.tag);
  }
  return text;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string Escaped(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One line per request: what was asked, then what came back.
std::vector<std::string> Answers() {
  TestDir dir;
  HubDatabase db(dir.File("hub.db"));
  ReportService service(db);
  // The time a message was stored, as rkSendMessage shows it.
  const std::regex sentAt("\\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t");
  std::vector<std::string> lines;
  for (const Args& args : Requests()) {
    std::string answer;
    try {
      ReportResult result = service.Run(args);
      const int64_t kind = args.empty() ? -1 : args[0].integer;
      if (kind == rkHallPlan) {
        answer = "payload " + std::to_string(result.text.size()) + " bytes, hash " + std::to_string(Fnv1a(result.text));
      } else if (kind == rkSendMessage) {
        answer = "text " + std::regex_replace(result.text, sentAt, "\t(sent)\t");
      } else {
        answer = "text " + result.text;
      }
      if (result.code) answer += " | code " + std::to_string(*result.code);
    } catch (const CallError& e) {
      answer = std::string("refused ") + e.what();
    }
    lines.push_back(Escaped(Describe(args) + " => " + answer));
  }
  return lines;
}

TEST(ReportTexts, EveryAnswerStaysByteForByte) {
  standart::LoadCompRW();
  const std::vector<std::string> answers = Answers();
  standart::UnloadCompRW();
  if (const char* out = std::getenv("RELAYHUB_WRITE_GOLDEN")) {
    std::ofstream file(out, std::ios::binary);
    for (const std::string& line : answers) file << line << '\n';
    GTEST_SKIP() << "wrote " << answers.size() << " answers to " << out;
  }
  std::ifstream golden(kGolden, std::ios::binary);
  ASSERT_TRUE(golden) << kGolden;
  std::vector<std::string> expected;
  for (std::string line; std::getline(golden, line);) expected.push_back(line);
  ASSERT_EQ(answers.size(), expected.size());
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], expected[i]) << "request " << i;
}

}  // namespace
}  // namespace reporttexts
}  // namespace relayhub
