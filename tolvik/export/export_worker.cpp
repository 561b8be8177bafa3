#include "export/export_worker.h"

#include <algorithm>
#include <vector>

#include "engine/audio_renderer_context.h"
#include "export/chapter_tag.h"
#include "export/encoder_pipeline.h"
#include "morvane/log_line.h"

namespace tolvik {

namespace {

using morvane::log_line;

struct ActiveExport {
    std::unique_ptr<AudioRenderer> renderer;
    std::unique_ptr<AudioRendererContext> context;
    std::unique_ptr<EncoderPipeline> encoder;
    double length = 0.0;
    std::string path;
    bool is_mp3 = false;
    std::uint16_t channel_count = 0;
    std::optional<ChapterSequence> chapters;
};

struct ExportBody {
    morvane::Receiver<ExportCommand> commands;
    morvane::Sender<ExportEvent> events;
    std::unique_ptr<ActiveExport> active;
    std::vector<AudioFrame> silence = std::vector<AudioFrame>(kSubBlockFrames);
    std::vector<AudioFrame> block = std::vector<AudioFrame>(kSubBlockFrames);
    std::vector<float> samples = std::vector<float>(2 * kSubBlockFrames);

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

    void handle(StartExport& start) {
        if (active) {
            log_line("[WARN] aborting an existing export in order to start a new one");
            active.reset();
        }
        auto next = std::make_unique<ActiveExport>();
        try {
            next->renderer = std::move(start.renderer);
            next->renderer->set_is_playing(true);
            next->renderer->set_is_recording(false);
            next->renderer->set_playhead_position(0.0);
            next->context = std::make_unique<AudioRendererContext>(
                start.sample_rate, start.block_size, start.channel_count, Shared<RecordingQueue>{},
                Shared<SequenceQueue>{}, nullptr);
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
        next->channel_count = start.channel_count;
        next->chapters = std::move(start.chapters);
        log_line("[DEBUG] export started");
        events.send(ExportStarted{});
        active = std::move(next);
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
        e.encoder->append(
            std::span(samples).first(kSubBlockFrames * (e.channel_count == 1 ? 1 : 2)));
        const double position = e.renderer->playhead_position();
        if (e.length > position) {
            events.send(ExportProgress{e.length, position});
            return;
        }
        finish();
    }

    void finish() {
        std::unique_ptr<ActiveExport> e = std::move(active);
        std::string error;
        try {
            e->encoder->finish();
            if (e->chapters && e->is_mp3) {
                try {
                    write_chapter_tag(e->path, *e->chapters);
                } catch (const ChapterTagNotBuilt& reason) {
                    log_line("[DEBUG] id3 tag not exported: ", reason.what());
                }
            }
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        if (error.empty()) {
            log_line("[DEBUG] export completed");
        } else {
            log_line("[ERROR] export completed with error: ", error);
        }
        events.send(ExportCompleted{e->path, error});
    }
};

}  // namespace

ExportWorker::ExportWorker(morvane::Sender<ExportEvent> events) {
    auto [sender, receiver] = morvane::make_channel<ExportCommand>();
    commands_.emplace(std::move(sender));
    thread_ = morvane::NamedThread("Tolvik Audio Export Worker Thread",
                                   ExportBody{std::move(receiver), std::move(events), {}});
}

ExportWorker::~ExportWorker() {
    commands_.reset();
    thread_.join();
}

}  // namespace tolvik
