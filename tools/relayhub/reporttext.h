// The one layout of every report text (REPORTS.md):
//   line 1: the report kind's name, then the kind's arguments, tab-separated
//   line 2: the column names, tab-separated
//   then one line per row, one value per column, tab-separated
// Every line ends with LF. Inside a field a backslash, tab, LF and CR are written as \\ \t \n \r; nothing else is
// escaped. The text is in Windows-1251.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace relayhub {

class ReportText {
 public:
  // title: the kind's name and its arguments, already in Windows-1251. columns: ASCII names.
  ReportText(std::vector<std::string> title, std::initializer_list<std::string_view> columns);

  // Adds one row of UTF-8 values, one per column (raises std::logic_error on another count).
  void AddRow(const std::vector<std::string>& utf8Values);
  size_t RowCount() const { return rows_; }
  size_t ColumnCount() const { return columns_; }
  // The finished text in Windows-1251.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  size_t columns_;
  size_t rows_ = 0;
};

// A report text split back into its fields (unescaped, still Windows-1251).
struct ParsedReport {
  std::vector<std::string> title;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

class ReportFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a report text; raises ReportFormatError for a text that breaks the layout (missing lines or final LF,
// a row with another field count than the header, an unknown escape).
ParsedReport ParseReportText(std::string_view text);

// Appends the field with its escapes.
void AppendEscaped(std::string& out, std::string_view field);
// Kopecks as roubles with two decimals and a '.' separator: 123450 -> "1234.50", -5 -> "-0.05".
std::string FormatMoney(int64_t kopecks);

}  // namespace relayhub
