#include "tools/relayhub/requestlog.h"

#include <time.h>

namespace relayhub {

std::string RequestLog::Clean(std::string_view text, size_t maxLength) {
  std::string out;
  for (char c : text.substr(0, maxLength)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (text.size() > maxLength) out += "...";
  return out;
}

void RequestLog::Write(std::string_view station, std::string_view request, std::string_view outcome) {
  Line("[" + Clean(station, 64) + "] " + std::string(request) + ": " + Clean(outcome, 300));
}

void RequestLog::Note(std::string_view text) { Line(Clean(text, 300)); }

void RequestLog::Line(const std::string& text) {
  time_t now = time(nullptr);
  struct tm local;
  char stamp[32] = "";
  if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::lock_guard<std::mutex> hold(lock_);
  std::fprintf(out_, "relayhub %s %s\n", stamp, text.c_str());
  std::fflush(out_);
}

}  // namespace relayhub
