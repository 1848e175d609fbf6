/* Runs relayhub as a child process and writes a configuration that points at it. SetUpHub makes
   the folder, forks the server, polls for its port file and registers StopHub for the host's exit.
   The static process id is shared by all of them: above zero means there is a child to stop, so a
   forked child of the host calls ForgetHub before it exits, or its inherited exit handler would
   signal the server. */
#define _POSIX_C_SOURCE 200809L

#include "host_support.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int failures = 0;

static pid_t hub = -1;

static void StopHub(void) {
  if (hub > 0) {
    kill(hub, SIGTERM);
    waitpid(hub, NULL, 0);
    hub = -1;
  }
}

void ForgetHub(void) { hub = -1; }

/* Starts relayhub with a fresh database in `folder`; its port, or 0. */
static int StartHub(const char* binary, const char* folder) {
  char portFile[4096], db[4096], log[4096];
  snprintf(portFile, sizeof portFile, "%s/relayhub.port", folder);
  snprintf(db, sizeof db, "%s/relayhub.db", folder);
  snprintf(log, sizeof log, "%s/relayhub.stderr", folder);
  unlink(portFile);
  unlink(db);
  hub = fork();
  if (hub == 0) {
    /* A host that crashes takes the server with it, instead of leaving it to hold the test's output open. */
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!freopen(log, "w", stderr)) _exit(126);
    execl(binary, binary, "--host", "127.0.0.1", "--port", "0", "--port-file", portFile, "--db", db, (char*)NULL);
    _exit(127);
  }
  if (hub < 0) return 0;
  for (int tries = 0; tries < 6000; ++tries) { /* 60 s for a fresh database; only a broken server takes longer */
    FILE* f = fopen(portFile, "r");
    if (f) {
      char line[32] = {0};
      /* The newline marks the port as fully written; without this test a half-written "80" of
         "8080" could be taken for the port. */
      const int complete = fgets(line, sizeof line, f) && strchr(line, '\n');
      fclose(f);
      if (complete) return atoi(line);
    }
    /* The child ended early and is reaped here, so its id is cleared before StopHub could signal
       it. */
    if (waitpid(hub, NULL, WNOHANG) == hub) {
      hub = -1;
      return 0;
    }
    const struct timespec tick = {0, 10 * 1000 * 1000};
    nanosleep(&tick, NULL);
  }
  return 0;
}

int SetUpHub(const char* binary, const char* folder, char* config, size_t size) {
  if (mkdir(folder, 0777) != 0 && errno != EEXIST) {
    perror(folder);
    return 2;
  }
  const int port = StartHub(binary, folder);
  if (!port) {
    fprintf(stderr, "relayhub did not start\n");
    StopHub();
    return 1;
  }
  atexit(StopHub);
  snprintf(config, size, "%s/bar.ini", folder);
  FILE* f = fopen(config, "w");
  if (!f) {
    perror(config);
    return 1;
  }
  fprintf(f, "[Config]\nStation=Bar2\n[Norvane]\nRELAYHUB=127.0.0.1:%d\n", port);
  fclose(f);
  return 0;
}
