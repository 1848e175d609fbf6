// relayhub: the demo central server. Serves report requests from its SQLite database until SIGTERM or SIGINT.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/relayhub/hubdatabase.h"
#include "tools/relayhub/hubserver.h"
#include "tools/relayhub/objectservice.h"
#include "tools/relayhub/options.h"
#include "tools/relayhub/reportservice.h"
#include "tools/relayhub/requestlog.h"

namespace {

// Written beside the target and renamed over it, so a reader never sees half a number.
void WritePortFile(const std::string& path, uint16_t port) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write the port file " + temporary);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) throw std::runtime_error("cannot write the port file " + path + ": " + error.message());
}

int Serve(const relayhub::Options& options, const sigset_t& stopSignals) {
  relayhub::RequestLog log(stderr);
  relayhub::HubDatabase db(options.database);
  log.Note(std::string(db.Created() ? "created the sample database " : "opened the database ") + options.database);
  relayhub::ReportService reports(db);
  relayhub::HubServer server(reports, log);
  server.Start(options.host, options.port);
  log.Note("listening on " + options.host + ":" + std::to_string(server.Port()));
  if (!options.portFile.empty()) WritePortFile(options.portFile, server.Port());

  int received = 0;
  sigwait(&stopSignals, &received);
  log.Note(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
  server.Stop();
  log.Note("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  relayhub::Options options;
  try {
    options = relayhub::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const relayhub::UsageError& e) {
    std::fprintf(stderr, "relayhub: %s\n%s", e.what(), relayhub::UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(relayhub::UsageText(), stdout);
    return 0;
  }

  // The stop signals are blocked before any thread starts, so every thread inherits the mask and only the
  // sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A peer that goes away mid-reply must not end the process.
  signal(SIGPIPE, SIG_IGN);
  // Large blocks (a plan's picture and the reply that carries it, 6 MB each for 1920 x 1080) are kept in the heap
  // after a request instead of being given back to the system, so that the next request finds them without faulting
  // fresh pages in (about 4 ms per 6 MB on a virtual machine).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);

  try {
    relayhub::LoadObjectClasses();
    const int code = Serve(options, stopSignals);
    relayhub::UnloadObjectClasses();
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "relayhub: %s\n", e.what());
    return 1;
  }
}
