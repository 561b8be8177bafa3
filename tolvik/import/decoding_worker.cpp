// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/decoding_worker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "codec/file_decoder.h"
#include "morvane/log_line.h"

namespace tolvik {

namespace {

// Files of at least this many chunks (about six seconds at 44.1 kHz) are decoded
// in two halves at once, the second half on a helper thread with a decoder of its
// own: decoding is the long part of an import, and the user waits for it.
constexpr std::size_t kSplitMinimumChunks = 16;

// What the two halves of one load share.
struct LoadState {
    Collector& collector;
    const morvane::Sender<DecodingResponse>& responses;
    const Shared<ChunkedLpcmBuffer>& buffer;
    const std::atomic<bool>& stopping;
    // Set by the half that fails or finds nobody listening, so the other one stops too.
    std::atomic<bool> abandoned{false};

    bool should_stop() const noexcept { return stopping.load() || abandoned.load(); }
};

struct RangeOutcome {
    bool complete = false;
    std::optional<std::string> error;
};

Shared<LpcmDataChunk> build_chunk(Collector& collector, std::span<const float> interleaved,
                                  std::size_t channels) {
    const std::size_t frames = channels == 0 ? 0 : interleaved.size() / channels;
    std::vector<std::vector<float>> arrays;
    arrays.reserve(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        std::vector<float>& target = arrays.emplace_back(make_silent_channel());
        for (std::size_t f = 0; f < frames; ++f)
            target[f] = interleaved[f * channels + c];
    }
    return make_shared_object<LpcmDataChunk>(collector, std::move(arrays));
}

// A chunk of integer samples held at the width they were read at.
template <typename Sample, typename Pack>
Shared<LpcmDataChunk> build_integer_chunk(Collector& collector,
                                          std::span<const std::int32_t> interleaved,
                                          std::size_t channels, Pack pack) {
    const std::size_t frames = channels == 0 ? 0 : interleaved.size() / channels;
    std::vector<std::vector<Sample>> arrays;
    arrays.reserve(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        std::vector<Sample>& target = arrays.emplace_back(make_silent_samples<Sample>());
        for (std::size_t f = 0; f < frames; ++f)
            target[f] = pack(interleaved[f * channels + c]);
    }
    return make_shared_object<LpcmDataChunk>(collector, std::move(arrays));
}

// Reads chunk `k` in the decoder's held format; the scratch arrays are kept
// between chunks.
Shared<LpcmDataChunk> decode_chunk(Collector& collector, FileDecoder& decoder, std::size_t k,
                                   std::vector<float>& floats,
                                   std::vector<std::int32_t>& integers) {
    const std::size_t channels = decoder.channel_count();
    const std::size_t first = k * kChunkFrames;
    const std::size_t end = std::min(decoder.length(), first + kChunkFrames);
    const std::size_t samples = (end > first ? end - first : 0) * channels;
    switch (decoder.held_format()) {
        case SampleFormat::Int16:
            integers.assign(samples, 0);
            decoder.read_integers(first, integers);
            return build_integer_chunk<std::int16_t>(
                collector, integers, channels,
                [](std::int32_t v) { return static_cast<std::int16_t>(v); });
        case SampleFormat::Int24:
            integers.assign(samples, 0);
            decoder.read_integers(first, integers);
            return build_integer_chunk<Packed24>(collector, integers, channels, &pack24);
        case SampleFormat::Float32:
            break;
    }
    floats.assign(samples, 0.0f);
    decoder.read(first, floats);
    return build_chunk(collector, floats, channels);
}

// Decodes chunks [first_chunk, end_chunk) of the load's buffer and sends each one.
RangeOutcome decode_range(LoadState& load, FileDecoder& decoder, std::size_t first_chunk,
                          std::size_t end_chunk) {
    std::vector<float> floats;
    std::vector<std::int32_t> integers;
    try {
        for (std::size_t k = first_chunk; k < end_chunk; ++k) {
            if (load.should_stop())
                return {};
            // Nobody listens any more: the engine is going away.
            if (!load.responses.send(ChunkReady{
                    load.buffer, k, decode_chunk(load.collector, decoder, k, floats, integers)})) {
                load.abandoned.store(true);
                return {};
            }
        }
    } catch (const std::exception& error) {
        load.abandoned.store(true);
        return {false, error.what()};
    }
    return {true, std::nullopt};
}

struct WorkerBody {
    Collector& collector;
    morvane::Receiver<DecodingRequest> requests;
    morvane::Sender<DecodingResponse> responses;
    std::shared_ptr<std::atomic<bool>> stopping;
    // The decoder opened to announce a file, kept for the load that normally
    // follows, so the file is not opened (for MP3: scanned) twice.
    std::string announced_path;
    std::unique_ptr<FileDecoder> announced;

