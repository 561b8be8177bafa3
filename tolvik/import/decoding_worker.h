/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/shared.h"
#include "morvane/channel.h"
#include "morvane/named_thread.h"

namespace tolvik {

// Control thread -> decoding worker.
struct ImportRequest {
    std::string path;
};
struct LoadRequest {
    Shared<ChunkedLpcmBuffer> buffer;
    bool from_recording = false;
};
using DecodingRequest = std::variant<ImportRequest, LoadRequest>;

// Decoding worker -> control thread.
struct BufferInfo {
    std::string id;
    std::size_t length = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t channel_count = 0;
};
struct ChunkReady {
    Shared<ChunkedLpcmBuffer> buffer;
    std::size_t index = 0;
    Shared<LpcmDataChunk> chunk;
};
struct DecodingFailed {
    std::string path;
    std::string error;
};
struct DecodingFinished {
    std::string id;
    bool from_recording = false;
};
using DecodingResponse = std::variant<BufferInfo, ChunkReady, DecodingFailed, DecodingFinished>;

// The "Tolvik Audio File Decoding Worker Thread": opens files, announces their
// format and decodes them chunk by chunk, one request at a time in arrival order.
// It ends when every request sender is gone or when stop() is called (checked
// between chunks); the destructor waits for it.
class DecodingWorker {
public:
    DecodingWorker(Collector& collector, morvane::Sender<DecodingResponse> responses);
    ~DecodingWorker();

    const morvane::Sender<DecodingRequest>& requests() const noexcept { return *requests_; }
    void stop();

private:
    std::optional<morvane::Sender<DecodingRequest>> requests_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    morvane::NamedThread thread_;
};

}  // namespace tolvik
