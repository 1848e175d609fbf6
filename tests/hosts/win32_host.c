/* A Windows C host of Orbelin.dll, written against include/orbelin.h alone: it loads the DLL by its path with
 * LoadLibrary, finds the functions by name (and the three exports by ordinal too), asks the demo central server for
 * every report kind it serves, draws a hall plan into a folder named with a trailing '\', calls from two threads at
 * once, and ends as the mode says:
 *
 *   win32_host DLL CONFIG PICTURES close   CloseMonitor, FreeLibrary (the library leaves the process), return
 *   win32_host DLL CONFIG PICTURES free    FreeLibrary without CloseMonitor, then return
 *   win32_host DLL CONFIG PICTURES exit    exit() with the library loaded, its worker running and two threads
 *                                          inside GetReport or queued behind it
 *
 * CONFIG is the configuration file naming the server, PICTURES a folder ending in '\'. The exit status is 0 when
 * every check passed. The server is started and stopped by the test that runs this host (wine_host.py). */
#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "orbelin.h"

int failures = 0;

/* The library's functions, as pointers of the header's calling convention. */
static struct {
  void(ORB_CALL* InitMonitor)(void);
  void(ORB_CALL* GetReport)(const char*, uint8_t, const OrbVarRec*, char**, int32_t*);
  void(ORB_CALL* CloseMonitor)(void);
  const char*(ORB_CALL* OrbLastError)(void);
  const char*(ORB_CALL* OrbReportKindName)(uint8_t);
  int32_t(ORB_CALL* OrbReportKindByName)(const char*);
  char*(ORB_CALL* OrbNewText)(const char*, size_t);
  size_t(ORB_CALL* OrbTextLength)(const char*);
  void(ORB_CALL* OrbReleaseText)(char*);
  OrbVarRec*(ORB_CALL* OrbNewArgs)(size_t);
  int32_t(ORB_CALL* OrbSetInteger)(OrbVarRec*, size_t, int32_t);
  int32_t(ORB_CALL* OrbSetInt64)(OrbVarRec*, size_t, int64_t);
  int32_t(ORB_CALL* OrbSetText)(OrbVarRec*, size_t, const char*, size_t);
  int32_t(ORB_CALL* OrbSetShortText)(OrbVarRec*, size_t, const char*, size_t);
  int32_t(ORB_CALL* OrbSetCharPtr)(OrbVarRec*, size_t, const char*);
  void(ORB_CALL* OrbReleaseArgs)(OrbVarRec*);
} orb;

static FARPROC Find(HMODULE lib, const char* name) {
  FARPROC f = GetProcAddress(lib, name);
  CHECK(f != NULL, "the DLL exports %s", name);
  return f;
}

#define FIND(name) (*(FARPROC*)&orb.name = Find(lib, #name))

static void FindAll(HMODULE lib) {
  FIND(InitMonitor);
  FIND(GetReport);
  FIND(CloseMonitor);
  FIND(OrbLastError);
  FIND(OrbReportKindName);
  FIND(OrbReportKindByName);
  FIND(OrbNewText);
  FIND(OrbTextLength);
  FIND(OrbReleaseText);
  FIND(OrbNewArgs);
  FIND(OrbSetInteger);
  FIND(OrbSetInt64);
  FIND(OrbSetText);
  FIND(OrbSetShortText);
  FIND(OrbSetCharPtr);
  FIND(OrbReleaseArgs);
  /* The export ordinals: GetReport 1, InitMonitor 2, CloseMonitor 3. */
  CHECK(GetProcAddress(lib, MAKEINTRESOURCEA(1)) == GetProcAddress(lib, "GetReport"), "ordinal 1 is GetReport");
  CHECK(GetProcAddress(lib, MAKEINTRESOURCEA(2)) == GetProcAddress(lib, "InitMonitor"), "ordinal 2 is InitMonitor");
  CHECK(GetProcAddress(lib, MAKEINTRESOURCEA(3)) == GetProcAddress(lib, "CloseMonitor"), "ordinal 3 is CloseMonitor");
}

/* One report: the path as a counted text; the result text copied into `text` (cut to its size); the code. */
static int32_t Report(const char* config, uint8_t kind, const OrbVarRec* args, char* text, size_t size) {
  char* path = orb.OrbNewText(config, strlen(config));
  char* result = NULL;
  int32_t code = 12345;
  orb.GetReport(path, kind, args, &result, &code);
  const size_t n = orb.OrbTextLength(result);
  const size_t kept = n < size - 1 ? n : size - 1;
  if (kept) memcpy(text, result, kept);
  text[kept] = 0;
  orb.OrbReleaseText(result);
  orb.OrbReleaseText(path);
  return code;
}

static int StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

/* The arguments of every kind the server serves (tools/relayhub/REPORTS.md): 'i' an integer 1, 'l' a 64-bit 1 ('L':
 * 2), 'j' the integers 1 and 2, 'm' a message (a short text and a zero-ended one), '-' none. */
