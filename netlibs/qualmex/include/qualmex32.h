/*
 * qualmex32.h - the network's error and log library (libqualmex32.so).
 *
 * The library keeps one log file per process, a list of code marks (raise or ignore), and one information block per
 * thread describing the last error record that thread processed. All operations may be called from any number of
 * threads at once.
 *
 * Texts are 8-bit and passed through unchanged (no code page conversion). A "short text" is one length byte followed
 * by that many characters (at most 255).
 *
 * Log destination
 *   Until SetLogFileInfo names a file, lines go to the file named by the environment variable QUALMEX_DEFAULT_LOG
 *   (read once, when the library first does anything), or nowhere when it is unset or empty. The library never writes
 *   to stdout or stderr. The file is opened for appending and created (mode 0666 less the umask) when missing; its
 *   folder is never created. When the file cannot be opened, lines go nowhere; each later line tries again. A file
 *   removed, or moved away, while the library writes to it (log rotation by another program, a cleaned folder) is
 *   made again under its path for the next line.
 *   The file is closed when the library is unloaded. The child of a fork goes on writing to the same file (each line
 *   stays whole, one write to a file opened for appending); the size that decides rotation is each process's own.
 *
 * Log line format (one line per processed record that is not ignored, written with a single write()):
 *
 *   YYYY-MM-DD HH:MM:SS.mmm [TID] CODE: MESSAGE
 *   YYYY-MM-DD HH:MM:SS.mmm [TID] CODE: MESSAGE | os N: STRERROR
 *   YYYY-MM-DD HH:MM:SS.mmm [TID] CODE: MESSAGE | os N: STRERROR | exception DESCRIPTION
 *
 *   - local time with milliseconds; TID is the kernel thread id of the caller; CODE is signed decimal;
 *   - the "| os" part appears for codes from 100 up: N is the record's OS error in unsigned decimal and STRERROR its
 *     system text; the "| exception" part follows for such codes when the record's description is not empty;
 *   - in MESSAGE and DESCRIPTION every byte below 0x20 and 0x7F is written as \xNN (two upper-case hex digits), so a
 *     line never breaks; other bytes are copied as they are;
 *   - lines end with a single '\n'.
 *
 * Size limits (SetLogFileInfo)
 *   maxFileSize: the file never grows past this many bytes. When the next line would pass it, the file is renamed to
 *     PATH ".1" (replacing an older copy) and a new file begins. If the rename fails, lines keep being appended.
 *   maxLineSize: the longest line written, in bytes including its '\n'; a longer line is cut to maxLineSize - 1
 *     bytes and ended with '\n'. Lines are also cut to maxFileSize when that is smaller.
 *   A value <= 0 means no limit. Until SetLogFileInfo is called the limits are 1048576 and 65536.
 */
#ifndef QUALMEX_QUALMEX32_H
#define QUALMEX_QUALMEX32_H

#include <stdint.h>

#if defined(QUALMEX_BUILDING_LIBRARY)
#define QUALMEX_API __attribute__((visibility("default")))
#else
#define QUALMEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of SetLogFileInfo and ProcessErrorRec. */
#define QUALMEX_OK 0
#define QUALMEX_ERR_INVALID_ARGUMENT (-1) /* NULL or empty path, or a path holding a zero byte */
#define QUALMEX_ERR_BAD_RECORD (-2)       /* NULL record, or its size field is not QUALMEX_ERROR_REC_SIZE */
#define QUALMEX_ERR_OPEN (-3)             /* the log file could not be opened; lines go nowhere until it can be */
#define QUALMEX_ERR_WRITE (-4)            /* a line was due but the log file is not open or the write failed */

