/*
 * Appends typed values to the caller's buffer as tab-separated fields, and splits a finished text
 * back into unescaped fields. In the writer, a field method calls Separate first, which adds a tab
 * unless the line is still empty of fields; EndLine resets that state. The parser undoes exactly
 * the escapes that EscapeOf makes, so the two lists of escapes have to change together.
 */
#include "tools/relayhub/reporttext.h"

#include <charconv>

#include "tools/relayhub/networktext.h"

namespace relayhub {

namespace {

// The escape of a byte of a field, or null when it stands for itself.
const char* EscapeOf(char c) {
  switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return nullptr;
  }
}

void AppendByte(std::string& out, char c) {
  if (const char* escape = EscapeOf(c)) out.append(escape, 2);
  else out += c;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view field) {
  for (char c : field) AppendByte(out, c);
}

// The magnitude is taken in unsigned arithmetic because INT64_MIN has no positive int64_t
// counterpart. The sign is written apart from the digits since -5 / 100 is 0 and would lose it: -5
// gives '-', "0", '.', '0', '5'.
void AppendMoney(std::string& out, int64_t kopecks) {
  const uint64_t magnitude = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
  if (kopecks < 0) out += '-';
  out.append(digits, end);
  out += '.';
  out += static_cast<char>('0' + magnitude % 100 / 10);
  out += static_cast<char>('0' + magnitude % 10);
}

std::string FormatMoney(int64_t kopecks) {
  std::string out;
  AppendMoney(out, kopecks);
  return out;
}

void ReportWriter::Text(std::string_view text) {
  Separate();
  AppendEscaped(out_, text);
}

void ReportWriter::Utf8(std::string_view utf8) {
  Separate();
  for (size_t at = 0; at < utf8.size();) {
    // ASCII is the same in both; only the rest is looked up.
    if (static_cast<unsigned char>(utf8[at]) < 0x80) AppendByte(out_, utf8[at++]);
    else out_ += NextNetworkByte(utf8, at);  // no byte above ASCII needs an escape
  }
}

void ReportWriter::Integer(int64_t value) {
  Separate();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void ReportWriter::Money(int64_t kopecks) {
  Separate();
  AppendMoney(out_, kopecks);
}

// Writes straight to the buffer without Separate, so it has to start on a fresh line. Two blanks
// in a row would become an empty column name.
void ReportWriter::Columns(std::string_view blankSeparated) {
  for (char c : blankSeparated) out_ += c == ' ' ? '\t' : c;
  EndLine();
}

void ReportWriter::EndLine() {
  out_ += '\n';
  atLineStart_ = true;
  ++lines_;
}

namespace {

// Starts with one field, so n tabs give n + 1 fields and an empty line gives one empty field: that
// is how an empty value in a one-column report reads back.
std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      if (i + 1 >= line.size()) throw ReportFormatError("report line ends inside an escape");
      char e = line[++i];
      if (e == '\\') fields.back() += '\\';
      else if (e == 't') fields.back() += '\t';
      else if (e == 'n') fields.back() += '\n';
      else if (e == 'r') fields.back() += '\r';
      else throw ReportFormatError("report line holds an unknown escape");
    } else if (c == '\r') {
      throw ReportFormatError("report line holds an unescaped CR");
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

ParsedReport ParseReportText(std::string_view text) {
  // This check also guarantees that the search for '\n' below finds one for the last line, so end
  // is never npos.
  if (text.empty() || text.back() != '\n') throw ReportFormatError("report text does not end with a line end");
  std::vector<std::vector<std::string>> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    lines.push_back(SplitLine(text.substr(start, end - start)));
    start = end + 1;
  }
  if (lines.size() < 2) throw ReportFormatError("report text lacks its header line");
  ParsedReport report;
  report.title = std::move(lines[0]);
  report.columns = std::move(lines[1]);
  for (size_t i = 2; i < lines.size(); ++i) {
    // Row numbers in the message count from 1 after the two heading lines: lines[2] is row 1.
    if (lines[i].size() != report.columns.size())
      throw ReportFormatError("report row " + std::to_string(i - 1) + " has " + std::to_string(lines[i].size()) +
                              " fields for " + std::to_string(report.columns.size()) + " columns");
    report.rows.push_back(std::move(lines[i]));
  }
  return report;
}

}  // namespace relayhub
