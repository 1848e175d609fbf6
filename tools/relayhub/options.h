// The command line of relayhub.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace relayhub {

struct Options {
  static constexpr uint16_t kDefaultPort = 4710;

  std::string host = "127.0.0.1";
  uint16_t port = kDefaultPort;
  std::string database = "relayhub.db";  // relative to the folder it is run in
  std::string portFile;                  // empty: none
  bool help = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; "--name value" and "--name=value" are both accepted. Raises
// UsageError for an unknown option, a missing or empty value, or a port that is not 0 to 65535.
Options ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace relayhub
