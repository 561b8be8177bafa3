// The C interface: no exception leaves these functions.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ipc_dispatcher.h"
#include "sarnet.h"
#include "utf8.h"

struct SarnetIpcDispatcher {
    std::unique_ptr<sarnet::IpcDispatcher> dispatcher;
};

namespace {

// Text from C that is missing or not UTF-8 is read as the empty string.
std::string text_from_c(const char* text) {
    if (text == nullptr) return {};
    std::string_view view(text);
    return sarnet::is_valid_utf8(view) ? std::string(view) : std::string();
}

}  // namespace

extern "C" {

SarnetIpcDispatcher* sarnet_ipc_dispatcher_create(void) {
    try {
        auto dispatcher = sarnet::IpcDispatcher::create();
        if (!dispatcher) return nullptr;
        return new SarnetIpcDispatcher{std::move(dispatcher)};
    } catch (const std::exception& error) {
        std::printf("[ERROR] failed to create IPC dispatcher: %s\n", error.what());
        return nullptr;
    }
}

void sarnet_ipc_dispatcher_release(SarnetIpcDispatcher* dispatcher) { delete dispatcher; }

void sarnet_ipc_dispatcher_send_command(SarnetIpcDispatcher* dispatcher, const char* program,
                                        const char* const* arguments, int32_t argument_count) {
    if (dispatcher == nullptr) return;
    try {
        sarnet::RunRequest request;
        request.program = text_from_c(program);
        if (arguments != nullptr) {
            for (int32_t i = 0; i < argument_count; ++i) request.arguments.push_back(text_from_c(arguments[i]));
        }
        dispatcher->dispatcher->send_command(std::move(request));
    } catch (const std::exception& error) {
        std::printf("[ERROR] failed to send command: %s\n", error.what());
    }
}

void sarnet_ipc_dispatcher_cancel_command(SarnetIpcDispatcher* dispatcher) {
    if (dispatcher == nullptr) return;
    try {
        dispatcher->dispatcher->cancel_command();
    } catch (const std::exception& error) {
        std::printf("[ERROR] failed to send command: %s\n", error.what());
    }
}

int32_t* sarnet_ipc_dispatcher_update(SarnetIpcDispatcher* dispatcher) {
    if (dispatcher == nullptr) return nullptr;
    try {
        auto update = dispatcher->dispatcher->poll_update();
        if (!update) return nullptr;
        return new int32_t(static_cast<int32_t>(sarnet::outcome_of(*update)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void sarnet_update_release(int32_t* update) { delete update; }

}  // extern "C"
