// Kernel settings: logical server names with their addresses, and the limits that may lower the time-out and the
// frame size. Gathered from an INI file section and the environment; earlier sources win for names, the lowest
// value wins for limits.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "netlibs/norvane/frame.h"

namespace norvane {

inline constexpr size_t kMaxIniFileBytes = 1u << 20;

struct Endpoint {
  std::string host;
  uint16_t port = 0;
};

struct KernelSettings {
  std::map<std::string, Endpoint> servers;  // keyed by the upper-case name
  uint32_t maxTimeoutMs = UINT32_MAX;       // no limit beyond the caller's
  uint32_t maxFrameBytes = kFrameCeiling;
};

// Letters a-z mapped to A-Z; nothing else changes.
std::string UpperAscii(std::string_view text);

// "host:port" or "[v6 address]:port"; port 1..65535.
bool ParseEndpoint(std::string_view text, Endpoint& out);

// "NAME=host:port;NAME2=host:port" (blanks around items ignored, empty items skipped).
bool AddServerList(std::string_view list, std::string_view origin, KernelSettings& settings, std::string& error);

// The [Norvane] section of an INI file: server names, "MaxTimeoutMs", "MaxFrameBytes". A file that cannot be
// opened adds nothing and is not an error.
bool AddIniFile(const std::string& path, KernelSettings& settings, std::string& error);

// NORVANE_SERVERS, then the file named by NORVANE_CONFIG, and the NORVANE_MAX_* limits.
bool AddEnvironment(KernelSettings& settings, std::string& error);

}  // namespace norvane
