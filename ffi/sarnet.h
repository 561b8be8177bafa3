/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * sarnet: runs one child process at a time on a worker thread and reports how
 * it ended. Every function is called from the same (main) thread and never
 * waits for the child.
 */
#ifndef SARNET_H
#define SARNET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SarnetIpcDispatcher SarnetIpcDispatcher;

/* Outcome codes, as stored in what sarnet_ipc_dispatcher_update returns. */
enum {
    SARNET_OUTCOME_SUCCEEDED = 0, /* the child exited with status 0 */
    SARNET_OUTCOME_FAILED =
        1, /* a non-zero exit, a signal, or the child could not be started or waited for */
    SARNET_OUTCOME_CANCELLED = 2 /* the child was killed on request */
};

/* NULL when the worker thread cannot be started. */
SarnetIpcDispatcher* sarnet_ipc_dispatcher_create(void);
/* Stops the worker within about 100 ms; a running child is left alone. NULL is ignored. */
void sarnet_ipc_dispatcher_release(SarnetIpcDispatcher* dispatcher);
/*
 * Queues a run request: `program` is started without a shell with exactly the
 * `argument_count` arguments. The strings are copied before this returns; a
 * string that is not UTF-8 becomes the empty string. Ignored by the worker
 * while another child runs.
 */
void sarnet_ipc_dispatcher_send_command(SarnetIpcDispatcher* dispatcher, const char* program,
                                        const char* const* arguments, int32_t argument_count);
/* Kills the running child, if any; that gives SARNET_OUTCOME_CANCELLED. */
void sarnet_ipc_dispatcher_cancel_command(SarnetIpcDispatcher* dispatcher);
/* NULL while no outcome waits; otherwise one outcome code, owned by the caller. */
int32_t* sarnet_ipc_dispatcher_update(SarnetIpcDispatcher* dispatcher);
void sarnet_update_release(int32_t* update);

#ifdef __cplusplus
}
#endif

#endif /* SARNET_H */