/* Error record handed to ProcessErrorRec: packed, little-endian, fields back to back. */
#define QUALMEX_ERROR_REC_SIZE 533
#define QUALMEX_REC_SIZE_FIELD 0          /* uint32: QUALMEX_ERROR_REC_SIZE */
#define QUALMEX_REC_CODE 4                /* int32 */
#define QUALMEX_REC_MESSAGE 8             /* short text, 256 bytes */
#define QUALMEX_REC_EXCEPTION 264         /* short text, 256 bytes: exception class name, ':' and message */
#define QUALMEX_REC_CALLER_CONTEXT 520    /* uint32 */
#define QUALMEX_REC_EXCEPTION_ADDRESS 524 /* uint32; 1 for a silent abort, 0 when no exception */
#define QUALMEX_REC_OS_ERROR 528          /* uint32: the caller's last OS error */
#define QUALMEX_REC_FLAGS 532             /* uint8 */

/* Information block returned by GetErrorInfoPtr: little-endian, copied from the record unless said otherwise. */
#define QUALMEX_ERROR_INFO_SIZE 544
#define QUALMEX_INFO_TEXT 0                /* short text, 256 bytes: the record's message */
#define QUALMEX_INFO_CALLER_CONTEXT 256    /* uint32 */
#define QUALMEX_INFO_EXCEPTION_ADDRESS 260 /* uint32 */
#define QUALMEX_INFO_FLAGS 264             /* uint32: the record's flags byte */
#define QUALMEX_INFO_THREAD_ID 268         /* uint32: kernel thread id of the processing thread */
#define QUALMEX_INFO_MARK 272              /* uint32: 0 unmarked, 1 raise, 2 ignore (the code's mark when processed) */
#define QUALMEX_INFO_RESERVED 276          /* uint32: always 0 */
#define QUALMEX_INFO_CODE 280              /* int32 */
#define QUALMEX_INFO_OS_ERROR 284          /* uint32 */
#define QUALMEX_INFO_EXCEPTION 288         /* short text, 256 bytes: the record's exception description */

/*
 * Points the log at the file named by the short text shortPath. Keeps the open file when the path is unchanged (the
 * limits are updated), so calling it for every request is cheap; retries the open when the previous one failed.
 * On failure the previous file is closed and later lines go nowhere until the file can be opened (each line tries
 * again). `reserved` is ignored.
 * Returns QUALMEX_OK, QUALMEX_ERR_INVALID_ARGUMENT (state unchanged) or QUALMEX_ERR_OPEN.
 */
QUALMEX_API int32_t SetLogFileInfo(int32_t reserved, const unsigned char* shortPath, int32_t maxFileSize,
                                   int32_t maxLineSize);

/* Size in bytes of the information block: QUALMEX_ERROR_INFO_SIZE. */
QUALMEX_API int32_t GetErrorInfoSize(void);

/*
 * Code marks. A code carries at most one mark; the last call wins. Unmarked codes are logged and never raised.
 * ExceptError: processing the code asks the caller to raise. IgnoreError: records with the code are neither logged
 * nor raised. ClearErrorSpecials: removes the code's mark.
 */
QUALMEX_API void ExceptError(int32_t code);
QUALMEX_API void IgnoreError(int32_t code);
QUALMEX_API void ClearErrorSpecials(int32_t code);

/*
 * Processes one error record (QUALMEX_ERROR_REC_SIZE bytes; nothing past them is read). Unless the code is ignored,
 * appends its log line. Stores the calling thread's information block (also for an ignored code). Always writes
 * *raiseFlag when raiseFlag is not NULL: 1 when the code is marked to raise, else 0. A malformed record is neither
 * logged nor stored and gives a flag of 0. `reserved` is ignored. The caller's errno is preserved.
 * Returns QUALMEX_OK (also when the line was ignored or no log file is set), QUALMEX_ERR_BAD_RECORD or
 * QUALMEX_ERR_WRITE.
 */
QUALMEX_API int32_t ProcessErrorRec(const void* record, uint8_t* raiseFlag, int32_t reserved);

/*
 * The calling thread's information block (QUALMEX_ERROR_INFO_SIZE bytes) of the last record it processed; all zero
 * before it processed any. Owned by the library; valid until the same thread processes another record or ends.
 */
QUALMEX_API const void* GetErrorInfoPtr(void);

#ifdef __cplusplus
}
#endif

#endif /* QUALMEX_QUALMEX32_H */
