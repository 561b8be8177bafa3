/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QProcess>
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
