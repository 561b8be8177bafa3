/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/audio_renderer.h"
#include "engine/audio_thread_context.h"
#include "engine/collector.h"
#include "engine/engine_update.h"
#include "engine/loudness_monitor.h"
#include "engine/master_output_cache.h"
#include "export/chapter_sequence.h"
#include "export/export_worker.h"
#include "export/plugin_substitution_map.h"
#include "import/decoding_worker.h"
#include "playback/playback_sequence_sender.h"
#include "plugin/mounting_coordinator.h"
#include "recording/recording_controller.h"

namespace tolvik {

// One file of a recording: the strip it is for (whose own clips fall silent while
// it records), the file and the device inputs (0-based) it takes, one or two.
struct RecordingTake {
    std::size_t strip = 0;
    std::string path;
    std::vector<std::uint16_t> inputs;
};

// The control side of one device context; survives stop, replaced by the next prepare.
struct AudioIoState {
    AudioIoState(Collector& collector, Shared<AudioRenderer> renderer_,
                 std::uint16_t input_channel_count, std::size_t master_cache_length,
                 morvane::Sender<DecodingRequest> decoding_requests);

    Shared<AudioRenderer> renderer;
    RecordingController recording;
    PlaybackSequenceSender sequences;
    MountingCoordinator plugins;
    MasterOutputCache master_cache;
};

// The engine behind the C handle. Everything but process_audio_io runs on the
// control thread; process_audio_io runs on the audio thread and only touches the
// audio-thread context, rings and atomics.
class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    Collector& collector() noexcept { return *collector_; }

    std::vector<EngineUpdate> update();
    void reset();

    void prepare_audio_io(std::uint32_t buffer_size, std::uint32_t input_channel_count,
                          std::uint32_t output_channel_count, PluginCallbacks callbacks,
                          double sample_rate);
    // What the slots of the next prepared context ask for their plug-ins' latency.
    void set_plugin_latency_callback(PluginLatencyFn latency) noexcept {
        plugin_latency_ = latency;
    }
    PluginLatencyFn plugin_latency_callback() const noexcept { return plugin_latency_; }
    void process_audio_io(std::span<const float* const> inputs, std::span<float* const> outputs,
                          std::size_t frame_count) noexcept;
    void stop_audio_io();

    void start_playback();
    void stop_playback();
    bool is_playing() const;
    bool is_recording() const;
    double playhead_position() const;
    void set_playhead_position(double seconds);
    std::uint32_t sample_rate() const;
    std::uint32_t buffer_size() const;

    // The master's loudness since playback (or a take from a stop) started.
    LoudnessReading loudness() const { return loudness_->reading(); }
    LoudnessMonitor& loudness_monitor() noexcept { return *loudness_; }

    // A take from inputs 1 and 2 (input 1 alone on a one-input device) onto strip
    // `channel_index`.
    bool start_recording(std::size_t channel_index, std::string_view path);
    // Every take at once, from the same frame; refused (nothing starts) while
    // recording, without takes, or for a take without a path or with no or more
    // than two inputs, or two takes into one file.
    bool start_recording(std::span<const RecordingTake> takes);
    void stop_recording();

    // Import: the outcome arrives as updates 2, 3, 4 and 5.
    void create_buffer_from_file(std::string_view path);

    // Export: the outcome arrives as updates 7, 8 and 9; with a loudness target
    // also 12 and 13, just before 9.
    void export_to_file(std::string_view path, bool is_mp3, std::uint16_t channel_count,
                        std::uint32_t sample_rate, std::uint32_t block_size,
                        const ChapterSequence* chapters, const PluginSubstitutionMap* substitutions,
                        const ExportOptions& options = ExportOptions{});
    void cancel_export();
    // A renderer of the project as it plays now, for work off the audio thread:
    // the last sequence sent, the strips' gains and slots, every mounted effect
    // replaced by its copy in `substitutions` (one without a copy is left out),
    // meters still.
    std::unique_ptr<AudioRenderer> make_offline_renderer(
        std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count,
        const PluginSubstitutionMap* substitutions) const;
    // An export that cannot start: update 9 with the path and the reason.
    void refuse_export(std::string_view path, std::string_view reason);

    // Buffers.
    void register_buffer(Shared<ChunkedLpcmBuffer> buffer);
    Shared<ChunkedLpcmBuffer> get_lpcm_data(const AudioBufferId& id) const;
    std::optional<std::vector<DecimatedSample>> get_decimated_data(const AudioBufferId& id,
                                                                   double start_seconds,
                                                                   double end_seconds,
                                                                   double points_per_second) const;

    void reset_playback_sequence(ProjectSequence&& project);

    // Plug-in slots. Strip index: 0...15 a channel strip, negative the master strip.
    void mount_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index, void* handle);
    void unmount_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index);
    void bypass_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index, bool bypassed);
    void unmount_all_plugins();
    void update_plugin_slot_layout(std::span<const SlotLayoutEntry> entries);

    // The live renderer; null without a device context.
    AudioRenderer* renderer() const noexcept { return io_ ? io_->renderer.get() : nullptr; }
    AudioIoState* io_state() const noexcept { return io_.get(); }

private:
    void send_slot_command(PluginCommand::Kind kind, std::int64_t strip_index,
                           std::size_t slot_index, void* handle);
    using DecodingChannel =
        std::pair<morvane::Sender<DecodingResponse>, morvane::Receiver<DecodingResponse>>;
    using ExportChannel = std::pair<morvane::Sender<ExportEvent>, morvane::Receiver<ExportEvent>>;
    AudioEngine(DecodingChannel decoding, ExportChannel exporting);

    void collect_released_plugins();
    void report_lost_frames(LostFrames lost);
    void handle(BufferInfo& info);
    void handle(ChunkReady& ready);
    void handle(DecodingFailed& failed);
    void handle(DecodingFinished& finished);
    void push_update(EngineUpdate update);

    std::unique_ptr<Collector> collector_;  // declared first: destroyed last
    std::vector<EngineUpdate> updates_;
    std::unordered_map<AudioBufferId, Shared<ChunkedLpcmBuffer>, AudioBufferIdHash> registry_;
    // Workers are declared after the collector and the registry: they stop (and
    // release what they hold) before either goes.
    morvane::Receiver<DecodingResponse> decoding_responses_;
    morvane::Receiver<ExportEvent> export_events_;
    std::unique_ptr<DecodingWorker> decoder_;
    std::unique_ptr<ExportWorker> exporter_;
    // Outlives the audio-thread context, which pushes into its feed.
    std::unique_ptr<LoudnessMonitor> loudness_;
    std::unique_ptr<AudioIoState> io_;
    // The arrangement last sent while there was no device: what offline renders
    // play then (with a device, the last one sent to it).
    Shared<PlaybackSequence> latest_sequence_;
    std::unique_ptr<AudioThreadContext> audio_thread_;
    PluginLatencyFn plugin_latency_ = nullptr;
};

}  // namespace tolvik
