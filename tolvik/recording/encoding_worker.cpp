// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/encoding_worker.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "codec/wav_writer.h"
#include "morvane/log_line.h"

namespace tolvik {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHeaderInterval = std::chrono::milliseconds(500);
// How often a running take is taken off the queue: far below the queue's two
// seconds, and often enough for a live waveform that moves smoothly.
constexpr auto kDrainPeriod = std::chrono::milliseconds(10);
constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kSilenceFrames = 4096;

void print_error(const std::exception& error) {
    morvane::log_line("[ERROR] failed to process command: ", error.what());
}

struct Take {
    std::uint64_t id = 0;
    std::string path;
    std::uint64_t first_frame = 0;
    std::uint16_t channel_count = 0;
    std::unique_ptr<WavWriter> writer;  // empty when the file could not be created
    Clock::time_point header_written{};
};

struct EncoderBody {
    morvane::Receiver<EncoderCommand> commands;
    morvane::Sender<RecordedFrames> recorded;
    morvane::Sender<DecodingRequest> decoding_requests;
    Shared<RecordingQueue> queue;
    std::function<void()> before_taking_frames;
    std::optional<Take> take;
    // Queue position of the next frame: frames taken off plus lost frames counted.
    std::uint64_t position = 0;
    std::uint64_t lost_counted = 0;
    std::vector<float> samples;

    void operator()() {
        std::optional<EncoderCommand> next;
        for (;;) {
            if (!next)
                next = take ? commands.receive_for(kDrainPeriod) : commands.receive();
            if (!next && commands.is_closed())
                break;
            try {
                if (next) {
                    EncoderCommand command = std::move(*next);
                    next.reset();
                    std::visit([this](auto& c) { handle(c); }, command);
                } else {
                    take_frames_unless_commanded(next);
                }
            } catch (const std::exception& error) {
                print_error(error);
            }
        }
        morvane::log_line("[DEBUG] exiting file encoding thread");
        try {
            // The device went away: what it captured still belongs to the take.
            if (take && queue)
                take_frames(look(), kNoEnd);
            finish_take();
        } catch (const std::exception& error) {
            print_error(error);
        }
    }

    void handle(StartEncoding& start) {
        if (take) {
            take_frames_until(start.first_frame);
            morvane::log_line(
                "[WARN] another encoder is active, finalizing it now in order to create a new one");
            finish_take();
        }
        take.emplace(Take{start.take, start.path, start.first_frame, start.channel_count, nullptr,
                          Clock::now()});
        // Without a file the take still runs, so its live waveform and length stay right.
        take->writer =
            std::make_unique<WavWriter>(start.path, start.channel_count, start.sample_rate);
        take->writer->update_header();
    }

    void handle(FinishEncoding& finish) {
        // The load goes out whatever happens to the file: a file that cannot be
        // read then fails the load, which the user is told about.
        struct LoadOnExit {
            EncoderBody& body;
            Shared<ChunkedLpcmBuffer> buffer;
            ~LoadOnExit() {
                if (buffer)
                    body.decoding_requests.send(LoadRequest{std::move(buffer), true});
            }
        } load{*this, std::move(finish.load_after)};
        if (!take)
            throw std::runtime_error("unable to finish encoding, no active encoder");
        // Everything up to the end was captured before the control side asked for the
        // end, so it is all in the queue (or counted as lost) by now.
        take_frames_until(finish.end_frame);
        if (position < finish.end_frame)
            write_silence(finish.end_frame - position);
        finish_take();
    }

    // What the queue holds at one moment.
    struct Holding {
        std::uint64_t lost = 0;  // frames lost since the queue began
        std::size_t frames = 0;  // frames it holds
    };
    Holding look() {
        if (before_taking_frames)
            before_taking_frames();
        // Frames are lost only while the queue is full, and nothing enters a full queue
        // until this worker takes from it: frames lost since the last look were
        // captured after every frame the queue holds now. So the count is read first,
        // the frames held then are taken, and the silence follows them.
        const std::uint64_t lost = queue->dropped();
        return {lost, queue->available()};
    }