static const char kArgs[24] = {'-', 'i', 'l', 'i', 'i', 'i', 'i', 'i', '-', 'i', 'i', 'i',
                               'i', '-', 0,   'i', '-', 'i', 'm', '-', 'j', 'i', 'L', 'i'};

static OrbVarRec* ArgsOf(char shape) {
  OrbVarRec* a = NULL;
  switch (shape) {
    case 'i': a = orb.OrbNewArgs(1); orb.OrbSetInteger(a, 0, 1); break;
    case 'l': a = orb.OrbNewArgs(1); orb.OrbSetInt64(a, 0, 1); break;
    case 'L': a = orb.OrbNewArgs(1); orb.OrbSetInt64(a, 0, 2); break;
    case 'j': a = orb.OrbNewArgs(2); orb.OrbSetInteger(a, 0, 1); orb.OrbSetInteger(a, 1, 2); break;
    case 'm':
      a = orb.OrbNewArgs(2);
      orb.OrbSetShortText(a, 0, "Bar2", 4);
      orb.OrbSetCharPtr(a, 1, "Table 5 waits");
      break;
    default: break;
  }
  return a;
}

static int FileStartsWith(const char* path, const char* signature, size_t length, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  char head[4] = {0};
  const size_t got = fread(head, 1, sizeof head, f);
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fclose(f);
  return got >= length && memcmp(head, signature, length) == 0;
}

static void Reports(const char* config, const char* pictures) {
  static char text[1 << 16];
  for (int kind = 0; kind < 24; ++kind) {
    const char* name = orb.OrbReportKindName((uint8_t)kind);
    CHECK(name && orb.OrbReportKindByName(name) == kind, "kind %d has a name both ways", kind);
    if (kind == ORB_RK_HALL_PLAN) {
      /* Plan 1 drawn as <pictures>bar7.bmp and .jpg; the folder is joined as given, its '\' included. */
      OrbVarRec* a = orb.OrbNewArgs(3);
      orb.OrbSetInteger(a, 0, 1);
      orb.OrbSetInteger(a, 1, 7);
      orb.OrbSetText(a, 2, pictures, strlen(pictures));
      const int32_t code = Report(config, (uint8_t)kind, a, text, sizeof text);
      CHECK(code == 0 && strcmp(text, "bar7.jpg") == 0, "the hall plan is drawn: %d %s / %s", code, text,
            orb.OrbLastError());
      orb.OrbReleaseArgs(a);
      char path[MAX_PATH * 2];
      long size = 0;
      snprintf(path, sizeof path, "%sbar7.bmp", pictures);
      CHECK(FileStartsWith(path, "BM", 2, &size) && size > 1000, "%s is a BMP file (%ld bytes)", path, size);
      snprintf(path, sizeof path, "%sbar7.jpg", pictures);
      CHECK(FileStartsWith(path, "\xff\xd8\xff", 3, &size) && size > 1000, "%s is a JPEG file (%ld bytes)", path, size);
      continue;
    }
    OrbVarRec* a = ArgsOf(kArgs[kind]);
    const int32_t code = Report(config, (uint8_t)kind, a, text, sizeof text);
    orb.OrbReleaseArgs(a);
    if (kind == ORB_RK_HALL_TBL_POS_BIN_ARRAY) {
      CHECK(code > 0 && orb.OrbLastError()[0] == 0, "kind 22 answers its table count: %d / %s", code,
            orb.OrbLastError());
    } else {
      CHECK(code == 0 && orb.OrbLastError()[0] == 0, "kind %d (%s): %d / %s", kind, name, code, orb.OrbLastError());
    }
    CHECK(StartsWith(text, name), "kind %d's text begins with its name: %.60s", kind, text);
  }
}

/* The boundary's layouts and heap: a typed value is 8 bytes with its tag at 4; a text is one block of the process
 * heap with its count at -8 and its length at -4, so that a host built with any compiler releases the library's
 * texts with HeapFree and hands over blocks of its own made with HeapAlloc. */
static void Boundary(const char* config) {
  CHECK(sizeof(OrbVarRec) == 8 && offsetof(OrbVarRec, Tag) == 4, "a typed value is 8 bytes, its tag at 4");
  char* made = orb.OrbNewText("abc", 3);
  CHECK(made && ((intptr_t*)made)[-2] == 1 && ((intptr_t*)made)[-1] == 3 && made[3] == 0, "a text's header");
  CHECK(made && HeapFree(GetProcessHeap(), 0, made - 8), "the library's text is a block of the process heap");

  /* A result variable that holds a text the host made: the call takes that reference over and releases it. */
  char* ours = (char*)HeapAlloc(GetProcessHeap(), 0, 8 + 5 + 1);
  ((intptr_t*)ours)[0] = 1;
  ((intptr_t*)ours)[1] = 5;
  memcpy(ours + 8, "hello", 6);
  char* result = ours + 8;
  char* path = orb.OrbNewText(config, strlen(config));
  int32_t code = -7;
  orb.GetReport(path, ORB_RK_GET_CHARSET, NULL, &result, &code);
  CHECK(code == 0 && result && result != ours + 8, "the host's own text was taken over: %d", code);
  orb.OrbReleaseText(result);
  orb.OrbReleaseText(path);
}

