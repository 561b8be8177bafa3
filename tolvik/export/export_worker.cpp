// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_worker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio_renderer_context.h"
#include "export/chapter_tag.h"
#include "export/encoder_pipeline.h"
#include "export/json_chapters.h"
#include "export/loudness_meter.h"
#include "export/true_peak_limiter.h"
#include "morvane/log_line.h"

namespace tolvik {

namespace {

using morvane::log_line;

// The margin kept below the ceiling: other meters oversample with other filters
// and may find a peak a little higher than ours. MP3 coding itself raises true
// peaks by some tenths of a decibel, so an MP3 keeps a full decibel in hand.
constexpr double kTruePeakMarginDb = 0.2;
constexpr double kMp3TruePeakMarginDb = 1.0;

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

struct ActiveExport {
    std::unique_ptr<AudioRenderer> renderer;
    std::unique_ptr<AudioRendererContext> context;
    std::unique_ptr<EncoderPipeline> encoder;
    double length = 0.0;
    std::string path;
    bool is_mp3 = false;
    std::uint16_t channel_count = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t block_size = 0;
    std::optional<ChapterSequence> chapters;
    bool write_json_chapters = false;

    // Loudness normalisation: while `measuring`, `renderer` is the measuring one
    // and `writer` waits for the second pass.
    bool normalise = false;
    double target_lufs = 0.0;
    bool measuring = false;
    std::unique_ptr<AudioRenderer> writer;
    std::unique_ptr<LoudnessMeter> meter;  // the pass being rendered
    // The measuring pass meters on a thread of its own while this one renders.
    std::unique_ptr<EncoderPipeline> metering;
    std::unique_ptr<TruePeakLimiter> limiter;
    float gain = 1.0f;
    bool apply_gain = false;
    double measured_lufs = 0.0;
    double measured_dbtp = 0.0;
    double written_lufs = 0.0;
    double written_dbtp = 0.0;
};

struct ExportBody {
    ExportBody(morvane::Receiver<ExportCommand> receiver, morvane::Sender<ExportEvent> sender)
        : commands(std::move(receiver)), events(std::move(sender)) {}

    morvane::Receiver<ExportCommand> commands;
    morvane::Sender<ExportEvent> events;
    std::unique_ptr<ActiveExport> active;
    std::vector<AudioFrame> silence = std::vector<AudioFrame>(kSubBlockFrames);
    std::vector<AudioFrame> block = std::vector<AudioFrame>(kSubBlockFrames);
    std::vector<float> samples = std::vector<float>(2 * kSubBlockFrames);
    std::vector<float> limited;

    void operator()() {
        for (;;) {
            // Between blocks only a look; when idle, wait for the next command.
            std::optional<ExportCommand> command =
                active ? commands.try_receive() : commands.receive();
            if (!command && (!active || commands.is_closed()))
                break;
            if (command)
                std::visit([this](auto& c) { handle(c); }, *command);
            if (active)
                render_block();
        }
        log_line("[DEBUG] exiting audio exporting thread");
        active.reset();
    }

    void handle(CancelExport&) {
        active.reset();  // the partly written file stays
        log_line("[DEBUG] export cancelled");
        events.send(ExportCancelled{});
    }

    static std::unique_ptr<AudioRendererContext> make_context(const ActiveExport& e,
                                                              AudioRenderer& renderer) {
        renderer.set_is_playing(true);
        renderer.set_is_recording(false);
        renderer.set_playhead_position(0.0);
        return std::make_unique<AudioRendererContext>(e.sample_rate, e.block_size, e.channel_count,
                                                      Shared<RecordingQueue>{},
                                                      Shared<SequenceQueue>{}, nullptr);
    }

    void handle(StartExport& start) {
        if (active) {
            log_line("[WARN] aborting an existing export in order to start a new one");
            active.reset();
        }
        auto next = std::make_unique<ActiveExport>();
        next->sample_rate = start.sample_rate;
        next->block_size = start.block_size;
        next->channel_count = start.channel_count;
        next->normalise = start.loudness_target_lufs.has_value() && start.measuring_renderer;
        try {
            if (next->normalise) {
                next->target_lufs = *start.loudness_target_lufs;
                next->measuring = true;
                next->writer = std::move(start.renderer);
                next->renderer = std::move(start.measuring_renderer);
            } else {
                next->renderer = std::move(start.renderer);
            }
            next->context = make_context(*next, *next->renderer);
            if (next->normalise) {
                next->meter =
                    std::make_unique<LoudnessMeter>(encoded_channels(*next), start.sample_rate);
                next->metering = std::make_unique<EncoderPipeline>(
                    encoded_channels(*next),
                    [meter = next->meter.get()](std::span<const float> batch, std::size_t) {
                        meter->add(batch);
                    },
                    std::function<void()>{});
            }
            next->encoder = std::make_unique<EncoderPipeline>(std::make_unique<ExportEncoder>(
                start.is_mp3, start.path, start.channel_count, start.sample_rate));
        } catch (const std::exception& error) {
            log_line("[DEBUG] failed to start export: ", error.what());
            events.send(ExportStartFailed{error.what()});
            return;
        }
        next->length = next->renderer->playback_length();
        next->path = std::move(start.path);
        next->is_mp3 = start.is_mp3;
        next->chapters = std::move(start.chapters);
        next->write_json_chapters = start.write_json_chapters;
        log_line("[DEBUG] export started");
        events.send(ExportStarted{});
        active = std::move(next);
    }

    static std::uint16_t encoded_channels(const ActiveExport& e) {
        return e.channel_count == 1 ? 1 : 2;
    }

