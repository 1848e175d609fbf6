// Tests that start programs of the build: a child process with the caller's standard streams, waited for with a
// time limit. What differs by system lies in process_testing_posix.cpp / process_testing_win32.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sys::testing {

class TChildProcess {
 public:
  // Starts the program at the path `args[0]` with the rest as its arguments (texts in the system code page on
  // Windows, bytes as they are elsewhere). Started() tells whether it began.
  explicit TChildProcess(const std::vector<std::string>& args);
  // Ends the process when it still runs.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return started_; }
  // The system's process identifier.
  unsigned long Id() const { return id_; }
  // Waits up to `waitMs` for the end: the exit status, or -1 when it ended abnormally or not in time (it is ended
  // then). Once it has ended, every call answers the same.
  int Wait(uint32_t waitMs);

 private:
  bool started_ = false;
  bool ended_ = false;
  int status_ = -1;
  unsigned long id_ = 0;
#ifdef _WIN32
  void* handle_ = nullptr;  // the process handle
#endif
};

// Runs the program to its end (at most `waitMs`): its exit status, -1 when it could not run or did not end.
int RunProgram(const std::vector<std::string>& args, uint32_t waitMs = 120000);

}  // namespace sys::testing
