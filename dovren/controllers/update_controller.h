#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dovren {

// Asks the release-information service for the newest version and decides
// whether to offer it. The request runs on a worker thread; update() polls.
class UpdateController {
public:
    // Absent when the worker thread cannot be started.
    static std::unique_ptr<UpdateController> create();
    ~UpdateController();

    void start_check_process(std::string_view config_path, std::string_view current_version,
                             std::string_view build);
    void update();
    std::optional<std::string> get_prompt_app_version() const;
    void ignore_latest_version(std::string_view config_path);

private:
    UpdateController();
};

}  // namespace dovren
