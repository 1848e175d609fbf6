/*
 * Turns the command line into an Options value, starting from the defaults and overwriting them
 * from left to right, so the last of a repeated option wins. Anything it cannot accept raises
 * UsageError.
 */
#include "tools/relayhub/options.h"

#include <charconv>

namespace relayhub {

const char* UsageText() {
  return "usage: relayhub [--host 127.0.0.1] [--port N] [--db PATH] [--port-file PATH] [--help]\n"
         "  --host HOST       address to listen on (default 127.0.0.1)\n"
         "  --port N          TCP port, 0 picks a free one (default 4710)\n"
         "  --db PATH         database file, created with sample data when missing (default ./relayhub.db)\n"
         "  --port-file PATH  write the port there once listening\n"
         "  --help            print this text\n"
         "SIGTERM or SIGINT stops the server.\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits "--port=4710" at the first equals sign, so a value may contain further ones. A name
    // without two dashes is not split, which makes "-h=1" an unknown option.
    if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (name == "--help" || name == "-h") {
      if (inlineValue) throw UsageError("--help takes no value");
      // Parsing goes on after this, so a bad option later in the line still raises an error.
      options.help = true;
      continue;
    }
    if (name != "--host" && name != "--port" && name != "--db" && name != "--port-file")
      throw UsageError("unknown option " + name);
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      // The next argument is taken whatever it looks like: "--host --help" sets the host to
      // "--help".
      value = args[++i];
    }
    if (value.empty()) throw UsageError(name + " needs a value");
    if (name == "--host") {
      options.host = value;
    } else if (name == "--port") {
      unsigned port = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The end check rejects "80x", where parsing stops after 80, and the range check rejects
      // 70000 before the cast could cut it to 4464.
      if (error != std::errc() || end != value.data() + value.size() || port > 65535)
        throw UsageError("--port needs a number from 0 to 65535, got " + value);
      options.port = static_cast<uint16_t>(port);
    } else if (name == "--db") {
      options.database = value;
    } else {
      options.portFile = value;
    }
  }
  return options;
}

}  // namespace relayhub
