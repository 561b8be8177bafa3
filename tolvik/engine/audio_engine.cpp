// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "buffer/saturating.h"
#include "morvane/log_line.h"

namespace tolvik {

namespace {

// Counts above 65535 are cut to UINT16_MAX: 70000 becomes 65535 instead of wrapping to 4464 as a
// plain narrowing cast would.
std::uint16_t clamp_channels(std::uint32_t count) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(count, UINT16_MAX));
}

}  // namespace

// The initialisers below read the sample rate and buffer size through the moved-in `renderer`
// member, so `renderer` must be declared before `recording` and `master_cache` or they would read
// an empty pointer.
AudioIoState::AudioIoState(Collector& collector, Shared<AudioRenderer> renderer_,
                           std::uint16_t input_channel_count, std::size_t master_cache_length,
                           morvane::Sender<DecodingRequest> decoding_requests)
    : renderer(std::move(renderer_)),
      recording(collector, renderer->sample_rate(), input_channel_count,
                std::move(decoding_requests)),
      sequences(collector),
      plugins(collector),
      master_cache(collector, renderer->sample_rate(), renderer->buffer_size(),
                   master_cache_length) {}

AudioEngine::AudioEngine()
    : AudioEngine(morvane::make_channel<DecodingResponse>(), morvane::make_channel<ExportEvent>()) {
}

// Each channel's receiving half stays with the engine and its sending half goes to the worker that
// produces those responses or events; only the decoding worker also shares the collector.
AudioEngine::AudioEngine(DecodingChannel decoding, ExportChannel exporting)
    : collector_(std::make_unique<Collector>()),
      decoding_responses_(std::move(decoding.second)),
      export_events_(std::move(exporting.second)),
      decoder_(std::make_unique<DecodingWorker>(*collector_, std::move(decoding.first))),
      exporter_(std::make_unique<ExportWorker>(std::move(exporting.first))),
      loudness_(std::make_unique<LoudnessMonitor>()) {}

// The audio thread context goes first so no callback can touch io_ while it is torn down; leftover
// responses and events are drained and dropped before the registry is cleared, and the collector
// frees what was retired last.
AudioEngine::~AudioEngine() {
    audio_thread_.reset();
    // The encoding worker finishes its file and may still hand a load to the
    // decoding worker; then the decoding and export workers stop.
    io_.reset();
    decoder_.reset();
    exporter_.reset();
    while (decoding_responses_.try_receive()) {
    }
    while (export_events_.try_receive()) {
    }
    registry_.clear();
    collector_->free_retired();
}

// Only the last queued update is compared: Progress, Progress leaves one record, but Progress,
// Started, Progress keeps all three, so the order of different updates is never lost.
void AudioEngine::push_update(EngineUpdate update) {
    // Progress waiting in one update collapses into its latest value: the user
    // sees the same progress, without one record per 32 rendered frames.
    if (update.type == EngineUpdate::Type::ExportProgress && !updates_.empty() &&
        updates_.back().type == EngineUpdate::Type::ExportProgress) {
        updates_.back() = std::move(update);
        return;
    }
    updates_.push_back(std::move(update));
}

