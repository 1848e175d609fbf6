#include "tools/relayhub/networktext.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/rtl/locale.h"

namespace relayhub {
namespace {

// The code point of the UTF-8 character at `i`, which moves past it; '?' for a malformed sequence, past its first
// byte only.
char32_t DecodeUtf8At(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const int extra = lead < 0x80            ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return U'?';
  }
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return U'?';
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
    ++i;
    return U'?';
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The page's characters above ASCII by code point, each with its byte (the lowest byte of a character that has
// two), made once from the platform's table of the page.
class PageBytes {
 public:
  PageBytes() {
    for (int b = 0x80; b < 0x100; ++b) {
      const std::u32string cp = rtl::DecodeCodePage(std::string(1, static_cast<char>(b)), kNetworkCodePage);
      if (cp.size() == 1 && cp[0] != 0xFFFD) entries_[count_++] = {cp[0], static_cast<char>(b)};
    }
    std::stable_sort(entries_.begin(), entries_.begin() + count_,
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  char Of(char32_t cp) const {
    if (cp < 0x80) return static_cast<char>(cp);
    const auto end = entries_.begin() + count_;
    const auto it = std::lower_bound(entries_.begin(), end, cp, [](const auto& e, char32_t c) { return e.first < c; });
    return it != end && it->first == cp ? it->second : '?';
  }

 private:
  std::array<std::pair<char32_t, char>, 128> entries_{};
  long count_ = 0;
};

const PageBytes& Page() {
  static const PageBytes page;
  return page;
}

}  // namespace

char NextNetworkByte(std::string_view utf8, size_t& at) {
  if (static_cast<unsigned char>(utf8[at]) < 0x80) return utf8[at++];
  return Page().Of(DecodeUtf8At(utf8, at));
}

std::string ToNetworkText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) out.push_back(NextNetworkByte(utf8, at));
  return out;
}

std::string FromNetworkText(std::string_view text) { return rtl::ToUtf8(text, kNetworkCodePage); }

}  // namespace relayhub
