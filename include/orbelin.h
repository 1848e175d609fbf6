/*
 * orbelin.h: the C interface of Orbelin, the client library through which a host program asks the central server of
 * a restaurant point-of-sale network for monitoring reports: liborbelin.so.7 on Linux, Orbelin.dll (32-bit) on
 * Windows.
 *
 * A host loads the library (Linux: link with -lorbelin, or dlopen "liborbelin.so.7"; Windows: link with the import
 * library, or LoadLibrary "Orbelin.dll"), may call InitMonitor, calls GetReport as often as it needs, and calls
 * CloseMonitor before it unloads the library. Only the functions of this header are exported (InitMonitor,
 * GetReport, CloseMonitor and the helpers named Orb*). ELF has no export ordinals; there the functions are found by
 * name. Orbelin.dll exports them by name, undecorated, with the ordinals GetReport 1, InitMonitor 2, CloseMonitor 3
 * and the helpers from 4 on (Orbelin.def), and every function is __stdcall (ORB_CALL below). The DLL needs, beside
 * the system's own, Norvane.dll, Travix32.dll, Qualmex32.dll, libgcc_s_dw2-1.dll and libwinpthread-1.dll in its
 * folder.
 *
 * ---- Threads --------------------------------------------------------------------------------------------------
 * InitMonitor, GetReport and CloseMonitor take one process-wide lock: calls made from several threads at once run
 * one after another, each on its caller's thread (a host that calls from one thread pays one uncontended lock). So
 * a GetReport also waits behind the calls of other threads, on any configuration file, for as long as they take.
 * The Orb* helpers take no lock and may run on any thread while another thread is inside GetReport: each works only
 * on the text or array it is given (reference counts are atomic), so a host must not change an array while another
 * thread's GetReport reads it. OrbLastError and OrbLastReportRaised answer for the calling thread.
 *
 * ---- The end of the process, unloading, fork and signals ------------------------------------------------------
 * However a host ends, the process ends cleanly: with dlclose (CloseMonitor first or not: unloading stops the
 * worker), by leaving main or calling exit with the library still loaded (as every ctypes host does), or linked
 * with -lorbelin. The unload step (run by dlclose or by exit) waits for the call in progress on another thread to
 * return, then frees the library's state: every call that was queued behind it, and every later one, answers at
 * once, GetReport with code 1, a NULL text and OrbLastError() "the library is unloading" (InitMonitor and
 * CloseMonitor do nothing). After dlclose the code is gone: a host must not call into the library from other
 * threads then.
 * Windows: nothing waits for a thread while the system's loader lock is held, so the rule is CloseMonitor, then
 * FreeLibrary. CloseMonitor stops the worker thread and waits for it; the library then leaves the process with the
 * last FreeLibrary, whose unload step is the one above. The worker holds a reference to the library of its own while
 * it runs: a FreeLibrary without CloseMonitor returns at once and leaves the library loaded, its worker idle, until
 * the process ends (nothing runs in unmapped code). Leaving main or calling exit with the library loaded ends the
 * process promptly: the system has ended every other thread by then, and the library does no unload work at
 * process exit.
 * fork (Linux; Windows has none): the child gets a working library. fork waits for a GetReport in progress on
 * another thread to return; the child's first GetReport starts a worker of its own and connects anew (it never
 * shares the parent's connections), and its CloseMonitor closes only its own monitor. Parent and child write to the
 * same log file, each line whole. So multiprocessing hosts that fork (Python's default on Linux) work.
 * Signals: the library installs no handler and raises none (sends never raise SIGPIPE). On Linux its own threads
 * (the worker, the task pool) block every signal but those of a fault, so that the host's signals reach the host's
 * threads. Waits and socket I/O interrupted by a host's handler resume. No function of this header may be called
 * from a signal handler.
 *
 * ---- Boundary layouts --------------------------------------------------------------------------------------
 * Every text and array that crosses the boundary comes from one heap that host, library and RPC kernel share, so that
 * either side may release what the other hands over: the C heap (malloc, realloc, free) on Linux, the process heap
 * (HeapAlloc, HeapReAlloc, HeapFree on GetProcessHeap()) on Windows, whatever C runtime each module uses.
 *
 * Text: a char* pointing at the first character; NULL is the empty text. Right before the characters sit two
 *   machine words: intptr_t refCount at p - 2*sizeof(intptr_t) (atomic; a negative count marks a constant that is
 *   never freed) and intptr_t length at p - sizeof(intptr_t) (on 32-bit Windows: the count at p - 8, the length at
 *   p - 4). A zero byte follows the last character. The block is one allocation of that heap of
 *   2*sizeof(intptr_t) + length + 1 bytes; releasing the last reference frees it. Texts are
 *   8-bit (see Code page below). Make texts with OrbNewText, release them with OrbReleaseText. A text you did not
 *   make may be shared (its count above 1): read and release it, but copy it (OrbNewText) before you change it.
 *
 * Dynamic array: the same header (refCount, length = element count) right before element 0; the variable is a
 *   pointer to element 0, NULL when empty; no trailing zero. A typed-value array is a dynamic array of OrbVarRec.
 *   Make one with OrbNewArgs, fill it with the OrbSet* helpers, release it with OrbReleaseArgs.
 *
 * Typed value (OrbVarRec): one machine word of payload, then the tag byte, padded to two machine words (16 bytes
 *   on x86-64; on every 32-bit build 8 bytes, the tag at offset 4). Payload by tag:
 *     0 ORB_VK_INTEGER     signed 32-bit in the low 4 bytes (writers zero the whole word first)
 *     1 ORB_VK_BOOLEAN     low byte, 0 or 1
 *     2 ORB_VK_CHAR        8-bit character in the low byte
 *     3 ORB_VK_EXTENDED    pointer to a 10-byte 80-bit float (little-endian x87 layout)
 *     4 ORB_VK_SHORTSTRING pointer to a short text: one length byte, then that many characters
 *     5 ORB_VK_POINTER     untyped pointer                    (not accepted by GetReport)
 *     6 ORB_VK_CHARPTR     pointer to a zero-ended 8-bit text
 *     7 ORB_VK_OBJECT      NULL only (see below)
 *     8 ORB_VK_CLASS, 9 ORB_VK_WIDECHAR, 10 ORB_VK_WIDECHARPTR (not accepted by GetReport)
 *    11 ORB_VK_STRING      a Text as above (NULL = empty)
 *    12 ORB_VK_CURRENCY    pointer to a signed 64-bit amount in units of 1/10000
 *    13 ORB_VK_VARIANT, 14 ORB_VK_INTERFACE, 15 ORB_VK_WIDESTRING (not accepted by GetReport)
 *    16 ORB_VK_INT64       pointer to a signed 64-bit integer
 *    17 to 255             no meaning; sent as they are, and refused by the RPC kernel (code 0, a reason)
 *   Blocks behind tags 3, 4, 6, 12 and 16 come from the same heap when the helpers made them.
 *   Tag 7: the library hands no objects to hosts, so the only object value a host can send is NULL, which travels
 *   as an empty object. Any other pointer is refused before a request is made (ORB_RESULT_RAISED, "args[N] is an
 *   object the library did not hand out (tag 7 takes only NULL)"); the library never reads what it points to.
 *
 * ---- Limits ------------------------------------------------------------------------------------------------
 * One remote call carries at most 1,048,576 values, the report kind among them: so at most 1,048,575 host values.
 * Its request, and the reply, are frames of at most 16 MiB; MaxFrameBytes=N in the [Norvane] section read at the
 * initialisation, or NORVANE_MAX_FRAME_BYTES=N in the environment, lowers that (the lowest wins; at least 64). Past
 * either limit nothing reaches the server, or the reply is refused: code 0, an empty text, and OrbLastError() names
 * the limit ("RPCGetMonReport: request larger than the frame limit of 16777216 bytes").
 *
 * ---- Configuration -----------------------------------------------------------------------------------------
 * One INI file per monitor context. Section [Config]: key Station (default "Orbix", the name under which this
 * station talks to the network) and key Server (default "RELAYHUB", the logical name of the central server). The
 * RPC kernel reads its own section of the same file, [Norvane], mapping logical server names to host:port:
 *     [Config]
 *     Station=Bar2
 *     Server=RELAYHUB
 *     [Norvane]
 *     RELAYHUB=127.0.0.1:7010
 * A missing file, section or key gives the defaults. The file is read as bytes in the system code page (below):
 * nothing is converted, a UTF-8 byte-order mark before its first line is skipped, and section and key names are
 * found without regard to letter case. Lines starting with ';' are comments; a value wrapped in quotes loses them.
 *
 * Which [Norvane] section serves which context: the RPC kernel is initialised once per load of the library, by the
 * first connect step whose initialisation succeeds (the first GetReport of a context that is not yet connected).
 * For a context with a path it reads that file's [Norvane] section, then, for names the section lacks, the
 * environment: NORVANE_SERVERS ("NAME=host:port;NAME2=host:port"), then the [Norvane] section of the file named by
 * NORVANE_CONFIG. For the empty path it reads the environment alone. An initialisation that finds no server name at
 * all fails (code 1, OrbLastError() "... no server names ..."), and the next context's connect step tries again
 * with its own file. One that finds any server name succeeds, even when none of them is the context's own Server:
 * the first file whose [Norvane] section names only another server fixes the kernel as well, and its own context
 * then answers 1 ("unknown server name"). Once initialised, every context resolves its Server through that one
 * initialisation: the [Norvane] sections of later files are never read, and a Server name that the first file and
 * the environment do not know answers code 1 ("unknown server name"). So a host with several files names its
 * servers once for the whole library: in one kernel-wide file named by NORVANE_CONFIG (or in NORVANE_SERVERS), set
 * before the first GetReport; the files themselves then need no [Norvane] section.
 *
 * Time-out: every remote call waits at most 300 s for its reply. MaxTimeoutMs=N in the [Norvane] section read at the
 * initialisation, or NORVANE_MAX_TIMEOUT_MS=N in the environment, lowers that to N milliseconds (the lowest wins).
 * The first GetReport of a context makes two remote calls, the connection check ("RefCanLoadCollections") and the
 * report, and so may take twice the time-out (a context that is not connected checks again on every call); add
 * the calls of other threads it waits behind (Threads, above).
 *
 * Code page: texts are 8-bit. ORB_CODEPAGE sets the system code page, whose letter cases decide which configuration
 * paths are the same file and which INI names match: the decimal number of a single-byte code page that keeps
 * ASCII and that the system converts (Windows 874 and 1250 to 1258; DOS pages such as 437, 850 and 866); default
 * 1251. It is read once, when the library first needs it. Anything else ("bogus", "0", a multi-byte page such as
 * 932, an EBCDIC page such as 37) is refused: every GetReport then answers ORB_RESULT_RAISED at once, with
 * OrbLastError() 'ORB_CODEPAGE "bogus" names no single-byte code page of this system ...', and makes no request.
 * The code page converts nothing: the host's texts are sent as they are, and texts from the server (results and
 * failure reasons) are handed over as they came.
 *
 * Log: the library's trace lines go to the configuration path with its extension replaced by ".log" (".log"
 * appended when the last path component has none; '/', '\' and ':' all end a path component), cut to its first
 * 255 characters. It follows the file of the latest call; the empty path logs to ".log" in the current folder. When
 * the file would pass 1 MiB it is renamed to the same name with ".1" (replacing an older one) and a new one begins;
 * a line is at most 64 KiB. A log file removed or moved away is made again for the next line.
 *
 * ---- Result codes of GetReport -----------------------------------------------------------------------------
 *   0  the remote report call succeeded; the text is the first result value (kept from the previous request of
 *      the same configuration file when the server returned no value)
 *   0  the remote report call failed (server gone, time-out, error reply, a limit passed); the text is empty.
 *      OrbLastError() tells it from a success: "" after a success, the reason after a failure
 *   1  the configuration file's server could not be connected, the request could not be handed over (also: every
 *      request after CloseMonitor, "the monitor is closed", and during unloading), or an error escaped the report
 *      (e.g. a first result value that is no text); the text is that of the previous request for the same
 *      configuration file
 *   kind 14 (ORB_RK_HALL_PLAN), the hall plan picture: the host's arguments are the plan's id (for the server),
 *      the number of the files (an integer: its 32-bit payload is taken) and their folder (a text of tag 4, 6 or 11,
 *      joined as given, with its trailing separator). The library draws the payload's table labels onto the plan's
 *      picture and writes <folder><configuration file's name without its extension><number>.bmp and .jpg (baseline,
 *      quality 60), each replacing an older file; the text is the JPEG's name without its folder ("bar7.jpg" for
 *      bar.ini and number 7) and the code 0. File names never come from the payload.
 *  -1  kind 14: no picture was made (fewer than three arguments, an empty payload, or one without its length
 *      before a ";"); the text is empty
 *   1  kind 14: drawing failed (a folder that cannot be written, a broken picture or label collection, a folder
 *      argument that is no text); the text is empty, OrbLastError() says why
 *  any kind 22 (hall table positions, binary) with at least two result values: the second value's 32-bit payload
 *  ORB_RESULT_RAISED  GetReport raised an error before any request was made (a host value with a tag it cannot
 *      copy: "not implemented."; an object value that is not NULL; an ORB_CODEPAGE that was refused); the text is
 *      the error message, OrbLastReportRaised() answers 1.
 * OrbLastError() says why a request failed ("" when it went through).
 */