// Called from the main thread to poll: it frees retired objects, advances the I/O state, turns
// decoding responses and export events into updates, then hands over everything queued.
std::vector<EngineUpdate> AudioEngine::update() {
    // Everything retired since the last update is freed now: the master cache alone
    // retires more than one block per update while playing.
    collector_->free_retired();
    if (io_) {
        io_->sequences.retry_pending();
        io_->plugins.retry_pending();
        for (LostFrames& lost : io_->recording.update())
            report_lost_frames(std::move(lost));
        collect_released_plugins();
        // Only a drain that returns true adds a master-cache update, and it is pushed directly
        // rather than through push_update.
        if (io_->master_cache.drain())
            updates_.push_back(EngineUpdate::master_cache_updated());
    }
    while (auto response = decoding_responses_.try_receive()) {
        // std::visit sends each response to the handle overload that matches its type.
        std::visit([this](auto& r) { handle(r); }, *response);
    }
    while (auto event = export_events_.try_receive()) {
        std::visit(
            [this](auto& e) {
                using E = std::decay_t<decltype(e)>;
                // Event types not listed in this chain produce no update.
                if constexpr (std::is_same_v<E, ExportStarted>) {
                    push_update(EngineUpdate::of(EngineUpdate::Type::ExportStarted));
                } else if constexpr (std::is_same_v<E, ExportProgress>) {
                    push_update(EngineUpdate::export_progress(e.length, e.position));
                } else if constexpr (std::is_same_v<E, ExportCompleted>) {
                    push_update(
                        EngineUpdate::export_finished(std::move(e.path), std::move(e.error)));
                } else if constexpr (std::is_same_v<E, ExportLoudness>) {
                    // One loudness event yields two updates, measured values first and written
                    // values second.
                    push_update(
                        EngineUpdate::export_loudness(EngineUpdate::Type::ExportLoudnessMeasured,
                                                      e.measured_lufs, e.measured_dbtp));
                    push_update(EngineUpdate::export_loudness(
                        EngineUpdate::Type::ExportLoudnessWritten, e.written_lufs, e.written_dbtp));
                } else if constexpr (std::is_same_v<E, ExportCancelled>) {
                    // A cancelled export ends with an empty path and an empty error, which tells
                    // it apart from a failed one.
                    push_update(EngineUpdate::export_finished({}, {}));
                } else if constexpr (std::is_same_v<E, ExportStartFailed>) {
                    // An export that could not even begin (its file cannot be
                    // created) ends too, with the reason: the caller waits for an end.
                    push_update(EngineUpdate::export_finished({}, std::move(e.error)));
                }
            },
            *event);
    }
    // The queued updates are returned and updates_ is left empty for the next round.
    return std::exchange(updates_, {});
}

void AudioEngine::report_lost_frames(LostFrames lost) {
    // Only called from update() while io_ exists. For example, 4800 lost frames at 48000 Hz make
    // 0.1 seconds.
    const double seconds =
        static_cast<double>(lost.frames) / static_cast<double>(io_->renderer->sample_rate());
    // One report per take and update is enough for the user.
    for (EngineUpdate& update : updates_) {
        // Matched by the take's path in second_text: a second loss of 0.05 s for the same take
        // within one update turns 0.1 into 0.15 instead of adding a record.
        if (update.type == EngineUpdate::Type::RecordingFramesLost &&
            update.second_text == lost.path) {
            update.first_number += seconds;
            return;
        }
    }
    updates_.push_back(EngineUpdate::recording_frames_lost(seconds, std::move(lost.path)));
}

void AudioEngine::collect_released_plugins() {
    // Each released plug-in handle becomes its own plugin_dropped update for the host.
    for (void* handle : io_->plugins.take_released())
        updates_.push_back(EngineUpdate::plugin_dropped(handle));
}

void AudioEngine::reset() {
    updates_.clear();
    // The registry is cleared before stop_recording, so takes stopped below are registered
    // afterwards and stay available.
    registry_.clear();
    if (io_)
        io_->renderer->set_is_playing(false);
    // Reported even without io_, where is_playing() is false.
    updates_.push_back(EngineUpdate::playback_state_changed(is_playing()));
    stop_recording();
    if (io_) {
        io_->master_cache.reset_buffer();
        updates_.push_back(EngineUpdate::master_cache_updated());
    }
}

