// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_worker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "codec/mp3_reader.h"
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
// MP3 coding changes the loudness of broadband material by up to a decibel, and
// a limiter that holds many peaks takes some too: a normalised export is
// measured as written (an MP3 as it decodes) and encoded again from the kept mix
// with a corrected gain while it lands further than this from its target.
constexpr double kLoudnessToleranceLu = 0.2;
// A limited mix moves less than its gain: a second correction meets the target.
constexpr int kMaxLoudnessCorrections = 2;

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, CloseFile>;

// The integrated loudness and true peak of an MP3 file as a player decodes it.
std::pair<double, double> measure_decoded(const std::string& path) {
    const std::unique_ptr<Mp3Reader> reader = Mp3Reader::open(path);
    LoudnessMeter meter(reader->channel_count(), reader->sample_rate());
    constexpr std::size_t kFrames = 65536;
    std::vector<float> decoded(kFrames * reader->channel_count());
    for (std::size_t first = 0; first < reader->length(); first += kFrames) {
        const std::size_t frames = std::min(kFrames, reader->length() - first);
        const auto span = std::span(decoded).first(frames * reader->channel_count());
        std::fill(span.begin(), span.end(), 0.0f);
        reader->read(first, span);
        meter.add(span);
    }
    return {meter.integrated_lufs(), meter.true_peak_dbtp()};
}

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

    // A normalised export keeps the mix it encodes (before gain) in `spool`, so a
    // correction after measuring what was written encodes the same mix again.
    OwnedFile spool;
    std::size_t spooled_frames = 0;
    std::size_t corrected_frames = 0;
    bool correcting = false;
    // The mix's latency (effects that delay their output): the file starts that
    // many frames into the render, which runs as much longer, so that it lines up
    // with the timeline to the sample.
    std::size_t latency_frames = 0;
    std::size_t frames_to_skip = 0;
    int corrections = 0;
    // Progress shares: measuring, writing, and checking and correcting.
    double passes() const { return normalise ? 3.0 : 1.0; }
};

struct ExportBody {
    ExportBody(morvane::Receiver<ExportCommand> receiver, morvane::Sender<ExportEvent> sender)
        : commands(std::move(receiver)), events(std::move(sender)) {}

