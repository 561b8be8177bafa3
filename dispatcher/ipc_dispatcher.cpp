// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc_dispatcher.h"

#include <chrono>
#include <thread>

#include "child_process.h"
#include "morvane/log_line.h"
#include "morvane/named_thread.h"

namespace sarnet {
namespace {

// Set as the worker's thread name, which set_current_thread_name cuts to 15 bytes on Linux and 63
// on macOS.
constexpr const char* kWorkerThreadName = "Sarnet IPC Dispatcher Worker Thread";
// Every pass after the first sleeps this long, so a new command or a child's exit is noticed up to
// about this much later.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

using morvane::log_line;

// Wraps text in double quotes and puts a backslash before each quote or backslash, so say "hi"
// becomes "say \"hi\"" in the log line.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// Quotes each item and joins them with ", " inside brackets: {"-v", "x"} gives ["-v", "x"], and an
// empty list gives [].
std::string quoted_list(const std::vector<std::string>& items) {
    std::string result = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += ", ";
        result += quoted(items[i]);
    }
    return result + "]";
}

// Holds at most one running child; the detached thread's lambda shares ownership of it, so it
// lives until run() returns.
class Worker {
public:
    Worker(morvane::Receiver<IpcCommand> commands, morvane::Sender<IpcUpdate> updates)
        : commands_(std::move(commands)), updates_(std::move(updates)) {}

    void run() {
        // Each pass does one thing: it handles one command, or ends once the channel is closed, or
        // polls the child. A child is polled only on passes that find no command.
        for (bool first_pass = true;; first_pass = false) {
            if (!first_pass)
                std::this_thread::sleep_for(kPollInterval);
            if (std::optional<IpcCommand> command = commands_.try_receive()) {
                // An empty IpcCommand is the cancel request.
                if (*command) {
                    start(std::move(**command));
                } else {
                    cancel();
                }
            } else if (commands_.is_closed()) {
                break;
            } else if (child_) {
                poll_child();
            }
        }
        // A child still running is left alone: the application may be quitting
        // while a scan runs, and the scan's result file stays useful.
        log_line("[DEBUG] exiting IPC dispatcher thread");
    }

private:
    void start(RunRequest request) {
        // One child at a time: a request that comes while one runs is logged and dropped, and no
        // update is sent for it.
        if (child_) {
            log_line("[DEBUG] IPC command ignored: ", quoted(request.program));
            return;
        }
        log_line("[DEBUG] executing IPC command: ", quoted(request.program),
                 ", args: ", quoted_list(request.arguments));
        std::error_code error;
        ChildProcess child = ChildProcess::spawn(request.program, request.arguments, error);
        if (error) {
            log_line("[DEBUG] failed to create child process");
            send(IpcCommandFailed{error});
            return;
        }
        child_ = child;
    }

    // Without a child nothing is sent. kill_and_reap blocks for up to the grace period, and queued
    // commands wait until it returns.
    void cancel() {
        if (!child_)
            return;
        log_line("[DEBUG] cancelling running child process");
        child_->kill_and_reap();
        child_.reset();
        send(IpcCommandCancelled{});
    }

    void poll_child() {
        std::error_code error;
        const auto result = child_->try_wait(error);
        // On a wait error the child is forgotten without being killed and is reported as failed.
        if (error) {
            child_.reset();
            send(IpcCommandFailed{error});
        } else if (result.exited) {
            child_.reset();
            send(IpcCommandCompleted{result.status});
        }
    }

    // The handle may already be released; then nobody wants the update.
    void send(IpcUpdate update) { (void)updates_.send(std::move(update)); }

    morvane::Receiver<IpcCommand> commands_;
    morvane::Sender<IpcUpdate> updates_;
    std::optional<ChildProcess> child_;
};

}  // namespace

// A completed run counts as success only for a normal exit with status 0; a signal or a nonzero
// status is Failed, and so is a spawn or wait error.
Outcome outcome_of(const IpcUpdate& update) {
    if (const auto* completed = std::get_if<IpcCommandCompleted>(&update)) {
        return is_success_status(completed->status) ? Outcome::Succeeded : Outcome::Failed;
    }
    if (std::holds_alternative<IpcCommandFailed>(update))
        return Outcome::Failed;
    return Outcome::Cancelled;
}

std::string describe(const IpcUpdate& update) {
    if (const auto* completed = std::get_if<IpcCommandCompleted>(&update)) {
        return "IpcCommandCompleted { status: " + std::to_string(completed->status) + " }";
    }
    if (const auto* failed = std::get_if<IpcCommandFailed>(&update)) {
        return "IpcCommandFailed { error: " + quoted(failed->error.message()) + " }";
    }
    return "IpcCommandCancelled";
}

// Both channels exist before the thread starts. If it cannot start, the worker and its channel
// ends are destroyed here and null is answered.
std::unique_ptr<IpcDispatcher> IpcDispatcher::create() {
    auto [command_sender, command_receiver] = morvane::make_channel<IpcCommand>();
    auto [update_sender, update_receiver] = morvane::make_channel<IpcUpdate>();
    try {
        auto worker =
            std::make_shared<Worker>(std::move(command_receiver), std::move(update_sender));
        // The copied shared_ptr keeps the worker alive on the thread after create returns.
        morvane::start_detached_thread(kWorkerThreadName, [worker] { worker->run(); });
    } catch (const std::system_error& error) {
        log_line("[ERROR] failed to create IPC dispatcher: ", error.what());
        return nullptr;
    }
    return std::unique_ptr<IpcDispatcher>(
        new IpcDispatcher(std::move(command_sender), std::move(update_receiver)));
}

void IpcDispatcher::post(IpcCommand command) {
    // send answers false once the worker's receiving end is gone; the command is then dropped and
    // only logged.
    if (!commands_.send(std::move(command))) {
        log_line("[ERROR] failed to send command: sending on a closed channel");
    }
}

void IpcDispatcher::send_command(RunRequest request) {
    post(IpcCommand(std::move(request)));
}

void IpcDispatcher::cancel_command() {
    post(IpcCommand());
}

// Only updates that actually arrive are logged; an empty poll writes nothing.
std::optional<IpcUpdate> IpcDispatcher::poll_update() {
    std::optional<IpcUpdate> update = updates_.try_receive();
    if (!update)
        return std::nullopt;
    log_line("[DEBUG] IPC update received: ", describe(*update));
    return update;
}

}  // namespace sarnet
