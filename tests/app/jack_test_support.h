/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The JACK server the tests run against is the one named by JACK_DEFAULT_SERVER
// (the test script starts a dummy-driver server of its own name).

bool JackServerIsRunning();

// Every port of the server with the ports it is connected to, from `jack_lsp -c`.
std::map<std::string, std::vector<std::string>> JackConnections();
// Waits until no port of the client `name` is left on the server.
bool WaitForJackClientGone(const std::string& name);

// How many capture ports the server's `system` client has (the test script
// chooses; a developer's own server may have any number).
int JackSystemCapturePorts();
// How many input ports the application's client opens on the `system` device:
// one per capture port, two at least and sixteen at most.
int JackSystemInputPorts();

// A second client ("jack_delay", one input and one output port), so the server
// offers two devices on each side. Stopped when destroyed.
class JackDelayClient {
public:
    JackDelayClient();
    ~JackDelayClient();
    JackDelayClient(const JackDelayClient&) = delete;
    JackDelayClient& operator=(const JackDelayClient&) = delete;

    // Waits until its ports exist on the server.
    bool WaitUntilRegistered();

private:
    std::unique_ptr<QProcess> process_;
};

// A dummy-driver JACK server of this process's own, paced like the test server,
// with `capturePorts` capture ports and two playback ports. While it lives it is
// the server this process and the tools it starts talk to (JACK_DEFAULT_SERVER);
// the one named before comes back when it is destroyed.
class OwnJackServer {
public:
    explicit OwnJackServer(int capturePorts);
    ~OwnJackServer();
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    // Whether it accepts clients; if not, Output() says why.
    bool IsRunning() const { return running_; }
    QString Output() const;
    // Ends the server as a user's Ctrl+C would (JACK_DEFAULT_SERVER still names it).
    void Stop();

private:
    QString name_;
    QByteArray previousServer_;
    bool hadPreviousServer_;
    std::unique_ptr<QProcess> process_;
    bool running_ = false;
};

// Whether jackd can be started (OwnJackServer).
bool JackdIsInstalled();