    morvane::Receiver<ExportCommand> commands;
    morvane::Sender<ExportEvent> events;
    std::unique_ptr<ActiveExport> active;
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
            if (active && active->correcting)
                correct_block();
            else if (active)
                render_block();
        }
        log_line("[DEBUG] exiting audio exporting thread");
        active.reset();
    }

    // Ends the export under way, if any, and removes what it had written: a
    // partly written file looks like a whole one to a podcast host.
    void abandon() {
        if (!active)
            return;
        const std::string path = active->path;
        active.reset();  // the encoder closes the file first
        if (!path.empty() && std::remove(path.c_str()) == 0)
            log_line("[INFO] export cancelled; removed the partly written ", path);
    }

    void handle(CancelExport&) {
        abandon();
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
            abandon();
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
            begin_pass(*next);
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
        if (next->normalise) {
            // Anonymous: gone with the export, whatever way it ends.
            next->spool.reset(std::tmpfile());
            if (!next->spool)
                log_line("[WARN] no room for the mix to correct the export's loudness with");
        }
        next->chapters = std::move(start.chapters);
        next->write_json_chapters = start.write_json_chapters;
        log_line("[DEBUG] export started");
        events.send(ExportStarted{});
        active = std::move(next);
    }

    static void begin_pass(ActiveExport& e) {
        e.latency_frames = e.renderer->measure_output_latency();
        e.frames_to_skip = e.latency_frames;
    }

    static std::uint16_t encoded_channels(const ActiveExport& e) {
        return e.channel_count == 1 ? 1 : 2;
    }

    void render_block() {
        ActiveExport& e = *active;
        e.renderer->render(*e.context, block);
        if (e.channel_count == 1) {
            for (std::size_t i = 0; i < kSubBlockFrames; ++i)
                samples[i] = block[i].l;
        } else {
            for (std::size_t i = 0; i < kSubBlockFrames; ++i) {
                samples[2 * i] = block[i].l;
                samples[2 * i + 1] = block[i].r;
            }
        }
        const std::size_t skipped = std::min(e.frames_to_skip, kSubBlockFrames);
        e.frames_to_skip -= skipped;
        const std::span<float> rendered = std::span(samples).subspan(
            skipped * encoded_channels(e), (kSubBlockFrames - skipped) * encoded_channels(e));
        if (!rendered.empty()) {
            if (e.measuring)
                e.metering->append(rendered);
            else
                write(e, rendered);
        }
        // The timeline position of what was written last.
        const double position =
            std::max(0.0, e.renderer->playhead_position() - static_cast<double>(e.latency_frames) /
                                                                static_cast<double>(e.sample_rate));
        if (e.length > position) {
            // Two passes share one progress bar: the first half is the measuring.
            if (!e.normalise) {
                events.send(ExportProgress{e.length, position});
            } else {
                events.send(ExportProgress{e.passes() * e.length,
                                           e.measuring ? position : e.length + position});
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

    void write(ActiveExport& e, std::span<float> rendered) {
        if (!e.normalise) {
            e.encoder->append(rendered);
            return;
        }
        if (e.spool && std::fwrite(rendered.data(), sizeof(float), rendered.size(),
                                   e.spool.get()) != rendered.size()) {
            log_line("[WARN] the mix could not be kept to correct the loudness: disk full?");
            e.spool.reset();
        }
        e.spooled_frames += rendered.size() / encoded_channels(e);
        apply_gain_and_limit(e, rendered);
    }

    // The gain that reaches the target, then the limiter; into the encoder.
    void apply_gain_and_limit(ActiveExport& e, std::span<float> rendered) {
        if (e.apply_gain) {
            for (float& sample : rendered)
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
        begin_pass(e);
        e.measuring = false;
        events.send(ExportProgress{e.passes() * e.length, e.length});
    }

    void finish() {
        ActiveExport& e = *active;
        std::string error;
        try {
            if (e.limiter) {
                limited.clear();
                e.limiter->flush(limited);
                if (e.meter)
                    e.meter->add(limited);
                e.encoder->append(limited);
            }
            e.encoder->finish();
            if (check_loudness(e))
                return;  // encoded once more, block by block
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        complete(error);
    }

    // Takes the loudness of what a normalised export wrote (an MP3 as a player
    // decodes it); when it is off the target, starts encoding the kept mix again
    // with the gain corrected by the difference and answers true.
    bool check_loudness(ActiveExport& e) {
        if (!e.normalise || !std::isfinite(e.measured_lufs))
            return false;
        if (e.is_mp3) {
            std::tie(e.written_lufs, e.written_dbtp) = measure_decoded(e.path);
            log_line("[DEBUG] export decoded at ", one_decimal(e.written_lufs), " LUFS, ",
                     one_decimal(e.written_dbtp), " dBTP");
        } else if (e.meter) {
            e.written_lufs = e.meter->integrated_lufs();
            e.written_dbtp = e.meter->true_peak_dbtp();
        }
        e.meter.reset();  // the figures above are the ones to report
        const double off = e.target_lufs - e.written_lufs;
        if (e.corrections >= kMaxLoudnessCorrections || !e.spool ||
            !std::isfinite(e.written_lufs) || std::abs(off) <= kLoudnessToleranceLu)
            return false;
        const double gain_db = 20.0 * std::log10(e.gain) + off;
        e.gain = static_cast<float>(std::pow(10.0, gain_db / 20.0));
        const double ceiling =
            kTruePeakCeilingDbtp - (e.is_mp3 ? kMp3TruePeakMarginDb : kTruePeakMarginDb);
        e.limiter.reset();
        if (e.measured_dbtp + gain_db > ceiling) {
            e.limiter =
                std::make_unique<TruePeakLimiter>(encoded_channels(e), e.sample_rate, ceiling);
            limited.reserve(2 * (kSubBlockFrames + e.limiter->latency()));
            if (!e.is_mp3)
                e.meter = std::make_unique<LoudnessMeter>(encoded_channels(e), e.sample_rate);
        } else {
            e.written_lufs = e.measured_lufs + gain_db;
            e.written_dbtp = e.measured_dbtp + gain_db;
        }
        log_line("[DEBUG] export writes again with gain ", one_decimal(gain_db), " dB");
        e.encoder = std::make_unique<EncoderPipeline>(
            std::make_unique<ExportEncoder>(e.is_mp3, e.path, e.channel_count, e.sample_rate));
        std::rewind(e.spool.get());
        e.corrected_frames = 0;
        e.correcting = true;
        ++e.corrections;
        return true;
    }

    // One block of the kept mix through the corrected gain into the encoder.
    void correct_block() {
        ActiveExport& e = *active;
        const std::size_t channels = encoded_channels(e);
        const std::size_t read =
            std::fread(samples.data(), sizeof(float), kSubBlockFrames * channels, e.spool.get());
        if (read > 0) {
            apply_gain_and_limit(e, std::span(samples).first(read));
            e.corrected_frames += read / channels;
            const double share = static_cast<double>(e.corrected_frames) /
                                 std::max<std::size_t>(e.spooled_frames, 1);
            // The last share of the bar, split among the corrections there may be.
            const double done =
                (e.corrections - 1 + std::min(share, 1.0)) / kMaxLoudnessCorrections;
            events.send(ExportProgress{e.passes() * e.length, (2.0 + done) * e.length});
            return;
        }
        e.correcting = false;
        finish();
    }

    // The chapters, the JSON chapters and the final word of an export whose
    // audio is written.
    void complete(std::string error) {
        std::unique_ptr<ActiveExport> e = std::move(active);
        try {
            if (error.empty() && e->chapters && e->is_mp3) {
                try {
                    write_chapter_tag(e->path, *e->chapters);
                } catch (const ChapterTagNotBuilt& reason) {
                    log_line("[DEBUG] id3 tag not exported: ", reason.what());
                }
            }
            if (error.empty() && e->write_json_chapters)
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
