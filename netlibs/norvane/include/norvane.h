/* norvane.h: the RPC kernel of the point-of-sale network (client half and server half over TCP).
 *
 * Plain C interface; usable from C11 and C++. Nothing here throws: every operation reports failure through its
 * return value and leaves a text in NvGetLastError() (per thread; "" after a successful operation).
 *
 * Memory: texts, dynamic arrays and payload blocks handed to a client module are made through that module's own
 * sizing procedures (SetReadWritePersistentProcs), so that the module owns and releases them. The wire format is
 * described in FORMAT.md beside this header.
 *
 * Settings (read by RPCInit / RPCInitEx, see there):
 *   NORVANE_SERVERS          "NAME=host:port;NAME2=host:port"   logical server names (letter case ignored)
 *   NORVANE_CONFIG           path of an INI file with a [Norvane] section (same keys as below)
 *   NORVANE_MAX_TIMEOUT_MS   lowers the longest time-out of a call (milliseconds, > 0)
 *   NORVANE_MAX_FRAME_BYTES  lowers the largest frame sent or accepted (bytes, default and ceiling 16 MiB)
 *   INI section [Norvane]:   NAME=host:port (one key per server name), MaxTimeoutMs=..., MaxFrameBytes=...
 *                            (the two limit keys are reserved and cannot be server names); a UTF-8 byte-order
 *                            mark before the file's first line is skipped
 *
 * Fork: the child keeps the client half's initialisation but none of the parent's connections (each kept socket is
 * closed in the child, the parent keeps its own): its first call to a server connects anew. A server (NvServer*)
 * serves only in the process that started it.
 */
#ifndef NORVANE_NORVANE_H
#define NORVANE_NORVANE_H

#include <stdint.h>

#define NORVANE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Typed values ------------------------------------------------------------------------------------------- */

/* Tags of NvVarRec.VType. */
enum {
  NV_VK_INTEGER = 0,       /* signed 32-bit in the low 4 bytes of the word */
  NV_VK_BOOLEAN = 1,       /* low byte */
  NV_VK_CHAR = 2,          /* low byte */
  NV_VK_EXTENDED = 3,      /* pointer to a 10-byte 80-bit float */
  NV_VK_SHORT_STRING = 4,  /* pointer to a short text block: length byte, then the characters */
  NV_VK_POINTER = 5,
  NV_VK_CHAR_PTR = 6,      /* pointer to a zero-ended 8-bit text */
  NV_VK_OBJECT = 7,        /* object pointer, carried through the module's read and write procedures */
  NV_VK_CLASS = 8,
  NV_VK_WIDE_CHAR = 9,
  NV_VK_WIDE_CHAR_PTR = 10,
  NV_VK_STRING = 11,       /* reference-counted text (pointer to the first character; NULL = empty) */
  NV_VK_CURRENCY = 12,     /* pointer to a signed 64-bit amount in 1/10000 */
  NV_VK_VARIANT = 13,
  NV_VK_INTERFACE = 14,
  NV_VK_WIDE_STRING = 15,
  NV_VK_INT64 = 16         /* pointer to a signed 64-bit integer */
};

/* One typed value: a machine word of payload, then the tag byte, padded to two machine words.
 * Writers of an integer-like payload zero the whole word first. */
typedef struct NvVarRec {
  union {
    intptr_t VWord;
    int32_t VInteger;
    uint8_t VBoolean;
    uint8_t VChar;
    void* VPointer;
    char* VString;
  };
  uint8_t VType;
} NvVarRec;

/* A reference-counted text or dynamic array is a pointer to its first character or element, preceded by
 * intptr_t refCount (at p - 2 words; negative = constant) and intptr_t length (at p - 1 word). */
#define NV_DYN_LENGTH(p) (((const intptr_t*)(const void*)(p))[-1])

/* ---- Transport streams --------------------------------------------------------------------------------------- */

typedef struct NvGuid {
  uint32_t D1;
  uint16_t D2, D3;
  uint8_t D4[8];
} NvGuid;

#define NV_S_OK ((int32_t)0)
#define NV_E_NOINTERFACE ((int32_t)0x80004002u)
#define NV_E_POINTER ((int32_t)0x80004003u)

/* {0BB9C771-AC48-4546-B497-4A975A577A24} and the base interface {00000000-0000-0000-C000-000000000046}. */
#define NV_IID_ITRANSPORTSTREAM {0x0BB9C771u, 0xAC48u, 0x4546u, {0xB4, 0x97, 0x4A, 0x97, 0x5A, 0x57, 0x7A, 0x24}}
#define NV_IID_IUNKNOWN {0x00000000u, 0x0000u, 0x0000u, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}

/* NV_STDCALL: the calling convention of the transport's operations, COM's on 32-bit Windows (__stdcall, so that a C++
 * class of pure virtual __stdcall functions has this very layout), the system's own elsewhere. */
#if defined(_WIN32)
#define NV_STDCALL __stdcall
#else
#define NV_STDCALL
#endif

