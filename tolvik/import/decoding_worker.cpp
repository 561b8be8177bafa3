#include "import/decoding_worker.h"

#include <algorithm>
#include <cstdio>

#include "codec/file_decoder.h"

namespace tolvik {

namespace {

struct WorkerBody {
    Collector& collector;
    Channel<DecodingRequest>::Receiver requests;
    Channel<DecodingResponse>::Sender responses;
    std::shared_ptr<std::atomic<bool>> stopping;

    void operator()() {
        while (auto request = requests.receive()) {
            if (stopping->load()) break;
            std::visit([this](auto& r) { handle(r); }, *request);
        }
        std::fputs("[DEBUG] exiting file decoding thread\n", stdout);
        std::fflush(stdout);
    }

    void handle(ImportRequest& request) {
        try {
            const std::unique_ptr<FileDecoder> decoder = open_file_decoder(request.path);
            responses.send(BufferInfo{request.path, decoder->length(), decoder->sample_rate(),
                                      decoder->channel_count()});
        } catch (const std::exception& error) {
            responses.send(DecodingFailed{request.path, error.what()});
        }
    }

    void handle(LoadRequest& request) {
        Shared<ChunkedLpcmBuffer> buffer = std::move(request.buffer);
        const std::string path = buffer->id().path();
        try {
            const std::unique_ptr<FileDecoder> decoder = open_file_decoder(path);
            const std::size_t channels = decoder->channel_count();
            const std::size_t length = buffer->len();
            std::vector<float> interleaved;
            for (std::size_t k = 0; k * kChunkFrames < length; ++k) {
                if (stopping->load()) return;
                const std::size_t first = k * kChunkFrames;
                const std::size_t end = std::min(decoder->length(), first + kChunkFrames);
                const std::size_t frames = end > first ? end - first : 0;
                interleaved.assign(frames * channels, 0.0f);
                decoder->read(first, interleaved);
                std::vector<std::vector<float>> arrays(channels, std::vector<float>(kChunkFrames, 0.0f));
                for (std::size_t c = 0; c < channels; ++c) {
                    float* target = arrays[c].data();
                    for (std::size_t f = 0; f < frames; ++f) target[f] = interleaved[f * channels + c];
                }
                auto chunk = make_shared_object<LpcmDataChunk>(collector, std::move(arrays));
                // Nobody listens any more: the engine is going away.
                if (!responses.send(ChunkReady{buffer, k, std::move(chunk)})) return;
            }
            responses.send(DecodingFinished{path, request.from_recording});
            std::printf("[DEBUG] decoding completed for %s for region AudioRegion { start: 0, end: %zu }\n",
                        buffer->id().debug_string().c_str(), length);
            std::fflush(stdout);
        } catch (const std::exception& error) {
            responses.send(DecodingFailed{path, error.what()});
        }
    }
};

}  // namespace

DecodingWorker::DecodingWorker(Collector& collector, Channel<DecodingResponse>::Sender responses)
    : stopping_(std::make_shared<std::atomic<bool>>(false)) {
    auto [sender, receiver] = Channel<DecodingRequest>::create();
    requests_.emplace(std::move(sender));
    thread_ = NamedThread("Tolvik Audio File Decoding Worker Thread",
                          WorkerBody{collector, std::move(receiver), std::move(responses), stopping_});
}

DecodingWorker::~DecodingWorker() { stop(); }

void DecodingWorker::stop() {
    stopping_->store(true);
    requests_.reset();
    thread_.join();
}

}  // namespace tolvik
