/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <vector>

#include "codec/channel_splitter.h"
#include "engine/audio_engine.h"
#include "export/chapter_sequence.h"
#include "export/plugin_substitution_map.h"
#include "export/strip_render.h"
#include "playback/project_sequence.h"
#include "tolvik.h"

// The objects behind the C interface's opaque handles.

struct TolvikAudioEngine {
    // The engine lives inside the handle, so deleting the handle destroys it.
    tolvik::AudioEngine engine;
};

// Owns the updates from one poll; a copy of each element is made on request.
struct TolvikAudioEngineUpdates {
    std::vector<tolvik::EngineUpdate> updates;
};

struct TolvikDecimatedSampleArray {
    std::vector<tolvik::DecimatedSample> samples;
};

struct TolvikPlaybackSequence {
    // The track count goes straight to ProjectSequence's constructor.
    explicit TolvikPlaybackSequence(std::size_t track_count) : sequence(track_count) {}
    tolvik::ProjectSequence sequence;
};

struct TolvikChapterSequence {
    tolvik::ChapterSequence chapters;
};

struct TolvikPluginSubstitutionMap {
    tolvik::PluginSubstitutionMap map;
};

struct TolvikStripRender {
    tolvik::StripRender render;
};

// Shares ownership of the buffer through tolvik::Shared; first and end start at 0.
struct TolvikSourceRegion {
    tolvik::Shared<tolvik::ChunkedLpcmBuffer> buffer;
    std::size_t first = 0;
    std::size_t end = 0;
};

// Holds the result of ChannelSplitter::run, including its error text.
struct TolvikChannelSplit {
    tolvik::ChannelSplit split;
};
