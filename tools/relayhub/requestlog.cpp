#include "tools/relayhub/requestlog.h"

#include <time.h>

namespace relayhub {

namespace {

// The line being made, kept per thread for its capacity.
thread_local std::string tLine;

void AppendClean(std::string& out, std::string_view text, size_t maxLength) {
  for (char c : text.substr(0, maxLength)) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  if (text.size() > maxLength) out.append("...", 3);
}

}  // namespace

std::string RequestLog::Clean(std::string_view text, size_t maxLength) {
  std::string out;
  AppendClean(out, text, maxLength);
  return out;
}

void RequestLog::Write(std::string_view station, std::string_view request, std::string_view outcome) {
  std::string& line = tLine;
  line.clear();
  line.push_back('[');
  AppendClean(line, station, 64);
  line.append("] ", 2);
  line.append(request.data(), request.size());
  line.append(": ", 2);
  AppendClean(line, outcome, 300);
  Line(line);
}

void RequestLog::Note(std::string_view text) { Line(Clean(text, 300)); }

void RequestLog::Line(std::string_view text) {
  std::lock_guard<std::mutex> hold(lock_);
  // The local time is worked out once per second: the time zone rules are the costly part of a line.
  const time_t now = time(nullptr);
  if (now != stampSecond_) {
    struct tm local;
    stamp_[0] = 0;
    if (localtime_r(&now, &local)) strftime(stamp_, sizeof stamp_, "%Y-%m-%d %H:%M:%S", &local);
    stampSecond_ = now;
  }
  std::fprintf(out_, "relayhub %s %.*s\n", stamp_, static_cast<int>(text.size()), text.data());
  std::fflush(out_);
}

}  // namespace relayhub
