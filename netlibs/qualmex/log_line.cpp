#include "netlibs/qualmex/log_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qualmex {
namespace {

// Control bytes would let a text break or forge lines; they are spelled out instead.
void AppendEscaped(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      line.append(escaped, sizeof escaped);
    } else {
      line.push_back(c);
    }
  }
}

void AppendOsErrorText(std::string& line, uint32_t osError) {
  char buffer[256];
  // GNU strerror_r: returns either `buffer` or a static text, always zero-ended.
  const char* text = strerror_r(static_cast<int>(osError), buffer, sizeof buffer);
  AppendEscaped(line, text);
}

}  // namespace

std::string FormatLogLine(const ErrorRecord& record, uint32_t threadId, const timespec& now) {
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  char head[96];
  const int headLength =
      std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03ld [%u] %d: ", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<long>(now.tv_nsec / 1000000), threadId, record.code);

  std::string line;
  line.reserve(static_cast<size_t>(headLength) + record.message.size() + record.exceptionDescription.size() + 128);
  line.append(head, std::min(static_cast<size_t>(headLength), sizeof head - 1));
  AppendEscaped(line, record.message);
  if (record.code >= kFirstErrorCode) {
    // snprintf rather than std::to_string: the latter's digit table is a unique symbol that would keep the library
    // from ever being unloaded.
    char number[24];
    const int numberLength = std::snprintf(number, sizeof number, " | os %u: ", record.osError);
    line.append(number, static_cast<size_t>(numberLength));
    AppendOsErrorText(line, record.osError);
    if (!record.exceptionDescription.empty()) {
      line += " | exception ";
      AppendEscaped(line, record.exceptionDescription);
    }
  }
  line.push_back('\n');
  return line;
}

}  // namespace qualmex
