/* travix32.h: tasks and signals for the programs of the network.
 *
 * A task is a thread with a task handle. Tasks send each other signals (a code and one data word), wait for them
 * with a time-out, start new tasks on a pool of reusable threads, and queue procedures for another task's thread.
 *
 * Task handles are positive 32-bit values, counted upwards from 1 at each load of the library (TerminateAll does
 * not restart the count), so a stale handle does not reach a newer task. -1 is never a handle. 0 names no task:
 * anything addressed to it fails without harm (a closing host sends its last stop signal there).
 *
 * Every operation is thread-safe. No exception ever leaves this library: failures are return values. Exceptions
 * that escape a task procedure or a synchronised procedure are swallowed.
 *
 * Pool threads block every signal a fault does not raise, so that the host's signals reach the host's threads.
 * In the child of a fork only the forking thread exists: every other task (adopted threads, pool tasks) is gone
 * there with what was queued for it, no termination runs, and the pool starts new threads as tasks need them.
 */
#ifndef TRAVIX32_H
#define TRAVIX32_H

#include <stdint.h>

#if defined(__GNUC__)
#define TX_API __attribute__((visibility("default")))
#else
#define TX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Four machine words, so that a data word can carry a pointer. */
typedef struct TxSignalRec {
  intptr_t Word1;    /* after GetSignalWithTimeOut: the sender's task handle, 0 when the sender was no task;
                        after ReGetSignal: the caller's own task handle, 0 when it is no task */
  intptr_t Code;     /* the signal code; 0 after ReGetSignal */
  intptr_t Data;     /* the signal's data word; 0 after ReGetSignal */
  intptr_t TaskData; /* the data word handed to NewTask for the calling task; 0 for any other thread */
} TxSignalRec;

typedef void (*TxTaskProc)(void);
typedef void (*TxSynchroProc)(intptr_t data);

/* The calling thread's task handle (never -1). A thread that is no task yet becomes one on its first call (it is
 * "adopted"); an adopted thread's handle stays valid until the thread ends or TerminateAll runs. Returns -1 only
 * when no memory is left. */
TX_API int32_t GetTaskHandle(void);

/* Queues a signal for the target task and returns at once: nonzero when queued, 0 when the target names no task
 * (0, -1, an ended task), when the target already holds 65536 unread signals, or while TerminateAll runs.
 * Signals to one task are read in the order they were queued. Sending does not make the caller a task.
 * reserved1 and reserved2 are ignored; pass 0. */
TX_API int32_t SendSignal(int32_t target, int32_t code, intptr_t data, int32_t reserved1, int32_t reserved2);

/* Takes the oldest signal queued for the calling task (adopting the thread if need be). A signal already queued
 * is returned at once; otherwise the call sleeps until a signal arrives (which wakes it at once) or timeoutMs
 * milliseconds have passed. timeoutMs 0 only looks; a negative timeoutMs waits without limit.
 * Returns 1 with rec filled, 0 when the time ran out, rec is NULL, or TerminateAll ends the wait (rec untouched).
 * While TerminateAll runs every call returns 0 at once. */
TX_API int32_t GetSignalWithTimeOut(TxSignalRec* rec, int32_t timeoutMs);

/* Starts a task that runs proc once on a pool thread and returns its handle without waiting for it; -1 when proc
 * is NULL, no thread could be started, or TerminateAll runs. An idle pool thread is reused; the pool grows by one
 * thread only when every pool thread is busy. Idle pool threads stay until TerminateAll or unloading; a pool thread
 * that has just become idle looks for its next task for up to 50 microseconds (on hosts with two or more
 * processors) before it sleeps; after four such looks in a row that found none, only every sixteenth idle period
 * is looked at, until a look finds a task again.
 * The handle is valid until proc returns; then signals and synchronised procedures still queued for it are dropped.
 * stackSize and flag are accepted and ignored (pool threads have the platform's default stack, far above 32 KiB).
 * shortName is a short text (length byte, then at most 255 characters) or NULL; its first 15 characters name the
 * pool thread while the task runs, for debuggers. data is what ReGetSignal yields inside the task.
 * reserved is ignored; pass 0. */
TX_API int32_t NewTask(TxTaskProc proc, int32_t stackSize, int32_t flag, const unsigned char* shortName,
                       intptr_t data, int32_t reserved);

/* Fills rec for the calling thread: TaskData is the data word handed to NewTask when called inside such a task,
 * else 0; Code and Data are 0; Word1 as described at TxSignalRec. Does not adopt the thread. NULL rec: no-op. */
TX_API void ReGetSignal(TxSignalRec* rec);

/* Queues proc(data) to run on the target task's thread the next time that thread calls ExecuteSynchroProcs, and
 * returns at once: nonzero when queued, 0 when proc is NULL, the target names no task, or TerminateAll runs.
 * Procedures queued for one task run in the order they were queued. A procedure still queued when its task ends or
 * TerminateAll runs is dropped without running. Queuing does not wake a task waiting in GetSignalWithTimeOut. */
TX_API int32_t QueueSynchroProc(int32_t target, TxSynchroProc proc, intptr_t data);

/* Like QueueSynchroProc, but waits (without limit) until proc has run on the target's thread. When the target is
 * the calling task itself, proc runs at once. Returns nonzero when proc ran, 0 when it could not be queued or was
 * dropped. Two tasks that synchronise with each other at the same time wait for ever. */
TX_API int32_t SynchronizeProc(int32_t target, TxSynchroProc proc, intptr_t data);

/* Runs, on the calling thread, the procedures queued for its task before this call, in order, and returns when
 * they are done. Procedures queued meanwhile wait for the next call. A thread that is no task has none. */
TX_API void ExecuteSynchroProcs(void);

/* Waits until the task named by handle has ended: returns 1 when it ended (or handle names no task), 0 when
 * timeoutMs ran out first or handle is the caller's own task. A negative timeoutMs waits without limit.
 * A pool task's handle ends once it has returned from its procedure and its pool thread is idle again; only a
 * pool task that calls TerminateAll itself loses its handle earlier, when that call returns. */
TX_API int32_t WaitForTask(int32_t handle, int32_t timeoutMs);

/* Ends every task, in these steps:
 * 1. From now on until it returns: SendSignal, QueueSynchroProc, SynchronizeProc and NewTask fail, and
 *    GetSignalWithTimeOut returns 0 at once.
 * 2. Queued signals and synchronised procedures of every task are dropped; every waiter in GetSignalWithTimeOut
 *    wakes and gets 0; every caller of SynchronizeProc gets 0.
 * 3. Running pool tasks cannot be killed: it waits, without limit, until each has returned from its procedure
 *    (except the caller's own task when called inside one).
 * 4. Every handle becomes invalid, adopted threads included; a thread that calls GetTaskHandle afterwards is
 *    adopted afresh with a new handle.
 * 5. Every pool thread stops and is joined (except the caller's own, which stays in the pool).
 * The library can be used again afterwards. A call made while another TerminateAll runs waits for that one to
 * finish (inside a pool task it returns at once instead). Unloading the library runs the same steps. */
TX_API void TerminateAll(void);

/* No-switch mode: a flag hosts may set; the library itself only reports it. Off at load. */
TX_API int32_t GetNoSwitchMode(void);
TX_API void SetNoSwitchMode(int32_t on);

/* Nonzero while the library's load or unload hook or a TerminateAll runs (on any thread). */
TX_API int32_t IsInitializeFinalize(void);

#ifdef __cplusplus
}
#endif

#endif /* TRAVIX32_H */
