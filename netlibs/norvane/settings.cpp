/*
 * Collects server names and limits into a KernelSettings from NAME=host:port lists, INI files and
 * environment variables. The public functions cut the text into entries, and the local helpers
 * check each one and merge it. The first bad entry ends the work with an error that starts with
 * its origin, but entries merged before it stay in the settings. A name keeps the address it got
 * first and a limit keeps its lowest value, so the order of calls matters for names and not for
 * limits.
 */
#include "netlibs/norvane/settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace norvane {
namespace {

// The carriage return is included because AddIniFile splits at the line feed only, which leaves
// one at the end of each line of a CRLF file.
constexpr std::string_view kBlanks = " \t\r\n";
// Both keys are in upper case because they are compared with a key that has been through
// UpperAscii.
constexpr std::string_view kTimeoutKey = "MAXTIMEOUTMS";
constexpr std::string_view kFrameKey = "MAXFRAMEBYTES";

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Accepts digits only, so signs, inner blanks and units such as "12ms" fail. On failure out keeps
// its old value.
bool ParseDecimal(std::string_view text, uint64_t limit, uint64_t& out) {
  // Nineteen digits give at most 9999999999999999999, which is below 2^64, so v cannot wrap before
  // it is compared with the limit.
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > limit) return false;
  out = v;
  return true;
}

void AddServer(std::string_view name, const Endpoint& endpoint, KernelSettings& settings) {
  settings.servers.emplace(UpperAscii(name), endpoint);  // an earlier source keeps its entry
}

bool AddTimeoutLimit(std::string_view value, std::string_view origin, KernelSettings& settings, std::string& error) {
  uint64_t v = 0;
  if (!ParseDecimal(Trim(value), INT32_MAX, v) || v == 0) {
    error = std::string(origin) + ": the longest time-out must be a number of milliseconds from 1 to 2147483647";
    return false;
  }
  // Can only lower the limit: 5000 after 3000 leaves 3000.
  settings.maxTimeoutMs = std::min<uint32_t>(settings.maxTimeoutMs, static_cast<uint32_t>(v));
  return true;
}

bool AddFrameLimit(std::string_view value, std::string_view origin, KernelSettings& settings, std::string& error) {
  uint64_t v = 0;
  if (!ParseDecimal(Trim(value), UINT64_MAX / 10, v) || v < kFrameFloor) {
    error = std::string(origin) + ": the frame limit must be a number of bytes, at least " +
            std::to_string(kFrameFloor);
    return false;
  }
  // The minimum is taken in 64 bits before narrowing. A value of 5000000000 thus leaves the
  // current limit alone, where narrowing first would make it 705032704.
  settings.maxFrameBytes = static_cast<uint32_t>(std::min<uint64_t>(settings.maxFrameBytes, v));
  return true;
}

// Trims only the value; callers pass the name already trimmed.
bool AddServerEntry(std::string_view name, std::string_view value, std::string_view origin,
                    KernelSettings& settings, std::string& error) {
  Endpoint endpoint;
  if (name.empty() || !ParseEndpoint(Trim(value), endpoint)) {
    error = std::string(origin) + ": \"" + std::string(name) + "=" + std::string(value) +
            "\" is not NAME=host:port";
    return false;
  }
  AddServer(name, endpoint, settings);
  return true;
}

// Returns false only for a file that is too large. A file that cannot be opened or measured
// returns true with opened set to false.
bool ReadWholeFile(const std::string& path, std::string& content, bool& opened, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  opened = in.is_open();
  if (!opened) return true;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {  // a directory or other unreadable thing: treated as missing
    opened = false;
    return true;
  }
  if (static_cast<uint64_t>(size) > kMaxIniFileBytes) {
    error = path + ": configuration file larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
    return false;
  }
  content.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(content.data(), size);
  // Cuts the text to what was really read, in case the file shrank after it was measured.
  content.resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  // Compares plain character ranges, so the result does not depend on the locale and the bytes of
  // non-ASCII letters stay as they are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool ParseEndpoint(std::string_view text, Endpoint& out) {
  // The last colon separates the port, so "[::1]:5000" splits into "[::1]" and "5000", while
  // "::1:5000" leaves the host "::1", which is refused for its colons.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return false;  // an IPv6 address needs brackets
  }
  uint64_t port = 0;
  // Also catches "[]", which is empty once its brackets are gone. Nothing is written to out until
  // every check has passed.
  if (host.empty() || !ParseDecimal(text.substr(colon + 1), 65535, port) || port == 0) return false;
  out.host = std::string(host);
  out.port = static_cast<uint16_t>(port);
  return true;
}

