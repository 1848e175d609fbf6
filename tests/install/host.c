/* A host written in C and built against an installed Orbelin (with pkg-config, or with CMake's find_package): asks
 * the central server named by the configuration file for the cash dates and prints the report.
 * Usage: host CONFIG. Exits with 0 when the report came back with code 0 and a text. */
#include <norvane.h>
#include <orbelin.h>
#include <qualmex32.h>
#include <travix32.h>

#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CONFIG\n", argv[0]);
    return 2;
  }
  InitMonitor();
  const int32_t kind = OrbReportKindByName("rkCashDate");
  char* text = NULL;
  int32_t code = ORB_RESULT_RAISED;
  GetReport(argv[1], (uint8_t)kind, NULL, &text, &code);
  const size_t length = OrbTextLength(text);
  printf("code %d, %zu characters:\n%.*s\n", (int)code, length, (int)length, text ? text : "");
  const int ok = kind >= 0 && code == ORB_RESULT_OK && length > 0;
  if (!ok) fprintf(stderr, "%s: %s\n", argv[0], OrbLastError());
  OrbReleaseText(text);
  CloseMonitor();
  return ok ? 0 : 1;
}