// Everything is built into locals inside the try; any failure logs and returns, leaving the
// current io_ and audio thread running unchanged. Only after every part exists is the old state
// replaced.
void AudioEngine::prepare_audio_io(std::uint32_t buffer_size, std::uint32_t input_channel_count,
                                   std::uint32_t output_channel_count, PluginCallbacks callbacks,
                                   double sample_rate) {
    const auto rate = saturating_cast<std::uint32_t>(sample_rate);
    const std::uint16_t inputs = clamp_channels(input_channel_count);
    const std::uint16_t outputs = clamp_channels(output_channel_count);
    std::unique_ptr<AudioIoState> state;
    std::unique_ptr<AudioThreadContext> audio_thread;
    try {
        // A rate below 1 Hz also ends up as zero here and is refused.
        if (rate == 0)
            throw std::invalid_argument("the sample rate is zero");
        if (buffer_size == 0)
            throw std::invalid_argument("the buffer size is zero");

        const Shared<PlaybackSequence> last_sent =
            io_ ? io_->sequences.last_sent() : Shared<PlaybackSequence>{};
        // The master cache is sized from the newest sequence: 2.5 seconds at 48000 Hz gives
        // ceil(120000) = 120000 frames; with no earlier state or sequence the length is 0.
        const double length = last_sent ? last_sent->length() : 0.0;
        // The new renderer starts with an empty sequence; the newest one is installed from the old
        // state further down.
        auto renderer = make_shared_object<AudioRenderer>(
            *collector_, rate, buffer_size, inputs, outputs, Shared<PlaybackSequence>{}, callbacks);
        state = std::make_unique<AudioIoState>(
            *collector_, renderer, inputs,
            saturating_frames(std::ceil(static_cast<double>(rate) * length)), decoder_->requests());
        auto context = std::make_unique<AudioRendererContext>(
            rate, buffer_size, outputs, state->recording.queue(), state->sequences.queue(),
            std::make_unique<MountingAudioPeer>(state->plugins.make_audio_peer()));
        // The loudness feed gets one or two channels: six outputs are measured as 2, and zero
        // outputs still give it 1.
        auto feed = loudness_->attach(rate, buffer_size, std::clamp<std::uint16_t>(outputs, 1, 2));
        audio_thread = std::make_unique<AudioThreadContext>(
            renderer, std::move(context), state->master_cache.make_audio_peer(), feed,
            loudness_->make_audio_peer(*feed));
    } catch (const std::exception& error) {
        morvane::log_line("failed to create audio I/O context: ", error.what());
        return;
    }

    if (io_) {
        AudioRenderer& previous = *io_->renderer;
        // A device change during recording stops playback and reports it; the recording flag
        // itself is not changed here.
        if (previous.is_recording()) {
            previous.set_is_playing(false);
            updates_.push_back(EngineUpdate::playback_state_changed(false));
        }
        // Parameters are copied before the sequence is installed, so the new renderer carries the
        // settings of the old one.
        previous.copy_parameters_to(*state->renderer);
        // The newest sequence sent may still sit unread in the old queue.
        if (io_->sequences.last_sent())
            state->renderer->replace_sequence(io_->sequences.last_sent());
        // The sequence state is handed over after the direct install above, so the new queue
        // continues from where the old one stopped.
        state->sequences.carry_over_from(io_->sequences);
        // Slot commands the old audio thread never applied and handles it never
        // returned stay with the host's plug-ins.
        state->plugins.requeue(io_->plugins.take_unapplied());
        // Released handles are collected from the old plug-in state while it still exists; the old
        // audio thread's overflow goes into the new state's released list and is reported on a
        // later update.
        collect_released_plugins();
        if (audio_thread_)
            state->plugins.add_released(audio_thread_->take_plugin_overflow());
    }
    // The old audio thread context is destroyed before io_ is replaced, and the new context is
    // installed only after io_ points at the new state, so no context ever sees a state freed
    // under it.
    audio_thread_.reset();
    io_ = std::move(state);
    updates_.push_back(EngineUpdate::master_cache_updated());
    audio_thread_ = std::move(audio_thread);
}

void AudioEngine::process_audio_io(std::span<const float* const> inputs,
                                   std::span<float* const> outputs,
                                   std::size_t frame_count) noexcept {
    // Does nothing while no context exists, so callbacks before the first prepare or after
    // stop_audio_io are no-ops.
    if (audio_thread_)
        audio_thread_->process(inputs, outputs, frame_count);
}

void AudioEngine::stop_audio_io() {
    // The overflow is taken before the context is destroyed, so those handles still reach the host
    // as dropped plug-ins; io_ stays, and only prepare_audio_io builds a new context.
    if (audio_thread_ && io_)
        io_->plugins.add_released(audio_thread_->take_plugin_overflow());
    audio_thread_.reset();
}

