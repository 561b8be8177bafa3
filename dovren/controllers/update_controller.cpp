#include "controllers/update_controller.h"

namespace dovren {

UpdateController::UpdateController() = default;
UpdateController::~UpdateController() = default;

std::unique_ptr<UpdateController> UpdateController::create() {
    return std::unique_ptr<UpdateController>(new UpdateController());
}

void UpdateController::start_check_process(std::string_view, std::string_view, std::string_view) {}
void UpdateController::update() {}
std::optional<std::string> UpdateController::get_prompt_app_version() const {
    return std::nullopt;
}
void UpdateController::ignore_latest_version(std::string_view) {}

}  // namespace dovren
