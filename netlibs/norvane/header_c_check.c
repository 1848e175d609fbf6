/* Compiles the public header as C and reports the layout C code sees. */
#include <stddef.h>

#include "norvane.h"

size_t NvCheckVarRecSizeC(void) { return sizeof(NvVarRec); }
size_t NvCheckTagOffsetC(void) { return offsetof(NvVarRec, VType); }
size_t NvCheckVtblSlotsC(void) { return sizeof(ITransportStreamVtbl) / sizeof(void*); }