void AudioEngine::start_playback() {
    // Without an I/O state or with no output channels playback is not started and no update is
    // sent.
    if (!io_ || io_->renderer->master_output().channel_count() == 0)
        return;
    // Before the flag: every piece rendered for this playback is measured afresh.
    loudness_->restart();
    io_->renderer->set_playback_origin(io_->renderer->playhead_position());
    io_->renderer->set_is_playing(true);
    updates_.push_back(EngineUpdate::playback_state_changed(true));
}

void AudioEngine::stop_playback() {
    if (io_) {
        AudioRenderer& renderer = *io_->renderer;
        // What is still inside the delays was never heard: the playhead stops where
        // the listener is, and playing on starts from there.
        const bool behind = renderer.is_playing() && renderer.output_latency() > 0;
        const double heard = renderer.audible_position();
        renderer.set_is_playing(false);
        if (behind)
            renderer.set_playhead_position(heard);
    }
    // Reported even when there is no I/O state.
    updates_.push_back(EngineUpdate::playback_state_changed(is_playing()));
}

bool AudioEngine::is_playing() const {
    return io_ && io_->renderer->is_playing();
}
bool AudioEngine::is_recording() const {
    return io_ && io_->renderer->is_recording();
}
double AudioEngine::playhead_position() const {
    // Returns the audible position, not the raw playhead, so it agrees with where stop_playback
    // leaves the playhead.
    return io_ ? io_->renderer->audible_position() : 0.0;
}
void AudioEngine::set_playhead_position(double seconds) {
    if (io_) {
        // Origin and playhead move together, the same pair start_playback sets.
        io_->renderer->set_playback_origin(seconds);
        io_->renderer->set_playhead_position(seconds);
    }
}
std::uint32_t AudioEngine::sample_rate() const {
    return io_ ? io_->renderer->sample_rate() : 0;
}
std::uint32_t AudioEngine::buffer_size() const {
    return io_ ? io_->renderer->buffer_size() : 0;
}

bool AudioEngine::start_recording(std::size_t channel_index, std::string_view path) {
    // Inputs 1 and 2 as one stereo file; a device with one input gives a mono one.
    std::vector<std::uint16_t> inputs{0, 1};
    // Without an I/O state the take keeps both inputs 0 and 1.
    if (io_ && io_->renderer->input().channel_count() == 1)
        inputs.pop_back();
    const RecordingTake take{channel_index, std::string(path), std::move(inputs)};
    return start_recording(std::span<const RecordingTake>(&take, 1));
}

bool AudioEngine::start_recording(std::span<const RecordingTake> takes) {
    // Any bad take rejects the whole batch before a single flag is set, so recording never starts
    // for only some takes.
    if (!io_ || !io_->recording.queue() || takes.empty() || is_recording())
        return false;
    std::uint32_t strips = 0;
    std::vector<TakeFile> files;
    for (const RecordingTake& take : takes) {
        if (take.path.empty() || take.inputs.empty() || take.inputs.size() > 2)
            return false;
        // Paths are compared as exact strings, so "a.wav" and "./a.wav" count as different files.
        for (const TakeFile& other : files) {
            if (other.path == take.path)
                return false;  // two takes would write one file
        }
        if (take.strip < kChannelStripCount)
            strips |= 1u << take.strip;
        files.push_back(TakeFile{take.path, take.inputs});
    }
    // Every take begins with the first frame captured once the flag is up: the
    // same frame for all of them.
    const std::uint64_t first_frame = io_->recording.captured();
    // A take from a stop is measured from its start, as a playback is.
    if (!is_playing())
        loudness_->restart();
    // The strip mask is set before the recording flag, so the renderer never records with a stale
    // mask.
    io_->renderer->set_recording_strips(strips);
    io_->renderer->set_is_recording(true);
    io_->recording.start(std::move(files), first_frame);
    for (const RecordingTake& take : takes)
        updates_.push_back(EngineUpdate::recording_state_changed(true, take.path));
    return true;
}

