/* What the C hosts on Linux share: their check (check.h), and the demo central server as a child process with a
 * fresh database in the host's folder. */
#pragma once

#include <stddef.h>

#include "check.h"

/* Makes `folder`, starts relayhub (the executable `binary`) there on a free loopback port, stopped when the host
 * exits, and writes the configuration file `<folder>/bar.ini` of station Bar2 that names it; the file's path goes to
 * `config`. 0 when all is ready, else the status the host ends with (2: no folder, 1: no server or file). */
int SetUpHub(const char* binary, const char* folder, char* config, size_t size);
/* In a child process of the host: the server is left for the host to stop when it exits. */
void ForgetHub(void);
