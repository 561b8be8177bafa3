#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/channel.h"
#include "engine/named_thread.h"
#include "import/decoding_worker.h"

namespace tolvik {

struct StartEncoding {
    std::uint16_t channel_count = 0;
    std::uint32_t sample_rate = 0;
    std::string path;
};
struct AppendSamples {
    std::vector<float> samples;  // interleaved
};
// Finishes the file; then, when a buffer is given, asks the decoding worker to
// load the finished file into it, so that the load never reads a file still
// being written.
struct FinishEncoding {
    Shared<ChunkedLpcmBuffer> load_after;
};
using EncoderCommand = std::variant<StartEncoding, AppendSamples, FinishEncoding>;

// The "Tolvik Audio File Encoding Worker Thread" of one device context: writes the
// recording to a 16-bit WAV file and keeps the file's header current at least
// every half second, so that a crash loses at most that much of the take. Ends
// (finishing an open file) when the command sender is dropped; the destructor
// waits for it.
class EncodingWorker {
public:
    explicit EncodingWorker(Channel<DecodingRequest>::Sender decoding_requests);
    ~EncodingWorker();

    bool send(EncoderCommand command) const { return commands_->send(std::move(command)); }

private:
    std::optional<Channel<EncoderCommand>::Sender> commands_;
    NamedThread thread_;
};

}  // namespace tolvik
