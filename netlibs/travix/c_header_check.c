/* Compiled as C: the header must serve C hosts. A signal to oneself makes the round trip. */
#include "travix32.h"

int TxCHeaderRoundTrip(void);

int TxCHeaderRoundTrip(void) {
  TxSignalRec rec = {0, 0, 0, 0};
  int32_t self = GetTaskHandle();
  if (self <= 0) return 0;
  if (!SendSignal(self, 7, (intptr_t)&rec, 0, 0)) return 0;
  if (GetSignalWithTimeOut(&rec, 0) != 1) return 0;
  return rec.Code == 7 && rec.Data == (intptr_t)&rec && rec.Word1 == self;
}