void AudioEngine::stop_recording() {
    std::vector<std::string> paths;
    if (io_) {
        io_->renderer->set_is_recording(false);
        io_->renderer->set_recording_strips(0);
        // Frames captured by a sub-block already under way when the flag went down
        // come after this end and belong to no take.
        for (Shared<ChunkedLpcmBuffer>& buffer : io_->recording.stop(io_->recording.captured())) {
            paths.push_back(buffer->id().path());
            register_buffer(std::move(buffer));
        }
    }
    // With nothing stopped, one update with an empty path is still pushed, so a caller always gets
    // at least one recording update.
    if (paths.empty())
        paths.emplace_back();
    for (std::string& path : paths)
        updates_.push_back(EngineUpdate::recording_state_changed(is_recording(), std::move(path)));
}

void AudioEngine::create_buffer_from_file(std::string_view path) {
    // A path already registered is answered at once without decoding it again.
    if (const Shared<ChunkedLpcmBuffer> buffer = get_lpcm_data(AudioBufferId(std::string(path)))) {
        updates_.push_back(
            EngineUpdate::audio_buffer_created(std::string(path), buffer->duration_in_seconds()));
        // Held whole already: it is read, as a first import says once it is. One
        // still being read says so when its reading ends.
        if (buffer->fully_loaded())
            updates_.push_back(EngineUpdate::import_finished(std::string(path)));
        return;
    }
    // Otherwise the decoding worker answers later through update(), as BufferInfo, ChunkReady,
    // DecodingFinished or DecodingFailed.
    if (!decoder_->requests().send(ImportRequest{std::string(path)})) {
        morvane::log_line("[ERROR] failed to send command: the decoding worker is gone");
    }
}

void AudioEngine::handle(BufferInfo& info) {
    auto buffer =
        make_shared_object<ChunkedLpcmBuffer>(*collector_, *collector_, AudioBufferId(info.id),
                                              info.channel_count, info.sample_rate, info.length);
    updates_.push_back(EngineUpdate::audio_buffer_created(info.id, buffer->duration_in_seconds()));
    // The empty buffer is registered before its load is requested, so chunks arriving later find
    // it by id.
    register_buffer(buffer);
    decoder_->requests().send(LoadRequest{std::move(buffer), false});
}

void AudioEngine::handle(ChunkReady& ready) {
    // Each chunk is stored at its index and produces its own buffer update for the path.
    ready.buffer->set(ready.index, std::move(ready.chunk));
    updates_.push_back(EngineUpdate::audio_buffer_updated(ready.buffer->id().path()));
}

void AudioEngine::handle(DecodingFailed& failed) {
    morvane::log_line("[ERROR] failed decode file '", quoted_debug(failed.path), "' ('",
                      failed.error, "')");
    updates_.push_back(
        EngineUpdate::import_failed(std::move(failed.path), std::move(failed.error)));
}

void AudioEngine::handle(DecodingFinished& finished) {
    // Buffers from recordings finish without an import_finished, since no import was asked for.
    if (!finished.from_recording)
        updates_.push_back(EngineUpdate::import_finished(std::move(finished.id)));
}

void AudioEngine::export_to_file(std::string_view path, bool is_mp3, std::uint16_t channel_count,
                                 std::uint32_t sample_rate, std::uint32_t block_size,
                                 const ChapterSequence* chapters,
                                 const PluginSubstitutionMap* substitutions,
                                 const ExportOptions& options) {
    // The first renderer is built up front so the chapters can be finalized against its playback
    // length, then reused for the writing pass.
    std::unique_ptr<AudioRenderer> first =
        make_offline_renderer(sample_rate, block_size, channel_count, substitutions);
    std::optional<ChapterSequence> finalized;
    if (chapters != nullptr) {
        // The caller's chapters are copied, so finalizing never changes them.
        finalized = *chapters;
        finalized->finalize(first->playback_length());
    }
    auto make_renderer = [&] {
        // The first call hands over `first`; every later call builds a fresh renderer.
        return first ? std::move(first)
                     : make_offline_renderer(sample_rate, block_size, channel_count, substitutions);
    };
    StartExport start;
    start.is_mp3 = is_mp3;
    start.channel_count = channel_count;
    start.sample_rate = sample_rate;
    start.block_size = block_size;
    start.path = std::string(path);
    start.chapters = std::move(finalized);
    start.renderer = make_renderer();
    start.write_json_chapters = options.write_json_chapters;
    if (options.loudness_target_lufs) {
        // The measuring pass gets a renderer of its own, so the pass that writes
        // starts from the same state as an export without a target would.
        start.loudness_target_lufs = options.loudness_target_lufs;
        start.measuring_renderer = make_renderer();
    }
    if (!exporter_->send(std::move(start))) {
        morvane::log_line("[ERROR] failed to send command: the export worker is gone");
    }
}

