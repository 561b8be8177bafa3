// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/update_controller.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/log_line.h"
#include "util/atomic_file.h"

#ifndef MORVANE_RELEASES_URL
#error "MORVANE_RELEASES_URL (the release service's base URL) must be defined by the build"
#endif

namespace dovren {

namespace {

using nlohmann::json;

// Appended to the base URL to form the request address.
constexpr const char* kReleasesPath = "/releases/Morvane";
constexpr const char* kIgnoreVersionKey = "ignore_version";

using morvane::log_line;

// A non-empty environment variable overrides the value fixed at build time; an empty one is
// ignored.
std::string releases_base_url() {
    const char* from_environment = std::getenv("MORVANE_RELEASES_URL");
    if (from_environment != nullptr && *from_environment != '\0') {
        return from_environment;
    }
    return MORVANE_RELEASES_URL;
}

// The version named by the configuration file, or why there is none.
std::variant<SemanticVersion, std::string> ignored_version_from(const std::string& text) {
    try {
        const json config = json::parse(text);
        if (!config.is_object()) {
            return std::string("the configuration is not a JSON object");
        }
        const auto member = config.find(kIgnoreVersionKey);
        if (member == config.end() || !member->is_string()) {
            return std::string("the configuration has no string '") + kIgnoreVersionKey + "'";
        }
        // A malformed version string returns the parser's error text instead of a version.
        SemanticVersionParse parsed = SemanticVersion::parse(member->get_ref<const std::string&>());
        if (!parsed.version) {
            return parsed.error;
        }
        return std::move(*parsed.version);
    } catch (const json::exception& e) {
        return std::string(e.what());
    }
}

// The greatest version in the service's list of releases, or why there is none.
std::variant<SemanticVersion, std::string> latest_version_from(const std::string& body) {
    std::vector<SemanticVersion> versions;
    try {
        const json releases = json::parse(body);
        if (!releases.is_array()) {
            return std::string("the answer is not a JSON array");
        }
        // A single malformed release fails the whole list rather than being skipped.
        for (const json& release : releases) {
            if (!release.is_object()) {
                return std::string("a release is not a JSON object");
            }
            const auto version = release.find("version");
            if (version == release.end() || !version->is_string()) {
                return std::string("a release has no string 'version'");
            }
            SemanticVersionParse parsed =
                SemanticVersion::parse(version->get_ref<const std::string&>());
            if (!parsed.version) {
                return parsed.error;
            }
            versions.push_back(std::move(*parsed.version));
        }
    } catch (const json::exception& e) {
        return std::string(e.what());
    }
    // Checked because max_element over an empty list would return end(), which must not be
    // dereferenced.
    if (versions.empty()) {
        return std::string("invalid max item to empty list");
    }
    return *std::max_element(versions.begin(), versions.end());
}

}  // namespace

// The base URL is resolved once here, so later changes to the environment are not seen.
UpdateController::UpdateController(NetworkTimeouts timeouts)
    : network_(timeouts), releases_url_(releases_base_url()) {}

UpdateController::~UpdateController() = default;

std::unique_ptr<UpdateController> UpdateController::create() {
    return create(NetworkTimeouts{});
}

// A system_error thrown while constructing yields nullptr, so callers must check the result.
std::unique_ptr<UpdateController> UpdateController::create(NetworkTimeouts timeouts) {
    try {
        return std::unique_ptr<UpdateController>(new UpdateController(timeouts));
    } catch (const std::system_error& e) {
        log_line("[ERROR] failed to start the network task thread: ", e.what());
        return nullptr;
    }
}

// The current version is parsed once and cached; if it cannot be parsed, no request is sent. The
// ignored version is read again on each call while none is known. Only one request may be in
// flight, and its id is kept only if sending succeeded.
void UpdateController::start_check_process(std::string_view config_path,
                                           std::string_view current_version,
                                           std::string_view build) {
    if (!current_version_) {
        SemanticVersionParse parsed = SemanticVersion::parse(current_version);
        if (!parsed.version) {
            log_line("[ERROR] failed to parse current app version ", parsed.error);
            return;
        }
        current_version_ = std::move(parsed.version);
    }
    if (!ignored_version_) {
        read_ignored_version(std::string(config_path));
    }
    if (pending_request_) {
        return;
    }
    const auto [sent, id] = network_.request(
        releases_url_ + kReleasesPath,
        {{"version", current_version_->to_string()}, {"build", std::string(build)}});
    if (sent) {
        pending_request_ = id;
    }
}

// A missing file is silent; any other read or parse failure is logged. Either way,
// ignored_version_ stays unset.
void UpdateController::read_ignored_version(const std::string& config_path) {
    ReadResult file = read_whole_file(config_path);
    if (!file.contents) {
        // No version was ever ignored until the user ignores one.
        if (file.missing)
            return;
        log_line("[ERROR] failed to set ignore app version ", file.error);
        return;
    }
    auto version = ignored_version_from(*file.contents);
    if (auto* error = std::get_if<std::string>(&version)) {
        log_line("[ERROR] failed to set ignore app version ", *error);
        return;
    }
    ignored_version_ = std::move(std::get<SemanticVersion>(version));
}

// Must be called repeatedly to drive the network. pending_request_ is cleared before the response
// is handled, so a new check may start afterwards.
void UpdateController::update() {
    if (!pending_request_) {
        return;
    }
    network_.update();
    std::optional<NetworkResponse> response = network_.get_response(*pending_request_);
    if (!response) {
        return;
    }
    pending_request_.reset();
    take_response(*response);
}

// On a failed request or a bad body the error is logged, and latest_version_ keeps its previous
// value.
void UpdateController::take_response(const NetworkResponse& response) {
    if (!response.body) {
        log_line("[ERROR] failed to get latest app version ", response.error);
        return;
    }
    auto latest = latest_version_from(*response.body);
    if (auto* error = std::get_if<std::string>(&latest)) {
        log_line("[ERROR] failed to get latest app version ", *error);
        return;
    }
    latest_version_ = std::move(std::get<SemanticVersion>(latest));
}

// Prompts only when the latest version beats both the current one and the ignored one, which is
// compared as 0.0.0 when unset. For example, with current 1.2.0 and ignored 1.3.0, a latest of
// 1.3.0 gives nullopt and a latest of 1.4.0 gives "1.4.0".
std::optional<std::string> UpdateController::get_prompt_app_version() const {
    if (!latest_version_ || !current_version_) {
        return std::nullopt;
    }
    const SemanticVersion none_ignored(0, 0, 0);
    const SemanticVersion& ignored = ignored_version_ ? *ignored_version_ : none_ignored;
    if (*latest_version_ > *current_version_ && *latest_version_ > ignored) {
        return latest_version_->to_string();
    }
    return std::nullopt;
}

// With no latest version known, this clears the ignored version in memory and writes nothing.
// Otherwise, the file is replaced by an object holding only this key.
void UpdateController::ignore_latest_version(std::string_view config_path) {
    ignored_version_ = latest_version_;
    if (!ignored_version_) {
        return;
    }
    const json config = {{kIgnoreVersionKey, ignored_version_->to_string()}};
    if (auto error = write_file_atomically(std::string(config_path), config.dump(2))) {
        log_line("[ERROR] failed to save ignore version ", *error);
    }
}

}  // namespace dovren
