// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/strip_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio_renderer_context.h"

namespace tolvik {

StripRender::StripRender(std::unique_ptr<AudioRenderer> renderer, std::uint32_t sample_rate,
                         std::uint32_t block_size)
    : renderer_(std::move(renderer)),
      context_(std::make_unique<AudioRendererContext>(
          sample_rate, block_size, 2, Shared<RecordingQueue>{}, Shared<SequenceQueue>{}, nullptr)),
      sample_rate_(sample_rate) {}

StripRender::~StripRender() = default;

bool StripRender::all_loaded(std::uint32_t strips) const {
    const Shared<PlaybackSequence> sequence = renderer_->current_sequence();
    if (!sequence)
        return true;
    const std::size_t channels = std::min<std::size_t>(sequence->number_of_channels(), 32);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        if ((strips >> channel & 1u) == 0)
            continue;
        for (const PlaybackCommand& command :
             sequence->sequence_for_channel(channel).get_all_commands()) {
            if (command.buffer && !command.buffer->fully_loaded())
                return false;
        }
    }
    return true;
}

// Returns true both when the measure finished and when `complete` came back false; only a stop
// asked for by `progress` gives false, so callers must check `complete` before trusting `power`.
bool StripRender::measure_window_power(std::uint32_t strips, double from, double window_seconds,
                                       std::span<float> power, const Progress& progress,
                                       bool& complete) {
    std::fill(power.begin(), power.end(), 0.0f);
    complete = all_loaded(strips);
    // Nothing is rendered here, so `power` keeps the zeros written above.
    if (!complete)
        return true;
    const auto rate = static_cast<double>(sample_rate_);
    // At least one frame per window; for example, 0.4 s at 48000 Hz gives 19200 frames.
    const auto window_frames =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(window_seconds * rate)));
    // Clamped at the timeline start, so settling is shorter there: with `from` at 0.5 s, start is
    // 0 and settle is 24000 frames at 48000 Hz.
    const double start = std::max(0.0, from - kStripRenderSettleSeconds);
    // Frames rendered before the first window: the settling, then the strips'
    // own delay, so that window 0 holds what is heard at `from`.
    const auto settle = static_cast<std::size_t>(std::lround((from - start) * rate));
    const std::size_t skip = settle + renderer_->measure_strip_latency();
    const std::size_t measured = power.size() * window_frames;
    // Because `total` is exactly `skip` plus whole windows, `window` never passes `power.size()`
    // and no partial window is left over.
    const std::size_t total = skip + measured;

    renderer_->set_is_recording(false);
    renderer_->set_is_playing(true);
    renderer_->set_playhead_position(start);
    renderer_->set_playback_origin(start);
    std::vector<AudioFrame> master(kSubBlockFrames);
    // Capped at 32 to match the width of the `strips` bit mask.
    const std::size_t strip_count = std::min<std::size_t>(renderer_->outputs().size(), 32);
    double energy = 0.0;
    std::size_t window = 0;
    std::size_t in_window = 0;
    // Progress now and then, not every sub-block.
    constexpr std::size_t kReportEvery = 64 * kSubBlockFrames;
    std::size_t since_report = 0;
    for (std::size_t done = 0; done < total;) {
        const std::size_t frames = std::min(kSubBlockFrames, total - done);
        // The master mix is not read; only the per-strip blocks the renderer leaves in the context
        // are summed.
        renderer_->render(*context_, std::span(master).first(frames));
        for (std::size_t i = 0; i < frames; ++i) {
            // Settling and latency frames are rendered so effects run, but are not measured.
            if (done + i < skip)
                continue;
            float l = 0.0f;
            float r = 0.0f;
            for (std::size_t strip = 0; strip < strip_count; ++strip) {
                if ((strips >> strip & 1u) == 0)
                    continue;
                const AudioFrame& frame = context_->channel_blocks[strip][i];
                l += frame.l;
                r += frame.r;
            }
            // The left and right powers are averaged, and accumulated in double so long windows
            // keep precision.
            energy += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
            if (++in_window == window_frames) {
                power[window++] = static_cast<float>(energy / static_cast<double>(window_frames));
                energy = 0.0;
                in_window = 0;
            }
        }
        done += frames;
        since_report += frames;
        if (progress && since_report >= kReportEvery) {
            since_report = 0;
            // The fraction counts the skipped frames too, so it runs over the whole render.
            if (!progress(static_cast<double>(done) / static_cast<double>(total)))
                return false;
        }
    }
    // A final report of 1.0 is sent even when the render was shorter than one reporting interval.
    if (progress && !progress(1.0))
        return false;
    return true;
}

}  // namespace tolvik
