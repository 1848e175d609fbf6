/* A C host that leaves with exit() while its other threads are inside GetReport or queued behind the call in
 * progress, without CloseMonitor, as a host ends on an error path. Each run is a child process of its own that loads
 * the library with dlopen, starts its calling threads, lets them make a few reports and calls exit() a moment later.
 * The unload step runs while the threads go on calling: every answer must be the report asked for, or code 1 with
 * "the library is unloading"; the child must end with status 0 (no crash, no hang).
 *
 *   exit_host LIBORBELIN RELAYHUB FOLDER RUNS
 *
 * The exit status is 0 when every run passed. */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "host_support.h"
#include "orbelin.h"

static void (*getReport)(const char*, uint8_t, const OrbVarRec*, char**, int32_t*);
static const char* (*lastError)(void);
static char* (*newText)(const char*, size_t);
static void (*releaseText)(char*);
static OrbVarRec* (*newArgs)(size_t);
static int32_t (*setInteger)(OrbVarRec*, size_t, int32_t);
static void (*releaseArgs)(OrbVarRec*);

static const char* config;
static atomic_int reports;

/* Checked in an unevaluated assignment against the header's declaration; found with dlsym. */
#define LOOKUP(library, pointer, name)           \
  do {                                           \
    (void)sizeof(pointer = &name);               \
    void* found = dlsym(library, #name);         \
    if (!found) _exit(4);                        \
    memcpy(&pointer, &found, sizeof pointer);    \
  } while (0)

static void* Calls(void* arg) {
  const int32_t date = (int32_t)(intptr_t)arg;
  char title[32];
  snprintf(title, sizeof title, "rkOrders\t%d\n", date);
  for (;;) {
    char* path = newText(config, strlen(config));
    OrbVarRec* args = newArgs(1);
    setInteger(args, 0, date);
    char* text = NULL;
    int32_t code = 12345;
    getReport(path, ORB_RK_ORDERS, args, &text, &code);
    const int answered = code == 0 && text && strncmp(text, title, strlen(title)) == 0;
    const int refused = code == 1 && strcmp(lastError(), "the library is unloading") == 0;
    if (!answered && !refused) {
      fprintf(stderr, "FAILED: a call during exit answered %d \"%.40s\" (%s)\n", code, text ? text : "",
              lastError());
      _exit(3);
    }
    releaseText(text);
    releaseText(path);
    releaseArgs(args);
    atomic_fetch_add(&reports, 1);
  }
  return NULL;
}

/* One run: `threads` calling threads, exit() after `delayMicros` once they made a few reports. */
static void Run(const char* library, int threads, long delayMicros) {
  alarm(120); /* a run that hangs ends as a failure */
  void* orbelin = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!orbelin) {
    fprintf(stderr, "%s\n", dlerror());
    _exit(4);
  }
  LOOKUP(orbelin, getReport, GetReport);
  LOOKUP(orbelin, lastError, OrbLastError);
  LOOKUP(orbelin, newText, OrbNewText);
  LOOKUP(orbelin, releaseText, OrbReleaseText);
  LOOKUP(orbelin, newArgs, OrbNewArgs);
  LOOKUP(orbelin, setInteger, OrbSetInteger);
  LOOKUP(orbelin, releaseArgs, OrbReleaseArgs);
  for (int i = 0; i < threads; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, Calls, (void*)(intptr_t)(1 + i % 3)) != 0) _exit(5);
  }
  while (atomic_load(&reports) < 3 * threads) {
    const struct timespec tick = {0, 100 * 1000};
    nanosleep(&tick, NULL);
  }
  const struct timespec delay = {0, delayMicros * 1000};
  nanosleep(&delay, NULL);
  exit(0);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: exit_host LIBORBELIN RELAYHUB FOLDER RUNS\n");
    return 2;
  }
  char file[4096];
  const int ready = SetUpHub(argv[2], argv[3], file, sizeof file);
  if (ready) return ready;
  config = file;
  const int runs = atoi(argv[4]);
  for (int run = 0; run < runs; ++run) {
    const int threads = 1 + run % 3;
    const long delayMicros = (run * 397) % 3000;
    fflush(NULL);
    const pid_t child = fork();
    if (child == 0) {
      ForgetHub(); /* the server is the parent's to stop */
      Run(argv[1], threads, delayMicros);
    }
    int status = 0;
    CHECK(child > 0 && waitpid(child, &status, 0) == child, "run %d: no child", run);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0, "run %d (%d threads, exit after %ld us): %s %d", run,
          threads, delayMicros, WIFSIGNALED(status) ? "signal" : "status",
          WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  }
  fprintf(stderr, "%d of %d runs failed\n", failures, runs);
  return failures ? 1 : 0;
}
