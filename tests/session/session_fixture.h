/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "c_text.h"
#include "dovren.h"
#include "effect_lookup.h"
#include "offline_effects.h"
#include "tolvik.h"

namespace morvane::session::test {

// An effect as the tests' engine runs it: every sample times `factor`, and for a
// hum filter two first-order high-passes at 1 kHz first (a 50 Hz hum down 52 dB).
struct ScaleEffect {
    float factor = 1.0f;
    bool hum_filter = false;
    // Each channel's last input and output of each of the two stages.
    std::array<float, 8> state{};
};

// Polls `session` for `listener` every 2 ms until `done` (false after `seconds`).
template <class PolledSession, class Listener>
bool PollSessionUntil(PolledSession& session, Listener& listener, const std::function<bool()>& done,
                      int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        session.Poll(listener);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void process_scale(void* handle, float* samples, std::uint64_t channels,
                          std::uint64_t frames) {
    auto& effect = *static_cast<ScaleEffect*>(handle);
    if (effect.hum_filter) {
        // y[n] = a (y[n-1] + x[n] - x[n-1]), a for 1 kHz at 44.1 kHz.
        const float a = 1.0f / (1.0f + 2.0f * 3.14159265f * 1000.0f / 44100.0f);
        for (std::uint64_t i = 0; i < frames; ++i) {
            for (std::uint64_t c = 0; c < channels && c < 2; ++c) {
                float x = samples[i * channels + c];
                for (std::uint64_t stage = 0; stage < 2; ++stage) {
                    float& last_in = effect.state[c * 4 + stage * 2];
                    float& last_out = effect.state[c * 4 + stage * 2 + 1];
                    const float y = a * (last_out + x - last_in);
                    last_in = x;
                    last_out = y;
                    x = y;
                }
                samples[i * channels + c] = x;
            }
        }
    }
    for (std::uint64_t i = 0; i < channels * frames; ++i)
        samples[i] *= effect.factor;
}

class FakeEffects : public EffectLookup, public OfflineEffects {
public:
    void* LoadedEffect(std::uint64_t slot_id) const override {
        const auto found = effects.find(slot_id);
        return found == effects.end() ? nullptr : found->second;
    }
    // A fresh effect of the same settings for each, as a host's copies start.
    EffectCopies MakeCopies(int, int, int) override {
        EffectCopies copies;
        for (const auto& [slot, live] : effects) {
            auto copy = std::make_shared<ScaleEffect>(*live);
            copy->state = {};
            copies.pairs.emplace_back(live, copy.get());
            copies.owned.push_back(copy);
        }
        return copies;
    }
    std::map<std::uint64_t, ScaleEffect*> effects;
};

// The real model and engine, the test as the audio device (1 in, 2 out, 256
// frames at 44.1 kHz) and a folder of its own.
class SessionTest : public testing::Test {
protected:
    SessionTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvane-session-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 1, 2, &process_scale, 44100.0);
    }
    ~SessionTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A 16-bit mono WAV at 44.1 kHz of the samples, in the test's folder.
    std::string WriteWav(const std::string& name, const std::vector<std::int16_t>& samples) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const auto u32 = [file](std::uint32_t v) { std::fwrite(&v, 4, 1, file); };
        const auto u16 = [file](std::uint16_t v) { std::fwrite(&v, 2, 1, file); };
        const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
        std::fwrite("RIFF", 1, 4, file);
        u32(36 + bytes);
        std::fwrite("WAVEfmt ", 1, 8, file);
        u32(16);
        u16(1);
        u16(1);
        u32(44100);
        u32(44100 * 2);
        u16(2);
        u16(16);
        std::fwrite("data", 1, 4, file);
        u32(bytes);
        std::fwrite(samples.data(), 2, samples.size(), file);
        std::fclose(file);
        return path;
    }

    // A 16-bit mono WAV of `frames` frames whose every sample is `level`.
    std::string WriteLevelWav(const std::string& name, std::uint32_t frames, double level) {
        return WriteWav(
            name, std::vector<std::int16_t>(frames, static_cast<std::int16_t>(level * 32767.0)));
    }

    // A file loaded into the engine completely.
    void LoadFile(const std::string& path) {
        tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());
        EXPECT_TRUE(AwaitUpdate(TOLVIK_UPDATE_IMPORT_FINISHED)) << path;
    }

    // The same, loaded into the engine completely.
    std::string LoadLevelWav(const std::string& name, std::uint32_t frames, double level) {
        const std::string path = WriteLevelWav(name, frames, level);
        LoadFile(path);
        return path;
    }

    bool AwaitUpdate(std::uint32_t type) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine.get());
            bool seen = false;
            for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
                TolvikAudioEngineUpdate* update =
                    tolvik_audio_engine_update_copy_at_index(updates, i);
                seen = seen || update->type == type;
                tolvik_audio_engine_update_release(update);
            }
            tolvik_audio_engine_updates_release(updates);
            if (seen)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Renders `blocks` device blocks from `seconds` on, playing; answers the
    // largest left output sample of the last block.
    float PlayAt(double seconds, int blocks = 4) {
        tolvik_audio_engine_set_playhead_position(engine.get(), seconds);
        tolvik_audio_engine_start_playback(engine.get());
        std::vector<float> left(256), right(256);
        float* outputs[] = {left.data(), right.data()};
        const std::vector<float> silence(256, 0.0f);
        const float* inputs[] = {silence.data()};
        float peak = 0.0f;
        for (int block = 0; block < blocks; ++block) {
            tolvik_audio_engine_process_audio_io(engine.get(), inputs, 1, outputs, 2, 256);
            peak = 0.0f;
            for (const float sample : left)
                peak = std::max(peak, std::abs(sample));
        }
        tolvik_audio_engine_stop_playback(engine.get());
        return peak;
    }

    std::uint64_t Track(std::uint64_t index) {
        return dovren_controller_get_track_id_at_index(controller.get(), index);
    }

    // The track at `index` as "<name> <start>-<end>" of its first clip.
    std::string TrackAt(std::uint64_t index) {
        const std::uint64_t track = Track(index);
        const std::uint64_t clip =
            dovren_controller_get_clip_id_at_index(controller.get(), track, 0);
        const DovrenAudioRegion region = dovren_clip_get_track_region(controller.get(), clip);
        return TakeModelString(dovren_track_copy_name(controller.get(), track)) + " " +
               std::to_string(region.from) + "-" + std::to_string(region.to);
    }

    std::string folder;
    std::unique_ptr<TolvikAudioEngine, void (*)(TolvikAudioEngine*)> engine{
        tolvik_audio_engine_create(), tolvik_audio_engine_release};
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller{
        dovren_controller_create(), dovren_controller_destroy};
    FakeEffects effects;
};

}  // namespace morvane::session::test
