// SPDX-License-Identifier: GPL-3.0-or-later
// GCC 12 takes the list of files inside an optional variant command for one that
// may be read uninitialised when it is moved out of the channel: a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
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

struct OpenFile {
    std::string path;
    std::vector<std::uint16_t> inputs;
    std::unique_ptr<WavWriter> writer;  // empty when the file could not be created
};

struct Take {
    std::uint64_t id = 0;
    std::uint64_t first_frame = 0;
    std::vector<OpenFile> files;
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
    std::vector<float> discard;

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
        take.emplace(Take{start.take, start.first_frame, {}, Clock::now()});
        for (TakeFile& file : start.files) {
            const auto channels = static_cast<std::uint16_t>(file.inputs.size());
            take->files.push_back(OpenFile{std::move(file.path), std::move(file.inputs), nullptr});
            // Without a file the take still runs, so its live waveform and length stay
            // right; one file that cannot be made spoils none of the others.
            try {
                OpenFile& open = take->files.back();
                open.writer = std::make_unique<WavWriter>(open.path, channels, start.sample_rate);
                open.writer->update_header();
            } catch (const std::exception& error) {
                print_error(error);
            }
        }
    }

    void handle(FinishEncoding& finish) {
        // The loads go out whatever happens to the files: a file that cannot be
        // read then fails its load, which the user is told about.
        struct LoadOnExit {
            EncoderBody& body;
            std::vector<Shared<ChunkedLpcmBuffer>> buffers;
            ~LoadOnExit() {
                for (Shared<ChunkedLpcmBuffer>& buffer : buffers) {
                    if (buffer)
                        body.decoding_requests.send(LoadRequest{std::move(buffer), true});
                }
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
        const std::uint16_t width = queue->width();
        // Frames before the take's first one were captured at the end of an earlier
        // take, after it was closed: taken off and let go.
        const std::uint64_t left_to_end = end - std::min(end, position);
        const auto taking =
            static_cast<std::size_t>(std::min<std::uint64_t>(holding.frames, left_to_end));
        const auto early = static_cast<std::size_t>(std::min<std::uint64_t>(
            taking, take->first_frame - std::min(take->first_frame, position)));
        if (early > 0) {
            discard.resize(early * width);
            queue->pop(discard.data(), early);
            position += early;
        }
        std::vector<float> frames(static_cast<std::size_t>(taking - early) * width);
        if (!frames.empty())
            queue->pop(frames.data(), taking - early);
        position += taking - early;
        const std::uint64_t lost =
            std::min(holding.lost - lost_counted, end - std::min(end, position));
        lost_counted += lost;
        const std::uint64_t silent = position + lost > take->first_frame
                                         ? position + lost - std::max(position, take->first_frame)
                                         : 0;
        position += lost;
        if (!frames.empty() || silent > 0) {
            write_frames(frames, width);
            write_silence(silent);
            recorded.send(RecordedFrames{take->id, std::move(frames), width,
                                         static_cast<std::size_t>(silent)});
        }
        return position != start;
    }

    void write_frames(const std::vector<float>& frames, std::uint16_t width) {
        if (frames.empty())
            return;
        const std::size_t count = frames.size() / width;
        for (OpenFile& file : take->files) {
            if (!file.writer)
                continue;
            samples.clear();
            samples.reserve(count * file.inputs.size());
            for (std::size_t f = 0; f < count; ++f) {
                for (const std::uint16_t input : file.inputs)
                    samples.push_back(input < width ? frames[f * width + input] : 0.0f);
            }
            file.writer->append(samples);
        }
        keep_header_current();
    }

    // Silence standing for lost frames, or padding the files to the take's exact end.
    void write_silence(std::uint64_t frames) {
        if (frames == 0)
            return;
        for (OpenFile& file : take->files) {
            if (!file.writer)
                continue;
            const std::size_t channels = file.inputs.size();
            samples.assign(kSilenceFrames * channels, 0.0f);
            for (std::uint64_t left = frames; left > 0;) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, kSilenceFrames));
                file.writer->append(std::span<const float>(samples.data(), n * channels));
                left -= n;
            }
        }
        keep_header_current();
    }

    void keep_header_current() {
        if (Clock::now() - take->header_written < kHeaderInterval)
            return;
        for (OpenFile& file : take->files) {
            if (file.writer)
                file.writer->update_header();
        }
        take->header_written = Clock::now();
    }

    void finish_take() {
        if (!take)
            return;
        std::vector<OpenFile> files = std::move(take->files);
        take.reset();
        for (OpenFile& file : files) {
            try {
                if (file.writer)
                    file.writer->finish();
            } catch (const std::exception& error) {
                print_error(error);
            }
        }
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
                                               {},
                                               {}});
}

EncodingWorker::~EncodingWorker() {
    commands_.reset();
    thread_.join();
}

}  // namespace tolvik
