/* Compiled as C: the public header must stand on its own there. */
#include "qualmex32.h"

int32_t QualmexHeaderCheckInfoSize(void);

int32_t QualmexHeaderCheckInfoSize(void) {
  uint8_t flag = 0;
  (void)ProcessErrorRec(0, &flag, 0);
  return flag == 0 ? GetErrorInfoSize() : -1;
}