std::unique_ptr<AudioRenderer> AudioEngine::make_offline_renderer(
    std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count,
    const PluginSubstitutionMap* substitutions) const {
    // Without a device the arrangement is still known: an export or a
    // measurement renders it all the same.
    Shared<PlaybackSequence> sequence = io_ ? io_->sequences.last_sent() : latest_sequence_;
    // Without any sequence an empty one is rendered instead.
    if (!sequence)
        sequence = make_shared_object<PlaybackSequence>(*collector_);
    // The offline renderer has no inputs and its own sequence, so it does not share a queue with
    // the audio thread.
    auto renderer = std::make_unique<AudioRenderer>(sample_rate, block_size, 0, channel_count,
                                                    std::move(sequence), PluginCallbacks{});
    if (io_)
        io_->renderer->copy_output_node_parameters_to(*renderer);
    renderer->set_metering(false);
    // The live instances keep serving the audio thread: an offline render runs
    // second instances, and a plug-in without one is left out.
    for (std::size_t strip = 0; strip <= kChannelStripCount; ++strip) {
        const bool is_channel = strip < kChannelStripCount;
        for (std::size_t slot = 0; slot < kSlotsPerStrip; ++slot) {
            PluginSlot* target = renderer->find_plugin_slot(is_channel, strip, slot);
            if (target == nullptr || !target->is_mounted())
                continue;
            // Without a substitution map every mounted slot gets a null handle.
            target->set_plugin_handle(
                substitutions != nullptr ? substitutions->find(target->plugin_handle()) : nullptr);
        }
    }
    return renderer;
}

void AudioEngine::refuse_export(std::string_view path, std::string_view reason) {
    morvane::log_line("[ERROR] export refused: ", reason);
    // Goes through push_update and ends like a finished export with the reason as its error, so
    // the caller still sees an end.
    push_update(EngineUpdate::export_finished(std::string(path), std::string(reason)));
}

void AudioEngine::cancel_export() {
    if (!exporter_->send(CancelExport{})) {
        morvane::log_line("[ERROR] failed to send command: the export worker is gone");
    }
}

void AudioEngine::register_buffer(Shared<ChunkedLpcmBuffer> buffer) {
    if (!buffer)
        return;
    const AudioBufferId id = buffer->id();
    // insert_or_assign lets a buffer with the same id replace the earlier one, as a re-recorded
    // take does.
    registry_.insert_or_assign(id, std::move(buffer));
}

Shared<ChunkedLpcmBuffer> AudioEngine::get_lpcm_data(const AudioBufferId& id) const {
    const auto it = registry_.find(id);
    // An unknown id gives an empty Shared, never an exception.
    return it != registry_.end() ? it->second : Shared<ChunkedLpcmBuffer>{};
}

std::optional<std::vector<DecimatedSample>> AudioEngine::get_decimated_data(
    const AudioBufferId& id, double start_seconds, double end_seconds,
    double points_per_second) const {
    // Lookup order is master cache, then takes being recorded, then the registry, so a live take
    // answers before a registered buffer with the same id.
    if (id.path() == kMasterCacheId) {
        if (!io_)
            return std::nullopt;
        return io_->master_cache.buffer()->get_decimated_data_for_region(start_seconds, end_seconds,
                                                                         points_per_second);
    }
    if (const ActiveRecording* active = io_ ? io_->recording.active() : nullptr) {
        for (const ActiveFile& file : active->files) {
            if (AudioBufferId(file.path) == id)
                return file.decimator.get_decimated_samples(start_seconds, end_seconds,
                                                            points_per_second);
        }
    }
    if (const Shared<ChunkedLpcmBuffer> buffer = get_lpcm_data(id)) {
        return buffer->get_decimated_data_for_region(start_seconds, end_seconds, points_per_second);
    }
    return std::nullopt;
}

