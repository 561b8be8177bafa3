#include "recording/encoding_worker.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "codec/wav_writer.h"

namespace tolvik {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHeaderInterval = std::chrono::milliseconds(500);

struct EncoderBody {
    Channel<EncoderCommand>::Receiver commands;
    Channel<DecodingRequest>::Sender decoding_requests;
    std::unique_ptr<WavWriter> writer;
    Clock::time_point header_written{};

    void operator()() {
        while (auto command = commands.receive()) {
            try {
                std::visit([this](auto& c) { handle(c); }, *command);
            } catch (const std::exception& error) {
                std::printf("[ERROR] failed to process command: %s\n", error.what());
                std::fflush(stdout);
            }
        }
        std::fputs("[DEBUG] exiting file encoding thread\n", stdout);
        std::fflush(stdout);
        if (writer) {
            try {
                writer->finish();
            } catch (const std::exception& error) {
                std::printf("[ERROR] failed to process command: %s\n", error.what());
                std::fflush(stdout);
            }
        }
    }

    void handle(StartEncoding& start) {
        if (writer) {
            std::fputs("[WARN] another encoder is active, finalizing it now in order to create a new one\n", stdout);
            std::fflush(stdout);
            std::exchange(writer, nullptr)->finish();
        }
        writer = std::make_unique<WavWriter>(start.path, start.channel_count, start.sample_rate);
        writer->update_header();
        header_written = Clock::now();
    }

    void handle(AppendSamples& append) {
        if (!writer) return;
        writer->append(append.samples);
        if (Clock::now() - header_written >= kHeaderInterval) {
            writer->update_header();
            header_written = Clock::now();
        }
    }

    void handle(FinishEncoding& finish) {
        // The load goes out whatever happens to the file: a file that cannot be
        // read then fails the load, which the user is told about.
        struct LoadOnExit {
            EncoderBody& body;
            Shared<ChunkedLpcmBuffer> buffer;
            ~LoadOnExit() {
                if (buffer) body.decoding_requests.send(LoadRequest{std::move(buffer), true});
            }
        } load{*this, std::move(finish.load_after)};
        if (!writer) throw std::runtime_error("unable to finish encoding, no active encoder");
        std::exchange(writer, nullptr)->finish();
    }
};

}  // namespace

EncodingWorker::EncodingWorker(Channel<DecodingRequest>::Sender decoding_requests) {
    auto [sender, receiver] = Channel<EncoderCommand>::create();
    commands_.emplace(std::move(sender));
    thread_ = NamedThread("Tolvik Audio File Encoding Worker Thread",
                          EncoderBody{std::move(receiver), std::move(decoding_requests), nullptr, {}});
}

EncodingWorker::~EncodingWorker() {
    commands_.reset();
    thread_.join();
}

}  // namespace tolvik
