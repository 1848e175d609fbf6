#include "tools/relayhub/reporttext.h"

#include <cstdio>

#include "tools/relayhub/networktext.h"

namespace relayhub {

void AppendEscaped(std::string& out, std::string_view field) {
  for (char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::string FormatMoney(int64_t kopecks) {
  uint64_t magnitude = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", kopecks < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
  return buffer;
}

ReportText::ReportText(std::vector<std::string> title, std::initializer_list<std::string_view> columns)
    : columns_(columns.size()) {
  for (size_t i = 0; i < title.size(); ++i) {
    if (i) text_ += '\t';
    AppendEscaped(text_, title[i]);
  }
  text_ += '\n';
  bool first = true;
  for (std::string_view column : columns) {
    if (!first) text_ += '\t';
    first = false;
    AppendEscaped(text_, column);
  }
  text_ += '\n';
}

void ReportText::AddRow(const std::vector<std::string>& utf8Values) {
  if (utf8Values.size() != columns_) throw std::logic_error("report row has the wrong number of values");
  for (size_t i = 0; i < utf8Values.size(); ++i) {
    if (i) text_ += '\t';
    AppendEscaped(text_, ToNetworkText(utf8Values[i]));
  }
  text_ += '\n';
  ++rows_;
}

namespace {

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
    if (lines[i].size() != report.columns.size())
      throw ReportFormatError("report row " + std::to_string(i - 1) + " has " + std::to_string(lines[i].size()) +
                              " fields for " + std::to_string(report.columns.size()) + " columns");
    report.rows.push_back(std::move(lines[i]));
  }
  return report;
}

}  // namespace relayhub
