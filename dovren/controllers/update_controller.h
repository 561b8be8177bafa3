/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "controllers/network_task_controller.h"
#include "util/semantic_version.h"

namespace dovren {

// Asks the release-information service for the newest version and decides
// whether to offer it. The request runs on a worker thread; update() polls.
//
// The service's base URL is fixed at build time (MORVANE_RELEASES_URL); the
// environment variable of the same name replaces it, e.g. to point at a local
// test server.
class UpdateController {
public:
    // Absent when the worker thread cannot be started.
    static std::unique_ptr<UpdateController> create();
    static std::unique_ptr<UpdateController> create(NetworkTimeouts timeouts);
    ~UpdateController();

    void start_check_process(std::string_view config_path, std::string_view current_version,
                             std::string_view build);
    void update();
    std::optional<std::string> get_prompt_app_version() const;
    void ignore_latest_version(std::string_view config_path);

private:
    explicit UpdateController(NetworkTimeouts timeouts);

    void read_ignored_version(const std::string& config_path);
    void take_response(const NetworkResponse& response);

    std::optional<SemanticVersion> latest_version_;
    std::optional<SemanticVersion> ignored_version_;
    std::optional<SemanticVersion> current_version_;
    NetworkTaskController network_;
    std::optional<std::uint64_t> pending_request_;
    std::string releases_url_;
};

}  // namespace dovren
