/*
 * Forks and execs a child, then looks for its end every 10 ms, which gives the wait its time
 * limit. The first Wait to see or force the end reaps the child and stores the status that later
 * calls return.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/process_testing.h"
#include "platform/sys/system.h"

namespace sys::testing {

TChildProcess::TChildProcess(const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv fails: Started() is still true in the parent, and Wait returns 127.
    // _exit skips the exit handlers and stream buffers copied from the parent.
    _exit(127);
  }
  if (pid < 0) return;
  started_ = true;
  id_ = static_cast<unsigned long>(pid);
}

TChildProcess::~TChildProcess() {
  if (started_ && !ended_) Wait(0);
}

int TChildProcess::Wait(uint32_t waitMs) {
  if (!started_ || ended_) return status_;
  const auto pid = static_cast<pid_t>(id_);
  int status = 0;
  for (uint32_t waited = 0;; waited += 10) {
    // WNOHANG yields 0 while the child runs. With waitMs 25 the looks come at 0, 10, 20 and 30,
    // and the last one kills.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 || waited >= waitMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended_ = true;
      return status_ = -1;
    }
    Sleep(10);
  }
  ended_ = true;
  return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& args, uint32_t waitMs) {
  TChildProcess child(args);
  return child.Started() ? child.Wait(waitMs) : -1;
}

}  // namespace sys::testing
