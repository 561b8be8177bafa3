/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "morvane/channel.h"

namespace sarnet {

struct RunRequest {
    std::string program;
    std::vector<std::string> arguments;
};

// No run request means "cancel the running child".
using IpcCommand = std::optional<RunRequest>;

struct IpcCommandCompleted {
    int status;  // the child's wait status
};
struct IpcCommandFailed {
    std::error_code error;
};
struct IpcCommandCancelled {};

using IpcUpdate = std::variant<IpcCommandCompleted, IpcCommandFailed, IpcCommandCancelled>;

enum class Outcome : int32_t { Succeeded = 0, Failed = 1, Cancelled = 2 };

Outcome outcome_of(const IpcUpdate& update);
std::string describe(const IpcUpdate& update);

// The caller's side: posts commands to the worker thread and polls its updates.
// Destroying it closes the command channel, which ends the worker at its next pass.
class IpcDispatcher {
public:
    // Null when the worker thread cannot be started.
    static std::unique_ptr<IpcDispatcher> create();

    void send_command(RunRequest request);
    void cancel_command();
    // At most one update per call; never waits.
    std::optional<IpcUpdate> poll_update();

private:
    IpcDispatcher(morvane::Sender<IpcCommand> commands, morvane::Receiver<IpcUpdate> updates)
        : commands_(std::move(commands)), updates_(std::move(updates)) {}
    void post(IpcCommand command);

    morvane::Sender<IpcCommand> commands_;
    morvane::Receiver<IpcUpdate> updates_;
};

}  // namespace sarnet
