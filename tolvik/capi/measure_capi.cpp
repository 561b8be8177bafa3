// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the loudness of a source's region off the control thread.
#include <algorithm>
#include <cmath>
#include <vector>

#include "buffer/saturating.h"
#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "measure/region_loudness.h"
#include "measure/window_power.h"

using tolvik::capi::guarded;
using tolvik::capi::guarded_void;

namespace {
// What a region of silence reports as its loudness: the absolute gate.
constexpr double kNoLoudness = -70.0;
}  // namespace

extern "C" {

TolvikSourceRegion* tolvik_audio_engine_open_source_region(TolvikAudioEngine* engine,
                                                           const char* source_id, double from,
                                                           double to) {
    // NaN or infinite bounds are refused here, before they are multiplied by the sample rate.
    // Negative bounds pass this check and are raised to 0 below.
    if (engine == nullptr || !std::isfinite(from) || !std::isfinite(to))
        return nullptr;
    // A source id that utf8_view gives no view of ends the call with null, and no region is made.
    const auto id = tolvik::capi::utf8_view(source_id);
    if (!id)
        return nullptr;
    return guarded<TolvikSourceRegion*>("tolvik_audio_engine_open_source_region", nullptr, [&] {
        tolvik::Shared<tolvik::ChunkedLpcmBuffer> buffer =
            engine->engine.get_lpcm_data(tolvik::AudioBufferId(std::string(*id)));
        // An id the engine holds no LPCM data for gives null, and no region is allocated.
        if (!buffer)
            return static_cast<TolvikSourceRegion*>(nullptr);
        // Both bounds are turned from seconds into frame indices at the buffer's own rate, and
        // both are held within the buffer's length.
        const auto rate = static_cast<double>(buffer->sample_rate());
        const std::size_t first =
            std::min(tolvik::saturating_round(std::max(from, 0.0) * rate), buffer->len());
        // The clamp keeps end between first and the buffer's length, so a region is never
        // reversed. For example, from 2 s and to 1 s at 48000 Hz give first 96000, and end is
        // raised from 48000 to 96000, which makes an empty region.
        const std::size_t end =
            std::clamp(tolvik::saturating_round(std::max(to, 0.0) * rate), first, buffer->len());
        // The region takes over the buffer handle, so it needs no lookup later. The caller frees
        // it with tolvik_source_region_release.
        return new TolvikSourceRegion{std::move(buffer), first, end};
    });
}

bool tolvik_source_region_measure(const TolvikSourceRegion* region,
                                  TolvikMeasureProgressCallback progress, void* context,
                                  TolvikSourceLoudness* result) {
    // With a null result nothing is written and false is returned.
    if (region == nullptr || result == nullptr)
        return false;
    return guarded<bool>("tolvik_source_region_measure", false, [&] {
        tolvik::MeasureProgress told;
        // Without a callback, told stays empty. With one, each fraction is passed on together with
        // the caller's context, and the callback's answer is returned to the measurer.
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        const std::optional<tolvik::RegionLoudness> measured =
            tolvik::measure_region_loudness(*region->buffer, region->first, region->end, told);
        // When the measurement gives no value, the call answers false and leaves *result as it
        // was.
        if (!measured)
            return false;
        // A non-finite integrated loudness is reported as not audible, with kNoLoudness (-70) in
        // its place. The peak and the complete flag are copied either way.
        const bool audible = std::isfinite(measured->integrated_lufs);
        *result =
            TolvikSourceLoudness{audible, audible ? measured->integrated_lufs : kNoLoudness,
                                 static_cast<double>(measured->sample_peak), measured->complete};
        return true;
    });
}

bool tolvik_source_regions_measure(const TolvikSourceRegion* const* regions, size_t count,
                                   TolvikMeasureProgressCallback progress, void* context,
                                   TolvikSourceLoudness* result) {
    // A null array is accepted only when count is 0. It then gives an empty list of parts.
    if ((regions == nullptr && count > 0) || result == nullptr)
        return false;
    return guarded<bool>("tolvik_source_regions_measure", false, [&] {
        std::vector<tolvik::BufferRegion> parts;
        for (std::size_t i = 0; i < count; ++i) {
            // One null entry fails the whole call before anything is measured.
            if (regions[i] == nullptr)
                return false;
            // Each part holds the buffer's raw pointer, which stays valid only while its region
            // handle lives. Here that is for the length of this call.
            parts.push_back({regions[i]->buffer.get(), regions[i]->first, regions[i]->end});
        }
        tolvik::MeasureProgress told;
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        const std::optional<tolvik::RegionLoudness> measured =
            tolvik::measure_regions_loudness(parts, told);
        if (!measured)
            return false;
        const bool audible = std::isfinite(measured->integrated_lufs);
        *result =
            TolvikSourceLoudness{audible, audible ? measured->integrated_lufs : kNoLoudness,
                                 static_cast<double>(measured->sample_peak), measured->complete};
        return true;
    });
}

bool tolvik_source_region_measure_window_power(const TolvikSourceRegion* region,
                                               double window_seconds, float* power, size_t count,
                                               TolvikMeasureProgressCallback progress,
                                               void* context, bool* complete) {
    // The check !(window_seconds > 0.0) also refuses NaN. The power array may be null only when
    // count is 0.
    if (region == nullptr || (power == nullptr && count > 0) || !(window_seconds > 0.0) ||
        !std::isfinite(window_seconds))
        return false;
    return guarded<bool>("tolvik_source_region_measure_window_power", false, [&] {
        tolvik::MeasureProgress told;
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        // loaded starts true, and the measurer may clear it. It is copied out even when the
        // measurement fails.
        bool loaded = true;
        const bool measured = tolvik::measure_window_power(
            *region->buffer, region->first, region->end, window_seconds,
            std::span<float>(power, count), loaded, told);
        // complete is optional. When it is null, the loaded state is simply dropped.
        if (complete != nullptr)
            *complete = loaded;
        return measured;
    });
}

TolvikStripRender* tolvik_audio_engine_open_strip_render(
    TolvikAudioEngine* engine, uint32_t sample_rate, uint32_t block_size,
    const TolvikPluginSubstitutionMap* substitutions) {
    // A zero sample rate or block size is refused before a renderer is made.
    if (engine == nullptr || sample_rate == 0 || block_size == 0)
        return nullptr;
    // A null substitution map is passed on as a null map pointer.
    return guarded<TolvikStripRender*>("tolvik_audio_engine_open_strip_render", nullptr, [&] {
        std::unique_ptr<tolvik::AudioRenderer> renderer = engine->engine.make_offline_renderer(
            sample_rate, block_size, 2, substitutions != nullptr ? &substitutions->map : nullptr);
        return new TolvikStripRender{
            tolvik::StripRender(std::move(renderer), sample_rate, block_size)};
    });
}

bool tolvik_strip_render_measure_window_power(TolvikStripRender* render, uint32_t strip_mask,
                                              double from, double window_seconds, float* power,
                                              size_t count, TolvikMeasureProgressCallback progress,
                                              void* context, bool* complete) {
    // Unlike a source region, a strip render needs an explicit start, which must be finite and not
    // negative.
    if (render == nullptr || (power == nullptr && count > 0) || !(window_seconds > 0.0) ||
        !std::isfinite(window_seconds) || !std::isfinite(from) || from < 0.0)
        return false;
    return guarded<bool>("tolvik_strip_render_measure_window_power", false, [&] {
        tolvik::StripRender::Progress told;
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        bool loaded = true;
        // This call takes the progress callback before the loaded flag, the reverse of the order
        // used by the free measure_window_power.
        const bool measured = render->render.measure_window_power(
            strip_mask, from, window_seconds, std::span<float>(power, count), told, loaded);
        if (complete != nullptr)
            *complete = loaded;
        return measured;
    });
}

void tolvik_strip_render_release(TolvikStripRender* render) {
    // Deleting a null handle does nothing.
    guarded_void("tolvik_strip_render_release", [&] { delete render; });
}

double tolvik_source_region_get_duration(const TolvikSourceRegion* region) {
    // The zero-rate check keeps the division below from dividing by zero. The buffer itself is
    // never null, because opening a region refuses a missing buffer.
    if (region == nullptr || region->buffer->sample_rate() == 0)
        return 0.0;
    // end is never below first, so this subtraction cannot wrap. For example, first 48000 and end
    // 144000 at 48000 Hz give 2.0 seconds.
    return static_cast<double>(region->end - region->first) /
           static_cast<double>(region->buffer->sample_rate());
}

void tolvik_source_region_release(TolvikSourceRegion* region) {
    guarded_void("tolvik_source_region_release", [&] { delete region; });
}

}  // extern "C"
