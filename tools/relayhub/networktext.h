// Texts on the wire are 8-bit in the network's code page, Windows-1251; the database keeps UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace relayhub {

constexpr int kNetworkCodePage = 1251;

// UTF-8 to Windows-1251. Malformed UTF-8 and characters the page cannot hold become '?'.
std::string ToNetworkText(std::string_view utf8);
// The same, one character at a time: the Windows-1251 byte of the UTF-8 character at `at`, which moves past it
// (past one byte of a malformed sequence).
char NextNetworkByte(std::string_view utf8, size_t& at);
// Windows-1251 to UTF-8.
std::string FromNetworkText(std::string_view text);

}  // namespace relayhub