    // A running take has no end yet. The frames held may already run into the next
    // take, but only after the command that ends this one was sent, and a command
    // sent before those frames were captured is visible once they are: so the
    // commands are looked at after the queue, and one that waits goes first.
    void take_frames_unless_commanded(std::optional<EncoderCommand>& next) {
        if (!queue)
            return;
        const Holding holding = look();
        next = commands.try_receive();
        if (!next)
            take_frames(holding, kNoEnd);
    }

    void take_frames_until(std::uint64_t end) {
        while (queue && position < end && take_frames(look(), end)) {
        }
    }

    // Moves what `holding` saw, up to queue position `end`, into the take; false when
    // there was nothing.
    bool take_frames(Holding holding, std::uint64_t end) {
        const std::uint64_t start = position;
        std::vector<AudioFrame> frames;
        frames.reserve(std::min<std::uint64_t>(holding.frames, end - std::min(end, position)));
        AudioFrame frame;
        for (std::size_t left = holding.frames; left > 0 && position < end && queue->pop(frame);
             --left) {
            // Frames before the take's first one were captured at the end of an
            // earlier take, after it was closed.
            if (position >= take->first_frame)
                frames.push_back(frame);
            ++position;
        }
        const std::uint64_t lost =
            std::min(holding.lost - lost_counted, end - std::min(end, position));
        lost_counted += lost;
        const std::uint64_t silent = position + lost > take->first_frame
                                         ? position + lost - std::max(position, take->first_frame)
                                         : 0;
        position += lost;
        if (!frames.empty() || silent > 0) {
            write_frames(frames);
            write_silence(silent);
            recorded.send(RecordedFrames{take->id, take->path, std::move(frames),
                                         static_cast<std::size_t>(silent)});
        }
        return position != start;
    }

    void write_frames(const std::vector<AudioFrame>& frames) {
        if (!take->writer || frames.empty())
            return;
        samples.clear();
        for (const AudioFrame& f : frames) {
            samples.push_back(f.l);
            if (take->channel_count == 2)
                samples.push_back(f.r);
        }
        take->writer->append(samples);
        keep_header_current();
    }

    // Silence standing for lost frames, or padding a file to its take's exact end.
    void write_silence(std::uint64_t frames) {
        if (!take->writer || frames == 0)
            return;
        samples.assign(kSilenceFrames * take->channel_count, 0.0f);
        while (frames > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(frames, kSilenceFrames));
            take->writer->append(std::span<const float>(samples.data(), n * take->channel_count));
            frames -= n;
        }
        keep_header_current();
    }

    void keep_header_current() {
        if (Clock::now() - take->header_written >= kHeaderInterval) {
            take->writer->update_header();
            take->header_written = Clock::now();
        }
    }

    void finish_take() {
        if (!take)
            return;
        std::unique_ptr<WavWriter> writer = std::move(take->writer);
        take.reset();
        if (writer)
            writer->finish();
    }
};

}  // namespace

EncodingWorker::EncodingWorker(Shared<RecordingQueue> queue,
                               morvane::Sender<DecodingRequest> decoding_requests,
                               std::function<void()> before_taking_frames) {
    auto [sender, receiver] = morvane::make_channel<EncoderCommand>();
    auto [recorded_sender, recorded_receiver] = morvane::make_channel<RecordedFrames>();
    commands_.emplace(std::move(sender));
    recorded_ = std::move(recorded_receiver);
    thread_ = morvane::NamedThread("Tolvik Audio File Encoding Worker Thread",
                                   EncoderBody{std::move(receiver),
                                               std::move(recorded_sender),
                                               std::move(decoding_requests),
                                               std::move(queue),
                                               std::move(before_taking_frames),
                                               std::nullopt,
                                               0,
                                               0,
                                               {}});
}

EncodingWorker::~EncodingWorker() {
    commands_.reset();
    thread_.join();
}

}  // namespace tolvik