bool AddServerList(std::string_view list, std::string_view origin, KernelSettings& settings, std::string& error) {
  while (!list.empty()) {
    // Without a further separator, find gives npos and the minimum turns it into the rest of the
    // list. For "A=h:1;B=h:2" the first pass has end 5 and removes 6 characters; the second has
    // end 5 and removes the remaining 5.
    const size_t end = std::min(list.find(';'), list.size());
    const std::string_view item = Trim(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      error = std::string(origin) + ": \"" + std::string(item) + "\" is not NAME=host:port";
      return false;
    }
    if (!AddServerEntry(Trim(item.substr(0, eq)), item.substr(eq + 1), origin, settings, error)) return false;
  }
  return true;
}

bool AddIniFile(const std::string& path, KernelSettings& settings, std::string& error) {
  std::string content;
  bool opened = false;
  if (!ReadWholeFile(path, content, opened, error)) return false;
  if (!opened) return true;
  std::string_view rest(content);
  // A UTF-8 byte order mark would hide the '[' of a section header on the first line.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  bool inSection = false;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // For "[Norvane]" close is 8, so 7 characters are compared. A header without a closing
      // bracket ends the current section.
      inSection = close != std::string_view::npos && UpperAscii(Trim(line.substr(1, close - 1))) == "NORVANE";
      continue;
    }
    const size_t eq = line.find('=');
    // A line without '=' is skipped here, whereas AddServerList treats such an item as an error.
    if (!inSection || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = line.substr(eq + 1);
    const std::string upperKey = UpperAscii(key);
    const std::string origin = path + " [Norvane] " + std::string(key);
    bool ok;
    // The limit keys are tested first, so in this section neither can serve as a server name.
    if (upperKey == kTimeoutKey) {
      ok = AddTimeoutLimit(value, origin, settings, error);
    } else if (upperKey == kFrameKey) {
      ok = AddFrameLimit(value, origin, settings, error);
    } else if (settings.servers.count(upperKey) != 0) {
      // The address is not parsed in this case, so a malformed one under a known name raises no
      // error.
      ok = true;  // the first entry of a name wins, as with any earlier source
    } else {
      ok = AddServerEntry(key, value, path, settings, error);
    }
    if (!ok) return false;
  }
  return true;
}

bool AddEnvironment(KernelSettings& settings, std::string& error) {
  // NORVANE_SERVERS comes before the file, so its address wins for a name given in both. An empty
  // list simply adds nothing.
  if (const char* list = std::getenv("NORVANE_SERVERS"))
    if (!AddServerList(list, "NORVANE_SERVERS", settings, error)) return false;
  if (const char* file = std::getenv("NORVANE_CONFIG"); file && *file)
    if (!AddIniFile(file, settings, error)) return false;
  // A variable that is set but empty counts as unset; passed on, the empty text would fail as a
  // number.
  if (const char* v = std::getenv("NORVANE_MAX_TIMEOUT_MS"); v && *v)
    if (!AddTimeoutLimit(v, "NORVANE_MAX_TIMEOUT_MS", settings, error)) return false;
  if (const char* v = std::getenv("NORVANE_MAX_FRAME_BYTES"); v && *v)
    if (!AddFrameLimit(v, "NORVANE_MAX_FRAME_BYTES", settings, error)) return false;
  return true;
}

}  // namespace norvane
