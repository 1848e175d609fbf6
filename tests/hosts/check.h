/* The C hosts' check: a failed condition is counted in `failures` (each host defines it) and told on standard error
 * with its line. */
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
