// SPDX-License-Identifier: GPL-3.0-or-later
// The C interface: no exception leaves these functions.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ipc_dispatcher.h"
#include "morvane/c_guard.h"
#include "morvane/log_line.h"
#include "morvane/utf8.h"
#include "sarnet.h"

struct SarnetIpcDispatcher {
    std::unique_ptr<sarnet::IpcDispatcher> dispatcher;
};

namespace {

// Text from C that is missing or not UTF-8 is read as the empty string.
std::string text_from_c(const char* text) {
    return std::string(morvane::utf8_or_empty(text));
}

// The report for an exception that escaped: `failure` says what could not be done.
auto logged_as(const char* failure) {
    return [failure](const char* what) {
        morvane::log_line("[ERROR] ", failure, ": ", what != nullptr ? what : "unknown exception");
    };
}

// A failed poll is only an update that does not come: nothing to report.
void ignored(const char*) {}

}  // namespace

extern "C" {

SarnetIpcDispatcher* sarnet_ipc_dispatcher_create(void) {
    return morvane::guarded<SarnetIpcDispatcher*>(
        nullptr,
        []() -> SarnetIpcDispatcher* {
            auto dispatcher = sarnet::IpcDispatcher::create();
            if (!dispatcher)
                return nullptr;
            return new SarnetIpcDispatcher{std::move(dispatcher)};
        },
        logged_as("failed to create IPC dispatcher"));
}

void sarnet_ipc_dispatcher_release(SarnetIpcDispatcher* dispatcher) {
    delete dispatcher;
}

void sarnet_ipc_dispatcher_send_command(SarnetIpcDispatcher* dispatcher, const char* program,
                                        const char* const* arguments, int32_t argument_count) {
    if (dispatcher == nullptr)
        return;
    morvane::guarded_void(
        [&] {
            sarnet::RunRequest request;
            request.program = text_from_c(program);
            if (arguments != nullptr) {
                for (int32_t i = 0; i < argument_count; ++i) {
                    request.arguments.push_back(text_from_c(arguments[i]));
                }
            }
            dispatcher->dispatcher->send_command(std::move(request));
        },
        logged_as("failed to send command"));
}

void sarnet_ipc_dispatcher_cancel_command(SarnetIpcDispatcher* dispatcher) {
    if (dispatcher == nullptr)
        return;
    morvane::guarded_void([&] { dispatcher->dispatcher->cancel_command(); },
                          logged_as("failed to send command"));
}

int32_t* sarnet_ipc_dispatcher_update(SarnetIpcDispatcher* dispatcher) {
    if (dispatcher == nullptr)
        return nullptr;
    return morvane::guarded<int32_t*>(
        nullptr,
        [&]() -> int32_t* {
            auto update = dispatcher->dispatcher->poll_update();
            if (!update)
                return nullptr;
            return new int32_t(static_cast<int32_t>(sarnet::outcome_of(*update)));
        },
        ignored);
}

void sarnet_update_release(int32_t* update) {
    delete update;
}

}  // extern "C"
