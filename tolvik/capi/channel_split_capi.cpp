// SPDX-License-Identifier: GPL-3.0-or-later
// A poly file split into one mono file per channel, off the engine.
#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "codec/channel_splitter.h"

using tolvik::capi::guarded;

extern "C" {

// A null path, text that is not UTF-8 and any exception all give 0. The view is copied into a
// std::string for the callee.
uint16_t tolvik_wav_file_channel_count(const char* path) {
    const auto text = tolvik::capi::utf8_view(path);
    if (!text)
        return 0;
    return guarded<uint16_t>("tolvik_wav_file_channel_count", 0,
                             [&] { return tolvik::wav_channel_count(std::string(*text)); });
}

// Both paths must be valid UTF-8 before any work starts; otherwise the result is null without a
// log line.
TolvikChannelSplit* tolvik_split_wav_file_channels(const char* source_path, const char* folder,
                                                   TolvikSplitProgressCallback progress,
                                                   void* context) {
    const auto source = tolvik::capi::utf8_view(source_path);
    const auto into = tolvik::capi::utf8_view(folder);
    if (!source || !into)
        return nullptr;
    return guarded<TolvikChannelSplit*>("tolvik_split_wav_file_channels", nullptr, [&] {
        tolvik::SplitProgress told;
        // With no callback, told stays default-constructed. The lambda copies the callback and
        // context, and hands the callback's result back to the splitter.
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        tolvik::ChannelSplitter splitter{std::string(*source), std::string(*into)};
        // The caller owns the handle, including any error text, until
        // tolvik_channel_split_release.
        return new TolvikChannelSplit{splitter.run(told)};
    });
}

size_t tolvik_channel_split_get_count(const TolvikChannelSplit* split) {
    return split != nullptr ? split->split.channels.size() : 0;
}

// An index at or beyond the count gives null without logging. The copy is released with
// tolvik_c_string_release.
char* tolvik_channel_split_copy_path_at_index(const TolvikChannelSplit* split, size_t index) {
    if (split == nullptr || index >= split->split.channels.size())
        return nullptr;
    return guarded<char*>("tolvik_channel_split_copy_path_at_index", nullptr, [&] {
        return tolvik::capi::owned_c_string(split->split.channels[index].path);
    });
}

char* tolvik_channel_split_copy_track_name_at_index(const TolvikChannelSplit* split, size_t index) {
    if (split == nullptr || index >= split->split.channels.size())
        return nullptr;
    return guarded<char*>("tolvik_channel_split_copy_track_name_at_index", nullptr, [&] {
        return tolvik::capi::owned_c_string(split->split.channels[index].track_name);
    });
}

// A null split gives a new empty string rather than null.
char* tolvik_channel_split_copy_error(const TolvikChannelSplit* split) {
    return guarded<char*>("tolvik_channel_split_copy_error", nullptr, [&] {
        return tolvik::capi::owned_c_string(split != nullptr ? split->split.error : "");
    });
}

// Deleting null does nothing.
void tolvik_channel_split_release(TolvikChannelSplit* split) {
    delete split;
}

}  // extern "C"