typedef struct ITransportStream ITransportStream;
typedef struct ITransportStreamVtbl {
  int32_t (NV_STDCALL *QueryInterface)(ITransportStream* self, const NvGuid* iid, void** out); /* 0 or NV_E_NOINTERFACE */
  uint32_t (NV_STDCALL *AddRef)(ITransportStream* self);                                        /* new count */
  uint32_t (NV_STDCALL *Release)(ITransportStream* self);                                       /* new count; 0 frees */
  int32_t (NV_STDCALL *Read)(ITransportStream* self, void* buffer, int32_t count);              /* bytes read */
  int32_t (NV_STDCALL *Write)(ITransportStream* self, const void* buffer, int32_t count);       /* bytes written */
  int32_t (NV_STDCALL *Seek)(ITransportStream* self, int32_t offset, uint16_t origin); /* 0 start,1 current,2 end; new pos */
  void (NV_STDCALL *SetSize)(ITransportStream* self, int32_t newSize);
} ITransportStreamVtbl;
struct ITransportStream {
  const ITransportStreamVtbl* lpVtbl;
};

/* A new in-memory transport holding a copy of `bytes` (may be NULL when count is 0), position 0, reference count 1.
 * Seek answers -1 for a position below 0 or an unknown origin; a position past the end is allowed (Read then gives
 * 0 bytes, Write fills the gap with zeros). SetSize keeps the position unless it lies past the new end. The buffer
 * never grows past 16 MiB: a longer Write writes what fits and answers that count. NULL on failure. */
NORVANE_API ITransportStream* NvTransportCreate(const void* bytes, int32_t count);

/* ---- Procedures a client module registers ------------------------------------------------------------------ */

/* Each returns 0 on success, nonzero on failure (the call that needed it then fails). */
typedef int32_t (*NvReadPersistentProc)(void* object, ITransportStream* struc, ITransportStream* data, void** result);
typedef int32_t (*NvWritePersistentProc)(void* object, ITransportStream* struc, ITransportStream* data,
                                         const char* select);
typedef int32_t (*NvSetStringLengthProc)(char** text, int32_t length);
typedef int32_t (*NvSetArrayLengthProc)(NvVarRec** array, int32_t length);
typedef int32_t (*NvReallocProc)(void** block, int32_t size);

/* ---- Client half --------------------------------------------------------------------------------------------- */

/* Keeps the five procedures for `module` (a non-NULL value that identifies the calling module); a later call for
 * the same module replaces them. `read` and `write` may be NULL: object values then fail the call. The three
 * sizing procedures are required. Answers 1, or 0 on failure. */
NORVANE_API int32_t SetReadWritePersistentProcs(void* module, NvReadPersistentProc read, NvWritePersistentProc write,
                                                NvSetStringLengthProc setStringLength,
                                                NvSetArrayLengthProc setArrayLength, NvReallocProc realloc);

/* Makes the kernel ready for calls with the given station name (short text), which every request carries.
 * Server names come from NORVANE_SERVERS first, then from the [Norvane] section of the file named by
 * NORVANE_CONFIG. `param` is reserved: callers pass an empty text and its value is ignored. Initialising again
 * replaces the settings and closes the open connections. Answers 1 when ready; 0 when the station name is NULL or
 * empty, when a setting is malformed (a value that is not host:port, a limit that is not a positive number, an
 * INI file over 1 MiB), or when no source names any server ("no server names: ..."). A failed initialisation
 * leaves an earlier one as it was. A missing or unreadable file is not an error by itself. */
NORVANE_API int32_t RPCInit(const unsigned char* shortStation, const char* param);

/* As RPCInit, with server names and limits read first from the [Norvane] section of `configFile` (NULL or ""
 * means no file; a missing file is not fatal); names missing there fall back to what RPCInit reads. The limits
 * of every source apply (the lowest wins). Fails like RPCInit when neither the file nor the environment names a
 * server. */
NORVANE_API int32_t RPCInitEx(const unsigned char* shortStation, const char* configFile);

/* Calls procedure `shortProc` on server `shortServer` (short texts) with args[0..high] (high -1: no arguments).
 * Answers 1 when the remote procedure ran: *results is then emptied and resized through the module's
 * setArrayLength to the number of result values and filled: tag 11 texts through setStringLength, blocks (tags 3,
 * 4, 6, 12, 16) through realloc, objects (tag 7) through the read procedure with two transports holding the
 * received struc and data bytes. Object arguments are written through the write procedure into two fresh
 * transports with the select text "*"; a NULL object travels as an empty object and arrives as NULL.
 * Answers 0 on failure: not initialised, module not registered, unknown server name, more than 1048576 arguments
 * (with the text a server gives such a frame: "malformed request: value count N exceeds the frame"), unsupported
 * tag (5, 8, 9, 10, 13, 14, 15, 17+), object values without read/write procedures (all these before anything is
 * sent), refused connection, time-out, a malformed reply, or the server's error reply (its text is then
 * NvGetLastError()). When a failure happens after
 * *results was resized, *results holds the values made so far and integer 0 elsewhere: release it as usual.
 * `timeoutMs` (> 0) bounds connect, send and receive together; NORVANE_MAX_TIMEOUT_MS / MaxTimeoutMs may lower it.
 * `option` is reserved (callers pass 0). Safe to call from several threads; calls to one server take turns.
 * On hosts with two processors or more the caller looks for the reply for up to 50 microseconds before it sleeps,
 * as long as the server's recent replies came that fast. */
