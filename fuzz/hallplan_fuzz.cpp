// Fuzz target for the hall plan payload (the text result of report kind 14): the length field, the collection part
// and the BMP part come from the input, the host's arguments name a fresh temporary folder. DrawHallPlan must give
// the JPEG file's name, the empty text or a clean error; it writes nothing but the two files of its base name.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Standart/comprw.h"
#include "monitor/hallplan.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/filesystem.h"
#include "rpc/varrec.h"

namespace {

std::string gFolder;                // with its trailing '/', as the host names it
rtl::FileSystemPath gFileSystemFolder;  // the same folder as the file system names it

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A fresh folder in the temporary folder TMPDIR names.
  gFileSystemFolder = rtl::ToFileSystemPath((rtl::TemporaryFolder() + "orb_hallplan_fuzz_XXXXXX").View());
  if (!mkdtemp(gFileSystemFolder.data())) std::abort();
  gFolder = rtl::FromFileSystemPath(gFileSystemFolder).ToStd() + "/";
  standart::LoadCompRW();
  std::atexit([] {
    std::filesystem::remove_all(gFileSystemFolder);
    // As the library's unload step does: no fontconfig configuration is left for the leak check at exit.
    gfx::ReleaseTextEngine();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  monitor::TMonParam context;
  context.ConfigFile = "C:\\orbelin\\fuzz.ini";
  context.Args.SetLength(4);
  context.Args[0] = rpc::MakeInteger(14);
  context.Args[1] = rpc::MakeInteger(1);
  context.Args[2] = rpc::MakeInteger(7);
  context.Args[3] = rpc::MakeText(gFolder);
  context.ResultText = rtl::AnsiString(reinterpret_cast<const char*>(data), size);
  try {
    const rtl::AnsiString name = monitor::DrawHallPlan(context);
    if (!name.IsEmpty() && name != "fuzz7.jpg") std::abort();
  } catch (...) {
    // A clean refusal: the report answers 1.
  }
  for (const auto& entry : std::filesystem::directory_iterator(gFileSystemFolder)) {
    const std::string file = entry.path().filename().string();
    if (file != "fuzz7.bmp" && file != "fuzz7.jpg") std::abort();
    std::filesystem::remove(entry.path());
  }
  return 0;
}
