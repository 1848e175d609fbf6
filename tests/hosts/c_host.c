/* A C host of liborbelin, linked with -lorbelin and written against include/orbelin.h alone, as a C wrapper's own
 * test would be: it starts the demo central server, asks for reports with arguments made by the helpers, checks
 * results, failures and a raised error, and releases every text and array.
 *
 *   c_host RELAYHUB FOLDER close   ends with CloseMonitor and a return from main
 *   c_host RELAYHUB FOLDER exit    ends with exit() while the worker still runs, without CloseMonitor
 *
 * The exit status is 0 when every check passed. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_support.h"
#include "orbelin.h"

/* One report: the path as a counted text; the result text copied into `text` (cut to its size); the code. */
static int32_t Report(const char* config, uint8_t kind, const OrbVarRec* args, char* text, size_t size) {
  char* path = OrbNewText(config, strlen(config));
  char* result = NULL;
  int32_t code = 12345;
  GetReport(path, kind, args, &result, &code);
  const size_t n = OrbTextLength(result);
  const size_t kept = n < size - 1 ? n : size - 1;
  if (kept) memcpy(text, result, kept);
  text[kept] = 0;
  /* The result text is shared with the library: it is only read here, then released. */
  OrbReleaseText(result);
  OrbReleaseText(path);
  return code;
}

static int StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

static int Lines(const char* text) {
  int n = 0;
  for (; *text; ++text) n += *text == '\n';
  return n;
}

static void Reports(const char* config) {
  char text[1 << 16];

  CHECK(Report(config, ORB_RK_CASH_DATE, NULL, text, sizeof text) == 0, "rkCashDate: %s", OrbLastError());
  CHECK(StartsWith(text, "rkCashDate\nId\tDate\t"), "rkCashDate text: %.60s", text);

  OrbVarRec* one = OrbNewArgs(1);
  CHECK(OrbArgsLength(one) == 1 && OrbSetInteger(one, 0, 1) == 0 && OrbSetInteger(one, 1, 1) == -1, "helpers");
  CHECK(Report(config, ORB_RK_ORDERS, one, text, sizeof text) == 0 && StartsWith(text, "rkOrders\t1\n"),
        "rkOrders: %.60s / %s", text, OrbLastError());
  CHECK(OrbSetInt64(one, 0, 2) == 0, "int64");
  const int32_t tables = Report(config, ORB_RK_HALL_TBL_POS_BIN_ARRAY, one, text, sizeof text);
  CHECK(tables > 0 && tables == Lines(text) - 2, "kind 22 answers its table count: %d for %d lines", tables,
        Lines(text));
  OrbReleaseArgs(one);

  OrbVarRec* message = OrbNewArgs(2);
  CHECK(OrbSetText(message, 0, "Bar2", 4) == 0 && OrbSetCharPtr(message, 1, "Table 5 waits") == 0, "texts");
  CHECK(Report(config, ORB_RK_SEND_MESSAGE, message, text, sizeof text) == 0, "message: %s", OrbLastError());
  CHECK(StartsWith(text, "rkSendMessage\tBar2\tTable 5 waits\n"), "message text: %.60s", text);
  CHECK(OrbSetShortText(message, 1, "short", 5) == 0, "short text");
  CHECK(Report(config, ORB_RK_SEND_MESSAGE, message, text, sizeof text) == 0, "short: %s", OrbLastError());
  CHECK(StartsWith(text, "rkSendMessage\tBar2\tshort\n"), "short text: %.60s", text);
  OrbReleaseArgs(message);

  /* A failed remote call answers 0 like a success: the reason tells them apart. */
  CHECK(Report(config, 30, NULL, text, sizeof text) == ORB_RESULT_OK && text[0] == 0, "kind 30");
  CHECK(strcmp(OrbLastError(), "RPCGetMonReport: unknown report kind 30 (known: 0 to 23)") == 0, "reason: %s",
        OrbLastError());
  CHECK(Report(config, ORB_RK_GET_CHARSET, NULL, text, sizeof text) == 0 && OrbLastError()[0] == 0,
        "a success leaves no reason: %s", OrbLastError());

  /* A value that cannot be copied raises before any request. */
  OrbVarRec* pointer = OrbNewArgs(1);
  pointer[0].Tag = ORB_VK_POINTER;
  CHECK(Report(config, ORB_RK_ORDER, pointer, text, sizeof text) == ORB_RESULT_RAISED && OrbLastReportRaised() == 1,
        "pointer raises");
  CHECK(strcmp(text, "not implemented.") == 0, "raised text: %s", text);
  pointer[0].Tag = ORB_VK_INTEGER;
  OrbReleaseArgs(pointer);

  CHECK(strcmp(OrbReportKindName(ORB_RK_HALL_PLAN_ID), "rkHallPlanID") == 0 && OrbReportKindName(24) == NULL,
        "kind names");
  CHECK(OrbReportKindByName("rkOrders") == ORB_RK_ORDERS && OrbReportKindByName("rkorders") == -1, "by name");
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[3], "close") != 0 && strcmp(argv[3], "exit") != 0)) {
    fprintf(stderr, "usage: c_host RELAYHUB FOLDER close|exit\n");
    return 2;
  }
  char config[4096];
  const int ready = SetUpHub(argv[1], argv[2], config, sizeof config);
  if (ready) return ready;

  InitMonitor();
  Reports(config);
  if (strcmp(argv[3], "exit") == 0) exit(failures ? 1 : 0); /* the worker still runs; the unload hook stops it */
  CloseMonitor();
  char text[64];
  CHECK(Report(config, ORB_RK_CASH_DATE, NULL, text, sizeof text) == 1, "a closed monitor answers 1");
  fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