void AudioEngine::reset_playback_sequence(ProjectSequence&& project) {
    Shared<PlaybackSequence> sequence = make_shared_object<PlaybackSequence>(
        *collector_, PlaybackSequence::from_project(std::move(project)));
    // Without an I/O state the sequence is kept for offline renders and exports.
    if (!io_) {
        latest_sequence_ = std::move(sequence);
        return;
    }
    // Once sent, latest_sequence_ is cleared, so make_offline_renderer reads the last sent one
    // instead.
    latest_sequence_ = {};
    io_->sequences.send(std::move(sequence));
}

namespace {

struct SlotAddress {
    bool is_channel;
    std::size_t strip;
};

std::optional<SlotAddress> address_of(std::int64_t strip_index, std::size_t slot_index) {
    if (slot_index >= kSlotsPerStrip)
        return std::nullopt;
    // Any negative strip index means the non-channel strip: -1 gives {false, 0}, while 3 gives
    // {true, 3} when below kChannelStripCount.
    if (strip_index < 0)
        return SlotAddress{false, 0};
    if (static_cast<std::uint64_t>(strip_index) >= kChannelStripCount)
        return std::nullopt;
    return SlotAddress{true, static_cast<std::size_t>(strip_index)};
}

}  // namespace

void AudioEngine::send_slot_command(PluginCommand::Kind kind, std::int64_t strip_index,
                                    std::size_t slot_index, void* handle) {
    const std::optional<SlotAddress> address = address_of(strip_index, slot_index);
    // Commands without an I/O state or with a bad address are dropped silently.
    if (!io_ || !address)
        return;
    PluginCommand command;
    command.kind = kind;
    command.is_channel = address->is_channel;
    command.strip_index = address->strip;
    command.slot_index = slot_index;
    command.handle = handle;
    io_->plugins.send(std::move(command));
}

void AudioEngine::mount_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index,
                                       void* handle) {
    send_slot_command(PluginCommand::Kind::MountPlugin, strip_index, slot_index, handle);
}

void AudioEngine::unmount_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index) {
    send_slot_command(PluginCommand::Kind::UnmountPlugin, strip_index, slot_index, nullptr);
}

void AudioEngine::bypass_plugin_at_slot(std::int64_t strip_index, std::size_t slot_index,
                                        bool bypassed) {
    const std::optional<SlotAddress> address = address_of(strip_index, slot_index);
    if (!io_ || !address)
        return;
    // Bypass is set on the renderer's slot directly, not sent as a queued command.
    if (PluginSlot* slot =
            io_->renderer->find_plugin_slot(address->is_channel, address->strip, slot_index)) {
        slot->set_bypassed(bypassed);
    }
}

void AudioEngine::unmount_all_plugins() {
    if (!io_)
        return;
    for (std::size_t strip = 0; strip <= kChannelStripCount; ++strip) {
        const bool is_channel = strip < kChannelStripCount;
        for (std::size_t slot = 0; slot < kSlotsPerStrip; ++slot) {
            if (io_->renderer->find_plugin_slot(is_channel, strip, slot)->is_mounted()) {
                // The non-channel strip is addressed as -1 so address_of maps it back.
                unmount_plugin_at_slot(is_channel ? static_cast<std::int64_t>(strip) : -1, slot);
            }
        }
    }
}

void AudioEngine::update_plugin_slot_layout(std::span<const SlotLayoutEntry> entries) {
    // Only the first kLayoutSlotCount entries are used; fewer entries are ignored entirely.
    if (!io_ || entries.size() < kLayoutSlotCount)
        return;
    auto layout = make_shared_object<SlotLayout>(*collector_);
    std::copy_n(entries.begin(), kLayoutSlotCount, layout->begin());
    PluginCommand command;
    command.kind = PluginCommand::Kind::UpdateSlotLayout;
    command.layout = std::move(layout);
    io_->plugins.send(std::move(command));
}

}  // namespace tolvik