#ifndef ORBELIN_H
#define ORBELIN_H

#include <stddef.h>
#include <stdint.h>

/* ORB_CALL: the calling convention of every function of this header. On 32-bit Windows it is __stdcall (the
 * callee removes its arguments from the stack), as the hosts of the network call their libraries; MSVC and MinGW
 * spell it the same. Elsewhere it is the system's C convention. A host that declares pointers to these functions
 * itself must write ORB_CALL too (typedef void (ORB_CALL *GetReportProc)(...)). */
#if defined(_WIN32)
#define ORB_CALL __stdcall
#else
#define ORB_CALL
#endif
/* ORB_API marks what is exported. On Windows Orbelin.def lists the exports (names and ordinals); elsewhere the
 * library exports only what carries default visibility. */
#if defined(__GNUC__) && !defined(_WIN32)
#define ORB_API __attribute__((visibility("default")))
#else
#define ORB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Typed-value tags. */
enum {
  ORB_VK_INTEGER = 0,
  ORB_VK_BOOLEAN = 1,
  ORB_VK_CHAR = 2,
  ORB_VK_EXTENDED = 3,
  ORB_VK_SHORTSTRING = 4,
  ORB_VK_POINTER = 5,
  ORB_VK_CHARPTR = 6,
  ORB_VK_OBJECT = 7,
  ORB_VK_CLASS = 8,
  ORB_VK_WIDECHAR = 9,
  ORB_VK_WIDECHARPTR = 10,
  ORB_VK_STRING = 11,
  ORB_VK_CURRENCY = 12,
  ORB_VK_VARIANT = 13,
  ORB_VK_INTERFACE = 14,
  ORB_VK_WIDESTRING = 15,
  ORB_VK_INT64 = 16
};

