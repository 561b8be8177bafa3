/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "morvane/channel.h"

namespace dovren {

// Bounds on one request, so that the worker never waits forever on a silent server.
struct NetworkTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{30'000};
};

// Query parameters in the order they go into the URL.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

struct NetworkRequest {
    std::uint64_t id = 0;
    std::string url;
    QueryParameters query;
};

// The body of a successful (2xx) answer, or why there is none.
struct NetworkResponse {
    std::optional<std::string> body;
    std::string error;
};

struct NetworkResponseMessage {
    std::uint64_t id = 0;
    NetworkResponse response;
};

// Runs HTTP GET requests on a worker thread of its own. The user-interface thread
// hands requests over and later polls for the answers; neither ever waits.
class NetworkTaskController {
public:
    // Starts the worker thread; throws std::system_error when it cannot be started.
    explicit NetworkTaskController(NetworkTimeouts timeouts = {});
    // Closes the request channel; the worker finishes what it is doing and ends by itself.
    ~NetworkTaskController() = default;
    NetworkTaskController(const NetworkTaskController&) = delete;
    NetworkTaskController& operator=(const NetworkTaskController&) = delete;

    struct Sent {
        bool sent;
        std::uint64_t id;
    };
    Sent request(std::string url, QueryParameters query);

    // Collects every answer the worker has delivered so far, without waiting.
    void update();

    // Takes the answer to request `id` out of the collected ones.
    std::optional<NetworkResponse> get_response(std::uint64_t id);

private:
    NetworkTaskController(
        NetworkTimeouts timeouts,
        std::pair<morvane::Sender<NetworkRequest>, morvane::Receiver<NetworkRequest>> requests,
        std::pair<morvane::Sender<NetworkResponseMessage>,
                  morvane::Receiver<NetworkResponseMessage>>
            responses);

    std::uint64_t counter_ = 0;
    morvane::Sender<NetworkRequest> requests_;
    morvane::Receiver<NetworkResponseMessage> responses_;
    std::unordered_map<std::uint64_t, NetworkResponse> received_;
};

}  // namespace dovren
