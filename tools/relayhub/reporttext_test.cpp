/*
 * Checks the report layout in both directions: the writer's exact bytes, the fields the parser
 * recovers from them, the conversion to Windows-1251, the texts the parser refuses and the
 * rounding-free money format.
 */
#include "tools/relayhub/reporttext.h"

#include <gtest/gtest.h>

#include "tools/relayhub/networktext.h"

namespace relayhub {
namespace {

TEST(ReportText, WritesTitleHeaderAndRowsWithEscapes) {
  // The old content must vanish from the expected text, which shows that the writer clears the
  // buffer it is given.
  std::string text = "left over from an earlier report";
  ReportWriter report(text);
  report.Text("rkOrders");
  report.Text("3");
  report.EndLine();
  report.Columns("Id Name");
  report.Integer(1);
  report.Utf8("tab\there");
  report.EndLine();
  report.Integer(2);
  report.Utf8("line\nbreak\r and \\ slash");
  report.EndLine();
  report.Integer(3);
  report.Empty();
  report.EndLine();
  report.Integer(-4);
  report.Money(-5);
  report.EndLine();
  // Six lines were ended; the title and column lines do not count as rows.
  EXPECT_EQ(report.RowCount(), 4u);
  EXPECT_EQ(text, "rkOrders\t3\nId\tName\n1\ttab\\there\n2\tline\\nbreak\\r and \\\\ slash\n3\t\n-4\t-0.05\n");
  ParsedReport parsed = ParseReportText(text);
  EXPECT_EQ(parsed.title, (std::vector<std::string>{"rkOrders", "3"}));
  EXPECT_EQ(parsed.columns, (std::vector<std::string>{"Id", "Name"}));
  ASSERT_EQ(parsed.rows.size(), 4u);
  EXPECT_EQ(parsed.rows[0][1], "tab\there");
  EXPECT_EQ(parsed.rows[1][1], "line\nbreak\r and \\ slash");
  EXPECT_EQ(parsed.rows[2][1], "");
}

TEST(ReportText, ConvertsValuesFromUtf8ToWindows1251) {
  std::string text;
  ReportWriter report(text);
  report.Text("rkPersonal");
  report.EndLine();
  report.Columns("Name");
  report.Utf8("Щи ёж €");
  report.EndLine();
  // A character outside the page and malformed UTF-8 both become '?'.
  report.Utf8("日\xC3");
  report.EndLine();
  ParsedReport parsed = ParseReportText(text);
  EXPECT_EQ(parsed.rows[0][0], "\xD9\xE8 \xB8\xE6 \x88");
  // The lone 0xC3 opens a two-byte sequence that never continues, so it gives one '?' of its own.
  EXPECT_EQ(parsed.rows[1][0], "??");
  EXPECT_EQ(ToNetworkText("Щи ёж € 日\xC3"), "\xD9\xE8 \xB8\xE6 \x88 ??");
}

TEST(ReportText, ParserRejectsBrokenTexts) {
  // In order: empty text, no column line, no final LF, one field for two columns, an unknown
  // escape, a backslash at the line's end, a bare CR.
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
  // The magnitude here is one more than INT64_MAX, so a plain signed negation would overflow.
  EXPECT_EQ(FormatMoney(INT64_MIN), "-92233720368547758.08");
}

}  // namespace
}  // namespace relayhub