typedef struct OrbVarRec {
  union {
    intptr_t Word; /* the whole payload word */
    int32_t Integer;
    uint8_t Boolean;
    char Char;
    unsigned char* Extended; /* 10 bytes */
    unsigned char* ShortText;
    void* Pointer;
    char* Text; /* ORB_VK_STRING (a Text) and ORB_VK_CHARPTR (zero-ended) */
    int64_t* Int64; /* ORB_VK_CURRENCY and ORB_VK_INT64 */
  } Value;
  uint8_t Tag;
} OrbVarRec;

/* Report kinds. Kinds 24 to 255 have no name; they are sent to the server unchanged. */
enum {
  ORB_RK_CASH_DATE = 0,
  ORB_RK_PERIOD = 1,
  ORB_RK_ORDERS = 2,
  ORB_RK_BALANCE = 3,
  ORB_RK_OPEN_SUM = 4,
  ORB_RK_WT_SUM = 5,
  ORB_RK_DISHES = 6,
  ORB_RK_MONEY = 7,
  ORB_RK_PRINT_SERV = 8,
  ORB_RK_ORDER = 9,
  ORB_RK_CHECK_LIST = 10,
  ORB_RK_CHECK = 11,
  ORB_RK_PLAN = 12,
  ORB_RK_HALL_PLANS = 13,
  ORB_RK_HALL_PLAN = 14,
  ORB_RK_HALL_TABLES = 15,
  ORB_RK_PERSONAL = 16,
  ORB_RK_REG_PERSONAL = 17,
  ORB_RK_SEND_MESSAGE = 18,
  ORB_RK_GET_CHARSET = 19,
  ORB_RK_REPORT_BY_TYPE = 20,
  ORB_RK_HALL_TBL_POS_ARRAY = 21,
  ORB_RK_HALL_TBL_POS_BIN_ARRAY = 22,
  ORB_RK_HALL_PLAN_ID = 23
};

