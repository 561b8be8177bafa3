/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capi/handles.h"
#include "tolvik.h"

namespace tolvik::test {

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
public:
    // mkdtemp fills in the six trailing X's of the writable pattern buffer in place and creates a
    // folder under that unique name, so tests running side by side never share a folder.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvik-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // The error_code overload of remove_all keeps a failed cleanup from throwing out of the
    // destructor; everything a test wrote inside the folder goes with it.
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Joins `name` onto the folder and returns it as a string; `dir / ""` gives the folder itself
    // with a trailing separator, which tests use when they need the folder's own path.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Builds a buffer holding exactly `channels` (all the same length), chunk by chunk.
inline Shared<ChunkedLpcmBuffer> make_buffer(Collector& collector, const std::string& id,
                                             std::uint32_t sample_rate,
                                             const std::vector<std::vector<float>>& channels) {
    // Every channel is taken to be as long as the first; the buffer's length is that count of
    // frames.
    const std::size_t len = channels.front().size();
    auto buffer = make_shared_object<ChunkedLpcmBuffer>(collector, collector, AudioBufferId(id),
                                                        static_cast<std::uint16_t>(channels.size()),
                                                        sample_rate, len);
    // Each chunk gets a slice of kChunkFrames samples per channel; the last chunk is zero-filled
    // past `len`, e.g. with len = kChunkFrames + 10, chunk 1 holds 10 real samples and then zeros.
    for (std::size_t cell = 0; cell < buffer->number_of_chunks(); ++cell) {
        std::vector<std::vector<float>> chunk_channels;
        for (const std::vector<float>& samples : channels) {
            std::vector<float> part(kChunkFrames, 0.0f);
            for (std::size_t i = 0; i < kChunkFrames && cell * kChunkFrames + i < len; ++i) {
                part[i] = samples[cell * kChunkFrames + i];
            }
            chunk_channels.push_back(std::move(part));
        }
        // The chunk's sample vectors are moved into the shared chunk object, so `chunk_channels`
        // is empty afterwards and is rebuilt for the next cell.
        buffer->set(cell, make_shared_object<LpcmDataChunk>(collector, std::move(chunk_channels)));
    }
    return buffer;
}

// A decoded update list, copied through the C interface.
// An engine update with every field its type carries.
struct Update {
    // The raw update type number that poll switches on to choose which payload fields to read.
    std::uint32_t type = 0;
    bool flag = false;
    std::string first;
    std::string second;
    double first_number = 0.0;
    double second_number = 0.0;
    void* handle = nullptr;
};

// Each update is copied out through the C interface, and its strings are copied into std::string
// before the update is released, so the returned values outlive the engine's own copies; the list
// itself is released last.
inline std::vector<Update> poll(TolvikAudioEngine* engine) {
    std::vector<Update> result;
    TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine);
    for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
        TolvikAudioEngineUpdate* r = tolvik_audio_engine_update_copy_at_index(updates, i);
        Update u;
        u.type = r->type;
        // Only the payload fields that each type carries are read. Types 6 and 7, and any number
        // not listed, fall to the default and keep only their type.
        switch (r->type) {
            case 0:
                u.flag = r->first.boolean;
                break;
            case 1:
                u.flag = r->first.boolean;
                u.second = r->second.string;
                break;
            case 2:
                u.first = r->first.string;
                u.second_number = r->second.number;
                break;
            case 3:
            case 4:
                u.first = r->first.string;
                break;
            case 5:
            case 9:
                u.first = r->first.string;
                u.second = r->second.string;
                break;
            case 8:
            case 12:
            case 13:
                u.first_number = r->first.number;
                u.second_number = r->second.number;
                break;
            case 10:
                u.handle = r->first.handle;
                break;
            case 11:
                u.first_number = r->first.number;
                u.second = r->second.string;
                break;
            default:
                break;
        }
        tolvik_audio_engine_update_release(r);
        result.push_back(std::move(u));
    }
    tolvik_audio_engine_updates_release(updates);
    return result;
}

// Keeps the updates' order, so a test can compare the whole sequence of types in one check.
inline std::vector<std::uint32_t> types_of(const std::vector<Update>& updates) {
    std::vector<std::uint32_t> types;
    for (const Update& update : updates)
        types.push_back(update.type);
    return types;
}

// Fields are given to the engine in this order; brace lists with seven values leave gain_db at 0
// dB, which is unity gain.
struct ClipSpec {
    std::size_t track;
    std::string id;
    double buffer_position, start, end, fade_in, fade_out;
    double gain_db = 0.0;
};

// A sequence with `tracks` tracks; each clip passes the engine along with its buffer id. The
// sequence is not released here: handing it to the engine is its last use in this function.
inline void send_sequence(TolvikAudioEngine* engine, std::size_t tracks,
                          const std::vector<ClipSpec>& clips) {
    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(tracks);
    for (const ClipSpec& clip : clips) {
        tolvik_playback_sequence_add_clip_with_gain(sequence, clip.track, clip.id.c_str(), engine,
                                                    clip.buffer_position, clip.start, clip.end,
                                                    clip.fade_in, clip.fade_out, clip.gain_db);
    }
    tolvik_audio_engine_take_and_reset_playback_sequence(engine, sequence);
}

// Device-shaped output: one array per output channel.
struct DeviceBlock {
    // Inputs start silent and outputs start at 7.0, so any output sample the engine leaves
    // unwritten stays visibly 7 instead of passing for silence. The pointer arrays point into the
    // inner vectors, so those vectors must not be resized afterwards.
    DeviceBlock(std::size_t inputs, std::size_t outputs, std::size_t frames)
        : in(inputs, std::vector<float>(frames, 0.0f)),
          out(outputs, std::vector<float>(frames, 7.0f)) {
        for (auto& channel : in)
            in_ptrs.push_back(channel.data());
        for (auto& channel : out)
            out_ptrs.push_back(channel.data());
    }
    // The frame count comes from the first output channel, or from the first input channel when
    // there are no outputs.
    void process(TolvikAudioEngine* engine) {
        tolvik_audio_engine_process_audio_io(engine, in_ptrs.data(), in_ptrs.size(),
                                             out_ptrs.data(), out_ptrs.size(),
                                             out.empty() ? in.front().size() : out.front().size());
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<const float*> in_ptrs;
    std::vector<float*> out_ptrs;
};

// Lets unique_ptr release the engine through the C interface when an EnginePtr goes out of scope.
struct EngineDeleter {
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};
using EnginePtr = std::unique_ptr<TolvikAudioEngine, EngineDeleter>;

inline EnginePtr make_engine() {
    return EnginePtr(tolvik_audio_engine_create());
}

}  // namespace tolvik::test