    void operator()() {
        while (auto request = requests.receive()) {
            if (stopping->load())
                break;
            std::visit([this](auto& r) { handle(r); }, *request);
        }
        announced.reset();
        morvane::log_line("[DEBUG] exiting file decoding thread");
    }

    void handle(ImportRequest& request) {
        announced.reset();
        try {
            std::unique_ptr<FileDecoder> decoder = open_file_decoder(request.path);
            responses.send(BufferInfo{request.path, decoder->length(), decoder->sample_rate(),
                                      decoder->channel_count()});
            announced_path = request.path;
            announced = std::move(decoder);
        } catch (const std::exception& error) {
            responses.send(DecodingFailed{request.path, error.what()});
        }
    }

    std::unique_ptr<FileDecoder> decoder_for(const ChunkedLpcmBuffer& buffer) {
        std::unique_ptr<FileDecoder> decoder = std::move(announced);
        if (decoder && announced_path == buffer.id().path() && decoder->length() == buffer.len() &&
            decoder->channel_count() == buffer.channel_count()) {
            return decoder;
        }
        decoder.reset();
        return open_file_decoder(buffer.id().path());
    }

    void handle(LoadRequest& request) {
        Shared<ChunkedLpcmBuffer> buffer = std::move(request.buffer);
        const std::string path = buffer->id().path();
        const std::size_t length = buffer->len();
        std::unique_ptr<FileDecoder> decoder;
        try {
            decoder = decoder_for(*buffer);
        } catch (const std::exception& error) {
            responses.send(DecodingFailed{path, error.what()});
            return;
        }
        const std::size_t chunks = (length + kChunkFrames - 1) / kChunkFrames;
        LoadState load{collector, responses, buffer, *stopping};
        RangeOutcome first_half;
        RangeOutcome second_half;
        std::size_t middle = chunks;
        if (chunks >= kSplitMinimumChunks) {
            middle = chunks / 2;
            // Opened here, not on the helper: opening may read from the first decoder.
            std::unique_ptr<FileDecoder> second;
            try {
                second = decoder->open_another(path);
            } catch (const std::exception&) {
                // The worker decodes both halves itself.
            }
            std::optional<morvane::NamedThread> helper;
            if (second) {
                try {
                    helper.emplace("Tolvik Audio File Decoding Helper Thread", [&] {
                        second_half = decode_range(load, *second, middle, chunks);
                    });
                } catch (const std::system_error&) {
                    second.reset();  // no thread to be had
                }
            }
            first_half = decode_range(load, *decoder, 0, middle);
            helper.reset();  // joins
            if (!second && first_half.complete)
                second_half = decode_range(load, *decoder, middle, chunks);
        } else {
            first_half = decode_range(load, *decoder, 0, chunks);
            second_half.complete = true;
        }
        decoder.reset();
        if (first_half.error || second_half.error) {
            responses.send(
                DecodingFailed{path, first_half.error ? *first_half.error : *second_half.error});
            return;
        }
        if (!first_half.complete || !second_half.complete)
            return;
        responses.send(DecodingFinished{path, request.from_recording});
        morvane::log_line("[DEBUG] decoding completed for ", buffer->id().debug_string(),
                          " for region AudioRegion { start: 0, end: ", std::to_string(length),
                          " }");
    }
};

}  // namespace

DecodingWorker::DecodingWorker(Collector& collector, morvane::Sender<DecodingResponse> responses)
    : stopping_(std::make_shared<std::atomic<bool>>(false)) {
    auto [sender, receiver] = morvane::make_channel<DecodingRequest>();
    requests_.emplace(std::move(sender));
    thread_ = morvane::NamedThread(
        "Tolvik Audio File Decoding Worker Thread",
        WorkerBody{collector, std::move(receiver), std::move(responses), stopping_, {}, {}});
}

DecodingWorker::~DecodingWorker() {
    stop();
}

void DecodingWorker::stop() {
    stopping_->store(true);
    requests_.reset();
    thread_.join();
}

}  // namespace tolvik