/* Two threads ask at once, each many times; the calls take turns and each gets its own answer. */
static const char* gConfig;

static DWORD WINAPI Caller(LPVOID kindWord) {
  const uint8_t kind = (uint8_t)(uintptr_t)kindWord;
  char text[4096];
  for (int i = 0; i < 25; ++i) {
    OrbVarRec* a = ArgsOf(kArgs[kind]);
    const int32_t code = Report(gConfig, kind, a, text, sizeof text);
    orb.OrbReleaseArgs(a);
    CHECK(code == 0 && StartsWith(text, orb.OrbReportKindName(kind)), "thread call %d of kind %d: %d %.40s", i,
          kind, code, text);
  }
  return 0;
}

static void TwoThreads(const char* config) {
  gConfig = config;
  HANDLE threads[2] = {CreateThread(NULL, 0, Caller, (LPVOID)(uintptr_t)ORB_RK_CASH_DATE, 0, NULL),
                       CreateThread(NULL, 0, Caller, (LPVOID)(uintptr_t)ORB_RK_ORDERS, 0, NULL)};
  CHECK(threads[0] && threads[1], "two threads start");
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
}

/* Calls until the process ends: every answer is the report asked for, or code 1 with "the library is unloading". */
static volatile LONG gCallsBeforeExit = 0;

static DWORD WINAPI CallsUntilExit(LPVOID kindWord) {
  const uint8_t kind = (uint8_t)(uintptr_t)kindWord;
  char text[4096];
  for (;;) {
    OrbVarRec* a = ArgsOf(kArgs[kind]);
    const int32_t code = Report(gConfig, kind, a, text, sizeof text);
    orb.OrbReleaseArgs(a);
    const int answered = code == 0 && StartsWith(text, orb.OrbReportKindName(kind));
    const int refused = code == 1 && strcmp(orb.OrbLastError(), "the library is unloading") == 0;
    if (!answered && !refused) {
      fprintf(stderr, "FAILED: a call during exit answered %d \"%.40s\" (%s)\n", code, text, orb.OrbLastError());
      _exit(3);
    }
    InterlockedIncrement(&gCallsBeforeExit);
  }
  return 0;
}

/* exit() while two threads call: the system ends them before the library hears of the exit, and the library does no
 * unload work then; the process ends promptly with the host's status. */
static void ExitDuringCalls(void) {
  CHECK(CreateThread(NULL, 0, CallsUntilExit, (LPVOID)(uintptr_t)ORB_RK_CASH_DATE, 0, NULL) != NULL, "a thread starts");
  CHECK(CreateThread(NULL, 0, CallsUntilExit, (LPVOID)(uintptr_t)ORB_RK_ORDERS, 0, NULL) != NULL, "a thread starts");
  while (gCallsBeforeExit < 6) Sleep(1);
  fprintf(stderr, "%d checks failed; exit with the library loaded and two threads calling\n", failures);
  exit(failures ? 1 : 0);
}

int main(int argc, char** argv) {
  if (argc != 5 || (strcmp(argv[4], "close") && strcmp(argv[4], "free") && strcmp(argv[4], "exit"))) {
    fprintf(stderr, "usage: win32_host DLL CONFIG PICTURES close|free|exit\n");
    return 2;
  }
  HMODULE lib = LoadLibraryA(argv[1]);
  if (!lib) {
    fprintf(stderr, "cannot load %s: error %lu\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  FindAll(lib);
  if (failures) return 1;

  orb.InitMonitor();
  Boundary(argv[2]);
  Reports(argv[2], argv[3]);
  TwoThreads(argv[2]);

  if (strcmp(argv[4], "exit") == 0) ExitDuringCalls();
  if (strcmp(argv[4], "close") == 0) {
    orb.CloseMonitor();
    char text[64];
    CHECK(Report(argv[2], ORB_RK_CASH_DATE, NULL, text, sizeof text) == 1, "a closed monitor answers 1");
    CHECK(FreeLibrary(lib), "FreeLibrary");
    /* With the worker stopped nothing holds the library: it has left the process. */
    CHECK(GetModuleHandleA("Orbelin.dll") == NULL, "the library is unloaded");
  } else {
    /* Without CloseMonitor the worker keeps its own reference: FreeLibrary returns at once, the library stays. */
    CHECK(FreeLibrary(lib), "FreeLibrary");
  }
  fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
