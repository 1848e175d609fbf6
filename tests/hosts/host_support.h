/* What the C hosts share: their check macro, and the demo central server as a child process with a fresh database in
 * the host's folder. */
#pragma once

#include <stdio.h>

/* The number of checks that failed so far. */
extern int failures;

#define CHECK(condition, ...)                          \
  do {                                                 \
    if (!(condition)) {                                \
      ++failures;                                      \
      fprintf(stderr, "FAILED line %d: ", __LINE__);   \
      fprintf(stderr, __VA_ARGS__);                    \
      fputc('\n', stderr);                             \
    }                                                  \
  } while (0)

/* Starts relayhub (the executable `binary`) on a free loopback port; its port, or 0 when it did not start. */
int StartHub(const char* binary, const char* folder);
/* SIGTERM and wait, when it runs. */
void StopHub(void);
