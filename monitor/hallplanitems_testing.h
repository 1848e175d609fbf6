// For tests and tools: the object stream's worked example, one hall plan label of 127 bytes in the one-stream
// layout. Item 5 at (100, 200), touch range 10, "T1" left of its square in font kind 2, colour 255.
#pragma once

#include <string>
#include <string_view>

namespace monitor::testing {

inline std::string HallPlanWorkedExample() {
  std::string s;
  const auto bytes = [&s](std::initializer_list<int> values) {
    for (int v : values) s += static_cast<char>(v);
  };
  const auto name = [&s](std::string_view n) {
    s += static_cast<char>(n.size());
    s += n;
  };
  bytes({0x61, 0, 0, 0});
  name("THallPlanItems");
  bytes({0, 1});
  for (std::string_view n :
       {"Left", "Top", "ImageIndex", "Text", "TextAlign", "FontColor", "FontType", "TouchRange", "Synchronized"}) {
    name(n);
  }
  bytes({0, 1, 0x0E, 2, 5, 1, 2, 0x64, 3, 0xC8, 0, 2, 3, 6, 2, 'T', '1', 2, 1, 3, 0xFF, 0, 2, 2, 2, 0x0A, 9, 0});
  return s;
}

}  // namespace monitor::testing
