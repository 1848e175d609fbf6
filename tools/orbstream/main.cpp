// orbstream: looks at structured object stream payloads, on the wire or in stored values.
//   orbstream dump [--raw] [FILE|-]           the object as an indented text (streamtext.h)
//   orbstream build [FILE|-]                  the bytes of such a text, to standard output
//   orbstream call HOST:PORT PROC [FILE...]   calls PROC with the objects of the files, dumps the objects it answers
// Exit status: 0 done, 1 malformed input or a failed call (the message names the byte offset or line), 2 usage.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "norvane.h"
#include "platform/rtl/exception.h"
#include "rpc/rpcbinding.h"
#include "tools/netclasses/netclasses.h"
#include "tools/orbstream/streamtext.h"
#include "platform/sys/system.h"

namespace {

// Goes to standard output when asked for, and to standard error after a usage error.
constexpr const char* kUsage =
    "usage: orbstream dump [--raw] [FILE|-]\n"
    "       orbstream build [FILE|-]\n"
    "       orbstream call HOST:PORT PROC [FILE|-]...\n"
    "\n"
    "dump     prints the one-stream object in FILE (or standard input) as an indented text: the class, the\n"
    "         properties with their values, the items with their ids, the components of a component tree with\n"
    "         their children and references; --raw walks the struc and data parts without the class registry\n"
    "         and shows the offset of every entry\n"
    "build    turns such a text back into the exact bytes, written to standard output\n"
    "call     calls the remote procedure PROC of the server at HOST:PORT with the objects of the files as its\n"
    "         arguments (one-stream layout) and dumps what it answers\n"
    "exit status: 0 done, 1 malformed input or a failed call, 2 usage error\n";

// Thrown by the commands for a wrong command line. main prints the message with the usage text and
// ends with 2, where its handler for std::exception ends with 1.
struct UsageError {
  std::string what;
};

// Reads everything at once, from standard input when the path is "-". Files are opened as binary
// because payloads must arrive byte for byte. A file that cannot be opened throws, which main
// turns into status 1.
std::string ReadInput(const std::string& path) {
  if (path == "-") {
    std::ostringstream all;
    // With no input at all this sets the failbit of `all`, but str() still gives an empty string.
    all << std::cin.rdbuf();
    return all.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns 1 so that a command can report and leave in one statement. `where` brings its own
// separator, as in "offset 12: ", or is empty.
int Fail(const std::string& source, const std::string& where, const std::string& what) {
  std::fprintf(stderr, "orbstream: %s: %s%s\n", source.c_str(), where.c_str(), what.c_str());
  return 1;
}

// Options may stand before or after the file. A lone "-" is one character long, so it passes the
// option test and counts as a file name.
int DumpCommand(const std::vector<std::string>& args) {
  orbstream::DumpOptions options;
  std::string path = "-";
  int files = 0;
  for (const std::string& a : args) {
    if (a == "--raw") {
      options.raw = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option " + a};
    } else if (++files > 1) {
      throw UsageError{"dump takes one file"};
    } else {
      path = a;
    }
  }
  const std::string bytes = ReadInput(path);
  try {
    // Dump returns the complete text before anything is printed, so malformed input leaves
    // standard output empty.
    std::fputs(orbstream::Dump(bytes, options).c_str(), stdout);
  } catch (const orbstream::FormatError& e) {
    return Fail(path, "offset " + std::to_string(e.Where()) + ": ", e.what());
  }
  return 0;
}

int BuildCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) throw UsageError{"build takes one file"};
  const std::string path = args.empty() ? "-" : args[0];
  if (path.size() > 1 && path[0] == '-') throw UsageError{"unknown option " + path};
  const std::string text = ReadInput(path);
  try {
    const std::string bytes = orbstream::Build(text);
    // Written by length, since the built bytes may contain zeros.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  } catch (const orbstream::FormatError& e) {
    return Fail(path, "", e.what());
  }
  return 0;
}

int CallCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) throw UsageError{"call needs HOST:PORT and PROC"};
  // The server given on the command line gets the fixed name TARGET, the name CallRemote is given
  // below: "host:5000" becomes "TARGET=host:5000". The environment is set before RPCInit is
  // called.
  const std::string servers = "TARGET=" + args[0];
  sys::SetEnvironment("NORVANE_SERVERS", servers.c_str());
  sys::SetEnvironment("NORVANE_CONFIG", nullptr);
  rpc::RegisterPersistentProcs();
  const rtl::ShortString station("orbstream");
  if (!RPCInit(station.Bytes(), ""))
    return Fail(args[0], "", std::string("the kernel did not start: ") + NvGetLastError());
  // `objects` owns what was read and `values` only points at it, so `objects` has to live until
  // the call has returned. Growth of the vector moves the owning pointers, not the objects, and
  // the addresses in `values` stay valid.
  std::vector<std::unique_ptr<classes::TPersistent>> objects;
  std::vector<rpc::TVarRec> values;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string bytes = ReadInput(args[i]);
    try {
      objects.emplace_back(standart::ReadObjectFromText(nullptr, bytes));
    } catch (const rtl::Exception& e) {
      return Fail(args[i], "", e.Message().ToStd());
    }
    rpc::TVarRec v;
    v.VWord = 0;
    v.VObject = objects.back().get();
    v.VType = rpc::vkObject;
    values.push_back(v);
  }
  rpc::tVarRecDinamicArray results;
  bool ran = false;
  // The call takes the index of the last value, not the count: three files give 2 and none gives
  // -1. The size is made signed before the subtraction for that last case.
  try {
    ran =
        rpc::CallRemote("TARGET", args[1], values.data(), static_cast<intptr_t>(values.size()) - 1, results, 300000, 0);
  } catch (const rtl::Exception& e) {
    RPCFinalize();
    return Fail(args[1], "", e.Message().ToStd());
  }
  if (!ran) {
    // The kernel's error text is copied before RPCFinalize shuts the kernel down.
    const std::string why = rpc::LastKernelError().ToStd();
    RPCFinalize();
    return Fail(args[1], "", why);
  }
  for (size_t i = 0; i < results.Length(); ++i) {
    const rpc::TVarRec& r = results[i];
    std::printf("# result %zu\n", i);
    // A result that is not an object is reported by its tag number only, and the loop goes on with
    // the next one.
    if (r.VType != rpc::vkObject) {
      std::printf("# a value of tag %d\n", r.VType);
      continue;
    }
    std::unique_ptr<classes::TObject> object(r.VObject);
    rtl::TMemoryStream stream;
    // The answered object is written back into a stream and those bytes go through the same Dump
    // as a file's, so both print in the same form.
    standart::WriteObject(classes::As<classes::TPersistent>(object.get()), nullptr, stream, "*");
    const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    std::fputs(orbstream::Dump(bytes, orbstream::DumpOptions{}).c_str(), stdout);
  }
  rpc::ReleaseValues(results);
  RPCFinalize();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string command = args[0];
  // The commands receive only what follows their own name.
  args.erase(args.begin());
  // The classes are loaded before any command runs. Both handlers below fall through to the
  // unload, so it also follows a command that threw.
  netclasses::LoadNetworkClasses();
  int code = 2;
  try {
    if (command == "dump") {
      code = DumpCommand(args);
    } else if (command == "build") {
      code = BuildCommand(args);
    } else if (command == "call") {
      code = CallCommand(args);
    } else {
      throw UsageError{"unknown command " + command};
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orbstream: %s\n%s", e.what.c_str(), kUsage);
    code = 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbstream: %s\n", e.what());
    code = 1;
  }
  netclasses::UnloadNetworkClasses();
  return code;
}
