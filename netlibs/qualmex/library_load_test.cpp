// Loads libqualmex32.so at run time, as a host does, so that each test sees a freshly loaded library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {
namespace {

namespace fs = std::filesystem;

// Owns one dlopen handle. Unload may be called early: it clears the handle, so the destructor does
// not close it a second time.
class LoadedLibrary {
 public:
  LoadedLibrary() : handle_(dlopen(QUALMEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() { Unload(); }
  bool Loaded() const { return handle_ != nullptr; }
  void Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }
  template <typename F>
  F* Symbol(const char* name) const {
    // The caller must give the function type that matches the name; dlsym returns a bare address
    // and nothing checks it.
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// RTLD_NOLOAD yields a handle only when the library is already in the process. Success adds a
// reference, which is given back at once so that the probe does not keep the library loaded.
bool LibraryStillMapped() {
  void* handle = dlopen(QUALMEX_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// Number of this process's descriptors open on `path`.
int OpenDescriptorsOn(const fs::path& path) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // With an error code, a link that cannot be read gives an empty path instead of an exception
    // and is not counted.
    if (fs::read_symlink(entry.path(), ignored) == path) ++count;
  }
  return count;
}

// Sends fd 1 and 2 to files for the lifetime of the object.
class CapturedOutput {
 public:
  explicit CapturedOutput(const TempFolder& folder) : out_(folder.File("stdout")), err_(folder.File("stderr")) {
    // Text still buffered from before must leave by the old descriptors, or it would land in the
    // capture files.
    fflush(stdout);
    fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    Redirect(out_, 1);
    Redirect(err_, 2);
  }
  ~CapturedOutput() {
    // Buffered text written during the capture goes to the files before the saved descriptors are
    // put back.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
  }
  std::string Everything() const { return ReadAll(out_) + ReadAll(err_); }

 private:
  static void Redirect(const std::string& path, int target) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, target);
    close(fd);
  }
  std::string out_;
  std::string err_;
  int savedOut_;
  int savedErr_;
};

using ProcessErrorRecFn = int32_t(const void*, uint8_t*, int32_t);
using SetLogFileInfoFn = int32_t(int32_t, const unsigned char*, int32_t, int32_t);

// Code 43 is below 100, so the log line ends with the message and has no OS error part.
void ProcessTrace(const LoadedLibrary& library, const std::string& message) {
  const Record r = MakeRecord(RecordFields{}.Code(43).Message(message));
  library.Symbol<ProcessErrorRecFn>("ProcessErrorRec")(r.data(), nullptr, 0);
}

TEST(LibraryLoad, BeforeAnyLogIsSetLinesGoToTheDefaultLogOrNowhere) {
  for (const bool withDefault : {false, true}) {
    SCOPED_TRACE(withDefault);
    TempFolder folder;
    const std::string defaultLog = folder.File("default.log");
    if (withDefault) {
      // Set before the load because the library reads the variable just once; changing it later
      // would have no effect on this round.
      setenv("QUALMEX_DEFAULT_LOG", defaultLog.c_str(), 1);
    } else {
      unsetenv("QUALMEX_DEFAULT_LOG");
    }
    std::string output;
    {
      // Declared before the library so that it outlives it: should an assertion leave this block
      // early, unloading is still captured.
      CapturedOutput captured(folder);
      LoadedLibrary library;
      ASSERT_TRUE(library.Loaded()) << dlerror();
      ProcessTrace(library, "InitMonitor /opt/orbelin.so");
      // Unloaded before the output is read, so that anything written by the unload step counts
      // too.
      library.Unload();
      output = captured.Everything();
    }
    unsetenv("QUALMEX_DEFAULT_LOG");
    // The next round needs a fresh load; a library still in the process would keep the default log
    // it read before.
    ASSERT_FALSE(LibraryStillMapped());
    EXPECT_EQ(output, "");
    EXPECT_EQ(fs::exists(defaultLog), withDefault);
    if (withDefault) {
      const std::vector<std::string> lines = ReadLines(defaultLog);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(lines[0].ends_with("43: InitMonitor /opt/orbelin.so"));
    }
  }
}

TEST(LibraryLoad, UnloadClosesTheLogFile) {
  TempFolder folder;
  const fs::path log = folder.File("unload.log");
  LoadedLibrary library;
  ASSERT_TRUE(library.Loaded()) << dlerror();
  const std::vector<unsigned char> path = ShortPath(log.string());
  ASSERT_EQ(library.Symbol<SetLogFileInfoFn>("SetLogFileInfo")(0, path.data(), 1048576, 65536), QUALMEX_OK);
  ProcessTrace(library, "Done() started");
  // Finding one descriptor first proves that the count works, which gives the zero after unloading
  // its meaning.
  EXPECT_EQ(OpenDescriptorsOn(log), 1);
  library.Unload();
  // If the library were still mapped, its unload step might not have run and the next check would
  // say nothing about it.
  ASSERT_FALSE(LibraryStillMapped());
  EXPECT_EQ(OpenDescriptorsOn(log), 0);
  EXPECT_EQ(ReadLines(log).size(), 1u);
}

}  // namespace
}  // namespace qualmex::testing
