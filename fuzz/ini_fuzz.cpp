// Any bytes as an INI file: parsing and every lookup must end without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rtl::TIniFile ini = rtl::TIniFile::FromText(text);
  (void)ini.ReadString("Config", "Station", "Orbix");
  (void)ini.ReadInteger("Config", "Server", 0);
  // Look up the first section and key the input names, whatever bytes they hold.
  size_t open = text.find('[');
  size_t close = text.find(']', open == std::string_view::npos ? 0 : open);
  if (open != std::string_view::npos && close != std::string_view::npos) {
    std::string_view section = text.substr(open + 1, close - open - 1);
    for (const rtl::AnsiString& key : ini.ReadSection(section)) (void)ini.ReadString(section, key.View(), "");
  }
  return 0;
}
