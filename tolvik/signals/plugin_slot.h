/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "buffer/audio_frame.h"

namespace tolvik {

using PluginProcessFn = void (*)(void* handle, float* samples, std::uint64_t channel_count,
                                 std::uint64_t frame_count);
using PluginLatencyFn = std::uint64_t (*)(void* handle);

// The host's processing entry point, and how far behind its input each plug-in's
// output runs. The defaults do nothing and report no latency.
struct PluginCallbacks {
    PluginProcessFn process = &PluginCallbacks::no_op;
    PluginLatencyFn latency = &PluginCallbacks::no_latency;

    static void no_op(void*, float*, std::uint64_t, std::uint64_t) {}
    static std::uint64_t no_latency(void*) { return 0; }
    static PluginCallbacks from(PluginProcessFn fn, PluginLatencyFn latency = nullptr) noexcept {
        return {fn != nullptr ? fn : &no_op, latency != nullptr ? latency : &no_latency};
    }
};

// One effect position of a strip: an opaque host handle (null = empty) run through
// the host's callback. Only the audio thread exchanges the handle of a live slot;
// the bypass flag is stored directly by the control thread.
class PluginSlot {
public:
    void init(std::uint16_t channel_count) noexcept {
        callbacks_ = PluginCallbacks{};
        plugin_handle_.store(nullptr, std::memory_order_relaxed);
        channel_count_ = channel_count;
        bypassed_.store(false, std::memory_order_relaxed);
    }

    // Frames the slot delays the strip by: the plug-in's latency, none when it is
    // empty or bypassed (a bypassed slot passes the block as it came).
    std::uint64_t latency() const noexcept {
        void* handle = plugin_handle();
        if (handle == nullptr || is_bypassed())
            return 0;
        return callbacks_.latency(handle);
    }

    // Runs the plug-in over the block. `scratch` holds at least 2 floats per frame.
    void process(std::span<AudioFrame> block, std::span<float> scratch) const noexcept;
    void copy_parameters_to(PluginSlot& other) const noexcept;

    PluginCallbacks callbacks() const noexcept { return callbacks_; }
    void set_callbacks(PluginCallbacks callbacks) noexcept { callbacks_ = callbacks; }
    void* plugin_handle() const noexcept { return plugin_handle_.load(std::memory_order_acquire); }
    void set_plugin_handle(void* handle) noexcept {
        plugin_handle_.store(handle, std::memory_order_release);
    }
    void* exchange_plugin_handle(void* handle) noexcept {
        return plugin_handle_.exchange(handle, std::memory_order_acq_rel);
    }
    bool is_mounted() const noexcept { return plugin_handle() != nullptr; }
    bool is_bypassed() const noexcept { return bypassed_.load(std::memory_order_relaxed); }
    void set_bypassed(bool bypassed) noexcept {
        bypassed_.store(bypassed, std::memory_order_relaxed);
    }
    std::uint16_t channel_count() const noexcept { return channel_count_; }

private:
    PluginCallbacks callbacks_;
    std::atomic<void*> plugin_handle_{nullptr};
    std::uint16_t channel_count_ = 0;
    std::atomic<bool> bypassed_{false};
};

}  // namespace tolvik
