#include "netlibs/qualmex/log_line.h"

#include "netlibs/qualmex/system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qualmex {
namespace {

constexpr size_t kMaxShortText = 255;

// Appends into a buffer sized for the longest line (kMaxLogLineSize), so no append can run past it.
class LineWriter {
 public:
  explicit LineWriter(char* out) : out_(out) {}
  size_t Length() const { return length_; }

  void Put(char c) { out_[length_++] = c; }
  void Put(std::string_view text) {
    std::memcpy(out_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  void PutUnsigned(uint64_t value) {
    char digits[20];
    size_t n = 0;
    do digits[n++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (n > 0) Put(digits[--n]);
  }
  void PutSigned(int32_t value) {
    if (value < 0) Put('-');
    PutUnsigned(value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value));
  }
  void PutDigits(unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      out_[length_ + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    length_ += static_cast<size_t>(width);
  }
  // Control bytes would let a text break or forge lines; they are spelled out instead. At most the short-text
  // length is taken, which is all a record can hold.
  void PutEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (text.size() > kMaxShortText) text = text.substr(0, kMaxShortText);
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) {
        Put('\\');
        Put('x');
        Put(kHex[byte >> 4]);
        Put(kHex[byte & 0xF]);
      } else {
        Put(c);
      }
    }
  }

 private:
  char* out_;
  size_t length_ = 0;
};

// "YYYY-MM-DD HH:MM:SS" of the local time, worked out once per second and thread: the time zone rules are the
// costly part of a line.
struct LocalSecond {
  time_t second = -1;
  char text[40] = {};
  size_t length = 0;
};
thread_local LocalSecond tLocalSecond;

std::string_view LocalDateTime(time_t seconds) {
  LocalSecond& cached = tLocalSecond;
  if (cached.second != seconds || cached.length == 0) {
    tm local{};
    os::LocalTime(seconds, local);
    const int n = std::snprintf(cached.text, sizeof cached.text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    cached.length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof cached.text - 1);
    cached.second = seconds;
  }
  return {cached.text, cached.length};
}

}  // namespace

size_t FormatLogLine(const ErrorRecord& record, uint32_t threadId, const timespec& now, char (&out)[kMaxLogLineSize]) {
  static_assert(kMaxLogLineSize >= 64 + 3 * 4 * kMaxShortText + 32, "a line of the longest texts must fit");
  LineWriter line(out);
  line.Put(LocalDateTime(now.tv_sec));
  line.Put('.');
  line.PutDigits(static_cast<unsigned>(now.tv_nsec / 1000000) % 1000, 3);
  line.Put(" [");
  line.PutUnsigned(threadId);
  line.Put("] ");
  line.PutSigned(record.code);
  line.Put(": ");
  line.PutEscaped(record.message);
  if (record.code >= kFirstErrorCode) {
    line.Put(" | os ");
    line.PutUnsigned(record.osError);
    line.Put(": ");
    char buffer[256];
    line.PutEscaped(os::ErrorText(record.osError, buffer, sizeof buffer));
    if (!record.exceptionDescription.empty()) {
      line.Put(" | exception ");
      line.PutEscaped(record.exceptionDescription);
    }
  }
  line.Put('\n');
  return line.Length();
}

}  // namespace qualmex
