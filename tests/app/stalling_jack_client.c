/* SPDX-License-Identifier: GPL-3.0-or-later */
/* A JACK client that misses its deadline now and then, as an overloaded machine
   makes a client miss it: every `every`-th period its process callback sleeps for
   `stall` milliseconds, and the server reports an xrun to every client. Runs until
   killed. Usage: stalling_jack_client NAME EVERY STALL_MS */
#include <jack/jack.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static unsigned every = 20;
static unsigned stall_ms = 40;
static unsigned period;

static int process(jack_nframes_t frames, void* argument) {
    (void)frames;
    (void)argument;
    if (++period % every == 0) {
        const struct timespec pause = {0, (long)stall_ms * 1000000L};
        nanosleep(&pause, NULL);
    }
    return 0;
}

static volatile sig_atomic_t done = 0;
static void stop(int signal_number) {
    (void)signal_number;
    done = 1;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s NAME EVERY STALL_MS\n", argv[0]);
        return 2;
    }
    every = (unsigned)atoi(argv[2]);
    stall_ms = (unsigned)atoi(argv[3]);
    if (every == 0)
        every = 1;
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, NULL);
    if (client == NULL) {
        fprintf(stderr, "no JACK server\n");
        return 1;
    }
    jack_set_process_callback(client, process, NULL);
    /* A port, so that the server orders it in the graph like any other client. */
    jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (jack_activate(client) != 0) {
        fprintf(stderr, "could not activate\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    while (!done)
        usleep(20000);
    jack_client_close(client);
    return 0;
}
