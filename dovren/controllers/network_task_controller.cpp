// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/network_task_controller.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <new>

#include "morvane/log_line.h"
#include "morvane/named_thread.h"

namespace dovren {

namespace {

// Name given to the detached worker thread when the controller starts it.
constexpr const char* kWorkerThreadName = "Dovren Network Task Worker Thread";

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::string url_with_query(CURL* handle, const std::string& url, const QueryParameters& query) {
    auto escaped = [&](const std::string& text) {
        std::unique_ptr<char, CurlStringDeleter> result(
            curl_easy_escape(handle, text.c_str(), static_cast<int>(text.size())));
        if (!result) {
            throw std::bad_alloc();
        }
        return std::string(result.get());
    };
    std::string full = url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : query) {
        full += separator;
        full += escaped(name) + "=" + escaped(value);
        separator = '&';
    }
    return full;
}

// Release information is a few kilobytes; a server that sends more than this is
// not answering our question, and its answer is not kept in memory.
constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

// Carries the body gathered so far, and a flag that lets perform tell a stop caused by the size
// cap apart from any other curl failure.
struct ResponseBody {
    std::string text;
    bool too_large = false;
};

// curl write callback that answers how many bytes it kept. Answering 0, which is fewer than size *
// count, makes curl end the transfer with an error. An allocation failure also answers 0 but
// leaves too_large false, so perform reports curl's own message instead.
size_t append_body(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<ResponseBody*>(user);
    if (body->text.size() + size * count > kMaxBodyBytes) {
        body->too_large = true;
        return 0;  // aborts the transfer
    }
    try {
        body->text.append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;
    }
}

// Runs one blocking GET. The response carries a body only for a completed 2xx answer; in every
// other case it carries error text. too_large is checked before the curl code because a capped
// transfer also ends with a curl error, and the size message says more.
NetworkResponse perform(const NetworkRequest& request, const NetworkTimeouts& timeouts) {
    NetworkResponse response;
    CurlHandle handle(curl_easy_init());
    if (!handle) {
        response.error = "unable to create an HTTP client";
        return response;
    }
    CURL* h = handle.get();
    const std::string url = url_with_query(h, request.url, request.query);
    ResponseBody body;
    // Zeroed so that error[0] shows whether curl wrote a message of its own.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Timeouts must not use signals: this is not the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);

    const CURLcode code = curl_easy_perform(h);
    if (body.too_large) {
        response.error = "the response is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        return response;
    }
    if (code != CURLE_OK) {
        response.error = error[0] != '\0' ? error : curl_easy_strerror(code);
        return response;
    }
    long status = 0;
    // status stays 0 if curl reports no code, which then fails the 2xx test below.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        response.error = "the server answered with HTTP status " + std::to_string(status);
        return response;
    }
    response.body = std::move(body.text);
    return response;
}

// Serves requests one at a time until receive() answers nothing. Each request gets exactly one
// message carrying its id, even when perform throws.
void run_worker(const morvane::Receiver<NetworkRequest>& requests,
                const morvane::Sender<NetworkResponseMessage>& responses,
                NetworkTimeouts timeouts) {
    while (auto request = requests.receive()) {
        // The id is set before perform runs, so an exception is still reported under the right
        // request.
        NetworkResponseMessage message{request->id, {}};
        try {
            message.response = perform(*request, timeouts);
        } catch (const std::exception& e) {
            message.response = NetworkResponse{std::nullopt, e.what()};
        }
        // Fails only when the controller is gone and nobody wants the answer.
        responses.send(std::move(message));
    }
    morvane::log_line("[DEBUG] exit the network task thread");
}

}  // namespace

// Delegates to the private constructor, so both channels exist before the worker thread starts.
NetworkTaskController::NetworkTaskController(NetworkTimeouts timeouts)
    : NetworkTaskController(timeouts, morvane::make_channel<NetworkRequest>(),
                            morvane::make_channel<NetworkResponseMessage>()) {}

NetworkTaskController::NetworkTaskController(
    NetworkTimeouts timeouts,
    std::pair<morvane::Sender<NetworkRequest>, morvane::Receiver<NetworkRequest>> requests,
    std::pair<morvane::Sender<NetworkResponseMessage>, morvane::Receiver<NetworkResponseMessage>>
        responses)
    : requests_(std::move(requests.first)), responses_(std::move(responses.second)) {
    // The worker owns the other ends; it is never joined and ends when the request
    // channel closes.
    morvane::start_detached_thread(
        kWorkerThreadName,
        [requests = std::move(requests.second), responses = std::move(responses.first), timeouts] {
            run_worker(requests, responses, timeouts);
        });
}

// Ids start at 1. counter_ advances only when the send succeeds, so an id that failed to send is
// handed out again by the next call. For example, after three successful sends the next id is 4.
NetworkTaskController::Sent NetworkTaskController::request(std::string url, QueryParameters query) {
    const std::uint64_t id = counter_ + 1;
    if (!requests_.send(NetworkRequest{id, std::move(url), std::move(query)})) {
        morvane::log_line(
            "[ERROR] failed to send request to thread: the network task thread has ended");
        return {false, id};
    }
    counter_ = id;
    return {true, id};
}

// Drains every waiting message without blocking. A repeated id replaces the earlier answer.
void NetworkTaskController::update() {
    while (auto message = responses_.try_receive()) {
        received_.insert_or_assign(message->id, std::move(message->response));
    }
}

// extract removes the answer, so a second call for the same id answers nullopt. An answer not yet
// collected by update() also answers nullopt, so "still pending" and "already taken" look the
// same.
std::optional<NetworkResponse> NetworkTaskController::get_response(std::uint64_t id) {
    auto node = received_.extract(id);
    if (node.empty()) {
        return std::nullopt;
    }
    return std::move(node.mapped());
}

}  // namespace dovren
