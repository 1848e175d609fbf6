// One line per request on a stream (stderr in the program): time, station, procedure, what was asked and the
// outcome. Argument texts are never written; outside texts are cut and their control characters replaced, so a
// caller cannot forge lines. Thread-safe.
#pragma once

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace relayhub {

class RequestLog {
 public:
  explicit RequestLog(std::FILE* out) : out_(out) {}

  // request: the procedure and what was asked ("RPCGetMonReport rkOrders, 1 argument"); outcome: "ok, 812 bytes"
  // or "failed: <reason>".
  void Write(std::string_view station, std::string_view request, std::string_view outcome);
  // A line about the server itself (start, stop).
  void Note(std::string_view text);

  // Printable form of an outside text: at most maxLength characters, control characters as '?'.
  static std::string Clean(std::string_view text, size_t maxLength);

 private:
  void Line(std::string_view text);

  std::mutex lock_;
  std::FILE* out_;
  time_t stampSecond_ = -1;  // the second of stamp_, with lock_ held
  char stamp_[32] = "";
};

}  // namespace relayhub
