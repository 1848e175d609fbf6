/* A MinGW host linked with the installed import library (-lorbelin) rather than loading the DLL: the helpers'
 * decorated __stdcall names resolve to the DLL's undecorated exports. It needs no server: it makes, reads and
 * releases texts and arrays and names report kinds. Exit status 0 when every check passed. */
#include <stdio.h>
#include <string.h>

#include "orbelin.h"

int main(void) {
  int failures = 0;
  char* text = OrbNewText("Bar2", 4);
  failures += !(text && OrbTextLength(text) == 4 && memcmp(text, "Bar2", 5) == 0);
  OrbReleaseText(text);
  OrbVarRec* args = OrbNewArgs(2);
  failures += !(OrbArgsLength(args) == 2 && OrbSetCurrency(args, 1, 123400) == 0 && OrbSetInteger(args, 2, 1) == -1);
  OrbReleaseArgs(args);
  failures += strcmp(OrbReportKindName(ORB_RK_HALL_PLAN), "rkHallPlan") != 0;
  failures += OrbReportKindByName("rkOrders") != ORB_RK_ORDERS;
  printf("%d checks failed\n", failures);
  return failures ? 1 : 0;
}