#define ORB_RESULT_OK 0
#define ORB_RESULT_FAILED 1
#define ORB_RESULT_NO_PICTURE (-1)
#define ORB_RESULT_RAISED INT32_MIN

/* ---- The three exported functions ---- */

/* Writes the trace line "InitMonitor <path of the library>" (code 70; ignored by the log unless the error
 * library is told otherwise). Nothing else; GetReport works the same without it. */
ORB_API void ORB_CALL InitMonitor(void);

/* Asks for one report and blocks until it is there (at most twice the time-out, plus the calls it waits behind).
 *   configFile  path of the configuration file, a Text or any zero-ended string (copied); selects the context.
 *               Paths that differ only in letter case select the same context.
 *   kind        the report kind (ORB_RK_*); any byte is sent
 *   args        a typed-value array (a dynamic array, e.g. from OrbNewArgs; NULL when empty). The library reads
 *               it and sends copies; the array and its payloads stay the host's.
 *   resultText  out: a Text variable. On entry it must be NULL or hold a reference the host owns: the call
 *               takes that reference over (and drops it when it returns, so the same text may also be the path
 *               or one of the arguments), then stores a new reference that the host releases with
 *               OrbReleaseText. The text is shared with the library (the configuration file's context keeps it
 *               for its next request): read-only; copy it before writing into it. May be NULL when the text is
 *               not wanted.
 *   resultCode  out: the result code (table above). May be NULL.
 * Never ends the host process and never lets an error through: errors become ORB_RESULT_RAISED. A GetReport
 * after CloseMonitor answers 1 at once (the worker is gone for good), as does one during unloading. */
