#include "tools/relayhub/reporttext.h"

#include <gtest/gtest.h>

namespace relayhub {
namespace {

TEST(ReportText, WritesTitleHeaderAndRowsWithEscapes) {
  ReportText report({"rkOrders", "3"}, {"Id", "Name"});
  report.AddRow({"1", "tab\there"});
  report.AddRow({"2", "line\nbreak\r and \\ slash"});
  report.AddRow({"3", ""});
  EXPECT_EQ(report.Text(),
            "rkOrders\t3\nId\tName\n1\ttab\\there\n2\tline\\nbreak\\r and \\\\ slash\n3\t\n");
  ParsedReport parsed = ParseReportText(report.Text());
  EXPECT_EQ(parsed.title, (std::vector<std::string>{"rkOrders", "3"}));
  EXPECT_EQ(parsed.columns, (std::vector<std::string>{"Id", "Name"}));
  ASSERT_EQ(parsed.rows.size(), 3u);
  EXPECT_EQ(parsed.rows[0][1], "tab\there");
  EXPECT_EQ(parsed.rows[1][1], "line\nbreak\r and \\ slash");
  EXPECT_EQ(parsed.rows[2][1], "");
}

TEST(ReportText, ConvertsValuesFromUtf8ToWindows1251) {
  ReportText report({"rkPersonal"}, {"Name"});
  report.AddRow({"Щи ёж €"});
  ParsedReport parsed = ParseReportText(report.Text());
  EXPECT_EQ(parsed.rows[0][0], "\xD9\xE8 \xB8\xE6 \x88");
  // A character outside the page and malformed UTF-8 both become '?'.
  report.AddRow({"日\xC3"});
  EXPECT_EQ(ParseReportText(report.Text()).rows[1][0], "??");
}

TEST(ReportText, RejectsARowOfTheWrongWidth) {
  ReportText report({"rkPersonal"}, {"Id", "Name"});
  EXPECT_THROW(report.AddRow({"1"}), std::logic_error);
}

TEST(ReportText, ParserRejectsBrokenTexts) {
  for (const char* text : {"", "rkX\n", "rkX\nA\tB", "rkX\nA\tB\n1\n", "rkX\nA\n\\q\n", "rkX\nA\nx\\\n",
                           "rkX\nA\nx\ry\n"}) {
    EXPECT_THROW(ParseReportText(text), ReportFormatError) << text;
  }
}

TEST(ReportText, FormatsMoneyInRoubles) {
  EXPECT_EQ(FormatMoney(0), "0.00");
  EXPECT_EQ(FormatMoney(5), "0.05");
  EXPECT_EQ(FormatMoney(123450), "1234.50");
  EXPECT_EQ(FormatMoney(-5), "-0.05");
  EXPECT_EQ(FormatMoney(INT64_MIN), "-92233720368547758.08");
}

}  // namespace
}  // namespace relayhub