    void render_block() {
        ActiveExport& e = *active;
        e.renderer->render(*e.context, silence, block);
        if (e.channel_count == 1) {
            for (std::size_t i = 0; i < kSubBlockFrames; ++i)
                samples[i] = block[i].l;
        } else {
            for (std::size_t i = 0; i < kSubBlockFrames; ++i) {
                samples[2 * i] = block[i].l;
                samples[2 * i + 1] = block[i].r;
            }
        }
        const auto rendered = std::span(samples).first(kSubBlockFrames * encoded_channels(e));
        if (e.measuring) {
            e.metering->append(rendered);
        } else {
            write(e, rendered);
        }
        const double position = e.renderer->playhead_position();
        if (e.length > position) {
            // Two passes share one progress bar: the first half is the measuring.
            if (!e.normalise) {
                events.send(ExportProgress{e.length, position});
            } else {
                events.send(
                    ExportProgress{2.0 * e.length, e.measuring ? position : e.length + position});
            }
            return;
        }
        if (e.measuring) {
            try {
                start_writing(e);
            } catch (const std::exception& failure) {
                // Nothing of the file is written yet: the export ends with the reason.
                log_line("[ERROR] export completed with error: ", failure.what());
                const std::string path = e.path;
                active.reset();
                events.send(ExportCompleted{path, failure.what()});
            }
            return;
        }
        finish();
    }

    void write(ActiveExport& e, std::span<const float> rendered) {
        if (!e.normalise) {
            e.encoder->append(rendered);
            return;
        }
        if (e.apply_gain) {
            for (float& sample : samples)
                sample *= e.gain;
        }
        if (e.limiter) {
            limited.clear();
            e.limiter->process(rendered, limited);
            rendered = limited;
        }
        if (e.meter)
            e.meter->add(rendered);
        e.encoder->append(rendered);
    }

    void start_writing(ActiveExport& e) {
        e.metering->finish();
        e.metering.reset();
        e.measured_lufs = e.meter->integrated_lufs();
        e.measured_dbtp = e.meter->true_peak_dbtp();
        // A silent programme has no loudness to correct: it is written as it is.
        if (std::isfinite(e.measured_lufs)) {
            const double gain_db = e.target_lufs - e.measured_lufs;
            e.gain = static_cast<float>(std::pow(10.0, gain_db / 20.0));
            e.apply_gain = true;
            const double ceiling =
                kTruePeakCeilingDbtp - (e.is_mp3 ? kMp3TruePeakMarginDb : kTruePeakMarginDb);
            if (e.measured_dbtp + gain_db > ceiling) {
                e.limiter =
                    std::make_unique<TruePeakLimiter>(encoded_channels(e), e.sample_rate, ceiling);
                limited.reserve(2 * (kSubBlockFrames + e.limiter->latency()));
            }
        }
        log_line("[DEBUG] export measured ", one_decimal(e.measured_lufs), " LUFS, ",
                 one_decimal(e.measured_dbtp), " dBTP; gain ",
                 one_decimal(e.apply_gain ? 20.0 * std::log10(e.gain) : 0.0), " dB",
                 e.limiter ? ", peaks limited" : "");
        // A gain alone moves loudness and true peak by exactly its decibels, so only
        // a limited mix is measured again as it is written.
        if (e.limiter) {
            e.meter = std::make_unique<LoudnessMeter>(encoded_channels(e), e.sample_rate);
        } else {
            e.meter.reset();
            const double gain_db = e.apply_gain ? 20.0 * std::log10(e.gain) : 0.0;
            e.written_lufs = e.measured_lufs + gain_db;
            e.written_dbtp = e.measured_dbtp + gain_db;
        }
        e.renderer = std::move(e.writer);
        e.context = make_context(e, *e.renderer);
        e.measuring = false;
        events.send(ExportProgress{2.0 * e.length, e.length});
    }

    void finish() {
        std::unique_ptr<ActiveExport> e = std::move(active);
        std::string error;
        try {
            if (e->limiter) {
                limited.clear();
                e->limiter->flush(limited);
                e->meter->add(limited);
                e->encoder->append(limited);
            }
            e->encoder->finish();
            if (e->chapters && e->is_mp3) {
                try {
                    write_chapter_tag(e->path, *e->chapters);
                } catch (const ChapterTagNotBuilt& reason) {
                    log_line("[DEBUG] id3 tag not exported: ", reason.what());
                }
            }
            if (e->write_json_chapters)
                write_json_chapters(e->path, e->chapters.value_or(ChapterSequence{}));
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        if (error.empty()) {
            log_line("[DEBUG] export completed");
        } else {
            log_line("[ERROR] export completed with error: ", error);
        }
        if (e->normalise) {
            if (e->meter) {
                e->written_lufs = e->meter->integrated_lufs();
                e->written_dbtp = e->meter->true_peak_dbtp();
            }
            events.send(ExportLoudness{e->measured_lufs, e->measured_dbtp, e->written_lufs,
                                       e->written_dbtp});
        }
        events.send(ExportCompleted{e->path, error});
    }
};

}  // namespace

ExportWorker::ExportWorker(morvane::Sender<ExportEvent> events) {
    auto [sender, receiver] = morvane::make_channel<ExportCommand>();
    commands_.emplace(std::move(sender));
    thread_ = morvane::NamedThread("Tolvik Audio Export Worker Thread",
                                   ExportBody(std::move(receiver), std::move(events)));
}

ExportWorker::~ExportWorker() {
    commands_.reset();
    thread_.join();
}

}  // namespace tolvik