ORB_API void ORB_CALL GetReport(const char* configFile, uint8_t kind, const OrbVarRec* args, char** resultText,
                       int32_t* resultCode);

/* Stops the library's worker thread, if one was started, and waits for its end (at once when idle), writing
 * "Done() started" and "Done() finished" (code 70). Without a worker it does nothing. Called while another thread's
 * GetReport runs, it waits until that call has returned (the time-out bounds it). */
ORB_API void ORB_CALL CloseMonitor(void);

/* ---- Diagnostics (per calling thread, valid until the thread's next GetReport or CloseMonitor) ---- */

/* Why the latest GetReport failed: the raised error's message, a hand-over reason such as
 * "Exception initializing connect to RELAYHUB: ...", or the failed remote procedure's name and the kernel's or the
 * server's reason ("RPCGetMonReport: rkOrder: no order 100000"). "" when it went through. Never NULL. A zero-ended
 * 8-bit text of at most 1023 bytes: the library's own words are ASCII; a server's text is passed through as it
 * came (in the server's code page), as are file paths and system error texts. */
ORB_API const char* ORB_CALL OrbLastError(void);
/* 1 when the latest GetReport on this thread raised (its code is then ORB_RESULT_RAISED), else 0. */
ORB_API int32_t ORB_CALL OrbLastReportRaised(void);

/* ---- Report kind names ---- */

/* "rkCashDate" ... "rkHallPlanID"; NULL for a kind without a name. */
ORB_API const char* ORB_CALL OrbReportKindName(uint8_t kind);
/* The kind of a name (exact letter case), or -1. */
ORB_API int32_t ORB_CALL OrbReportKindByName(const char* name);

/* ---- Texts ---- */

/* A new Text holding `length` characters (zero bytes allowed); NULL for length 0 or when memory is out. */
ORB_API char* ORB_CALL OrbNewText(const char* chars, size_t length);
ORB_API size_t ORB_CALL OrbTextLength(const char* text);
/* Drops one reference; the last one frees the text. NULL and constants are left alone. */
ORB_API void ORB_CALL OrbReleaseText(char* text);

/* ---- Typed-value arrays ---- */

/* A new array of `count` values, each integer 0; NULL for count 0 or when memory is out. */
ORB_API OrbVarRec* ORB_CALL OrbNewArgs(size_t count);
ORB_API size_t ORB_CALL OrbArgsLength(const OrbVarRec* args);
/* Setters: each releases what the element owned (blocks of tags 3, 4, 6, 12, 16 and texts of tag 11, as the
 * helpers make them), then stores the new value. 0 on success; -1 for an index out of range or no memory. */
ORB_API int32_t ORB_CALL OrbSetInteger(OrbVarRec* args, size_t index, int32_t value);
ORB_API int32_t ORB_CALL OrbSetBoolean(OrbVarRec* args, size_t index, int32_t value);
ORB_API int32_t ORB_CALL OrbSetChar(OrbVarRec* args, size_t index, char value);
ORB_API int32_t ORB_CALL OrbSetExtended(OrbVarRec* args, size_t index, double value);
ORB_API int32_t ORB_CALL OrbSetText(OrbVarRec* args, size_t index, const char* chars, size_t length); /* tag 11 */
ORB_API int32_t ORB_CALL OrbSetShortText(OrbVarRec* args, size_t index, const char* chars, size_t length); /* tag 4, cut to 255 */
ORB_API int32_t ORB_CALL OrbSetCharPtr(OrbVarRec* args, size_t index, const char* zeroEnded); /* tag 6, a copy */
ORB_API int32_t ORB_CALL OrbSetCurrency(OrbVarRec* args, size_t index, int64_t units); /* tag 12, units of 1/10000 */
ORB_API int32_t ORB_CALL OrbSetInt64(OrbVarRec* args, size_t index, int64_t value);
/* Drops one reference to the array; with the last one, releases what its elements own and frees it. */
ORB_API void ORB_CALL OrbReleaseArgs(OrbVarRec* args);

#ifdef __cplusplus
}
#endif

#endif /* ORBELIN_H */