NORVANE_API int32_t RPCExecWArgsVarRec(void* module, const unsigned char* shortServer, const unsigned char* shortProc,
                                       const NvVarRec* args, int32_t high, NvVarRec** results, int32_t timeoutMs,
                                       int32_t option);

/* Closes every connection; calls fail until the next RPCInit / RPCInitEx. Registered modules are kept. */
NORVANE_API void RPCFinalize(void);

/* The text of the last failure of a norvane operation on this thread, "" after a success; texts longer than 4095
 * bytes are cut. Valid until the next norvane operation on this thread. */
NORVANE_API const char* NvGetLastError(void);

/* ---- Server half --------------------------------------------------------------------------------------------- */

/* One decoded argument as a server procedure sees it. Pointers stay valid for the procedure call only. */
typedef struct NvArg {
  int32_t tag;                /* NV_VK_* */
  int64_t number;             /* Integer; Boolean and Char (the byte, 0..255); Currency (1/10000); Int64 */
  uint8_t extended[10];       /* Extended: the 80-bit float, little-endian */
  const char* text;           /* ShortString, CharPtr, String: zero-ended (may hold zeros inside); else NULL */
  int32_t textLength;
  const uint8_t* struc;       /* Object: the raw struc part; else NULL */
  int32_t strucLength;
  const uint8_t* data;        /* Object: the raw data part; else NULL */
  int32_t dataLength;
} NvArg;

typedef struct NvServer NvServer;
typedef struct NvReply NvReply;

/* A registered procedure. `station` is the caller's station name (zero-ended). It answers through `reply`: add
 * result values, or call NvReplyFail. A C++ procedure that throws fails the call with the exception's text. It may
 * run on several connection threads at once. */
typedef void (*NvServerProc)(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);

/* Result values. Each answers 1, or 0 for a bad value (negative length, short text over 255 characters, NULL
 * pointer with a length, unsupported tag). A reply that outgrows the frame limit becomes an error reply. */
NORVANE_API int32_t NvReplyAddInteger(NvReply* reply, int32_t value);
NORVANE_API int32_t NvReplyAddBoolean(NvReply* reply, int32_t value); /* stored as one byte: 0 or 1 */
NORVANE_API int32_t NvReplyAddChar(NvReply* reply, uint8_t value);
NORVANE_API int32_t NvReplyAddString(NvReply* reply, const char* text, int32_t length);      /* tag 11 */
NORVANE_API int32_t NvReplyAddCharPtr(NvReply* reply, const char* text, int32_t length);     /* tag 6 */
NORVANE_API int32_t NvReplyAddShortString(NvReply* reply, const char* text, int32_t length); /* tag 4, <= 255 */
NORVANE_API int32_t NvReplyAddInt64(NvReply* reply, int64_t value);
NORVANE_API int32_t NvReplyAddCurrency(NvReply* reply, int64_t tenThousandths);
NORVANE_API int32_t NvReplyAddExtended(NvReply* reply, const uint8_t bytes[10]);
NORVANE_API int32_t NvReplyAddObject(NvReply* reply, const void* struc, int32_t strucLength, const void* data,
                                     int32_t dataLength);
/* Adds a copy of a decoded argument (for example to echo it). */
NORVANE_API int32_t NvReplyAddArg(NvReply* reply, const NvArg* arg);
/* Turns the reply into an error reply with `text`; values added before or after are dropped. */
NORVANE_API void NvReplyFail(NvReply* reply, const char* text);

/* Life cycle: Create, Register..., Listen, Start, (serve), Stop, Destroy. After Stop the server may Listen and
 * Start again. Unknown procedures get the error reply "unknown procedure \"NAME\"". */
NORVANE_API NvServer* NvServerCreate(void);
/* Procedure names are matched without regard to letter case; registering a name again replaces it. May be called
 * while serving. */
NORVANE_API int32_t NvServerRegister(NvServer* server, const char* procName, NvServerProc proc, void* user);
/* Lowers the largest request accepted and reply sent (default and ceiling 16 MiB; at least 64 bytes). */
NORVANE_API int32_t NvServerSetMaxFrameBytes(NvServer* server, uint32_t bytes);
/* Binds and listens; host NULL or "" means 127.0.0.1; port 0 picks a free port (see NvServerPort). */
NORVANE_API int32_t NvServerListen(NvServer* server, const char* host, uint16_t port);
NORVANE_API uint16_t NvServerPort(const NvServer* server);
/* Serves on background threads: one accepting, one per connection. */
NORVANE_API int32_t NvServerStart(NvServer* server);
/* Stops accepting, closes every connection and joins all threads (a procedure that runs is waited for). */
NORVANE_API void NvServerStop(NvServer* server);
/* Stops if needed and frees the server. NULL is allowed. */
NORVANE_API void NvServerDestroy(NvServer* server);

#ifdef __cplusplus
}
#endif

#endif /* NORVANE_NORVANE_H */
