// The one layout of every report text (REPORTS.md):
//   line 1: the report kind's name, then the kind's arguments, tab-separated
//   line 2: the column names, tab-separated
//   then one line per row, one value per column, tab-separated
// Every line ends with LF. Inside a field a backslash, tab, LF and CR are written as \\ \t \n \r; nothing else is
// escaped. The text is in Windows-1251.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace relayhub {

// Writes one report text into a buffer of the caller's, which it empties first and whose capacity it keeps (a
// caller that keeps the buffer makes no allocation per report): fields are added to the current line, the first
// without a tab before it, and EndLine ends the title line, the column line and each row.
class ReportWriter {
 public:
  explicit ReportWriter(std::string& out) : out_(out) { out_.clear(); }

  // A field that is Windows-1251 already (the title's arguments, as they came).
  void Text(std::string_view text);
  // A field of UTF-8 text (from the database), in Windows-1251.
  void Utf8(std::string_view utf8);
  void Integer(int64_t value);
  void Money(int64_t kopecks);
  void Empty() { Separate(); }
  // The column line, from the names separated by blanks (ASCII names, nothing to escape); ends the line.
  void Columns(std::string_view blankSeparated);
  void EndLine();
  // Rows ended after the column line.
  size_t RowCount() const { return lines_ > 2 ? lines_ - 2 : 0; }

 private:
  void Separate() {
    if (!atLineStart_) out_ += '\t';
    atLineStart_ = false;
  }

  std::string& out_;
  bool atLineStart_ = true;
  size_t lines_ = 0;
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
void AppendMoney(std::string& out, int64_t kopecks);

}  // namespace relayhub
