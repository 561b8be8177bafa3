// SPDX-License-Identifier: GPL-3.0-or-later
// The model's everyday queries and edits on a large project: 16 tracks of 2,000
// clips each and 200 chapters, driven through the C interface like the application.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dovren.h"

namespace {

// Times the model's queries and edits on one large project that is built once and shared by every
// benchmark in this program. Each benchmark that edits the project undoes its change, with the
// undo paused outside the timing where only the edit is measured, so the next benchmark sees the
// same clips. The save, load and has-changed benchmarks share one temporary file, and those that
// read it save it first, so they also run correctly when selected alone.
constexpr int kTracks = 16;
constexpr int kClipsPerTrack = 2000;
constexpr int kChapters = 200;
constexpr int kTakesPerTrack = 20;

DovrenController* make_large_project() {
    DovrenController* c = dovren_controller_create();
    // Adds 15 tracks; the clip loop below then reads 16 track ids by index 0 to 15, so the project
    // must hold 16 tracks at that point.
    for (int t = 1; t < kTracks; ++t) {
        dovren_controller_add_track(c, static_cast<uint64_t>(t));
    }
    for (int t = 0; t < kTracks; ++t) {
        const uint64_t track = dovren_controller_get_track_id_at_index(c, static_cast<uint64_t>(t));
        for (int i = 0; i < kClipsPerTrack; ++i) {
            // Clips come from a handful of long takes per track, as edited speech does.
            const std::string take =
                "/home/host/Music/Morvane/Recordings/Recording-20260101-120000-" +
                std::to_string(t * kTakesPerTrack + i * kTakesPerTrack / kClipsPerTrack) + ".wav";
            // Clips start every 2 s and last 1.5 s, so 2,000 clips span 0 to 3,999.5 s with a 0.5
            // s gap between neighbours.
            const double at = i * 2.0;
            dovren_controller_add_clip(c, track, take.c_str(), 3600.0, at, at + 1.5, at, at + 1.5);
        }
    }
    for (int i = 0; i < kChapters; ++i) {
        // One chapter every 20 s, from 0 to 3,980 s.
        dovren_controller_add_chapter(c, i * 20.0);
    }
    return c;
}

DovrenController* large_project() {
    // A function-local static, so the project is built on the first call and never destroyed;
    // whatever one benchmark leaves in it, later benchmarks see.
    static DovrenController* project = make_large_project();
    return project;
}

void BM_SelectClipsAllTracks(benchmark::State& state) {
    DovrenController* c = large_project();
    DovrenU64Vector* tracks = dovren_controller_u64_vector_create();
    for (uint64_t i = 0; i < kTracks; ++i) {
        dovren_controller_u64_vector_add(tracks, dovren_controller_get_track_id_at_index(c, i));
    }
    int64_t style = DOVREN_SELECTION_STYLE_MONO;
    for (auto _ : state) {
        dovren_controller_select_clips(c, tracks, style, 100.0, 900.0);
        // Alternates the style each iteration, so runs of the same style are never measured back
        // to back.
        style = style == DOVREN_SELECTION_STYLE_MONO ? DOVREN_SELECTION_STYLE_TOGGLE
                                                     : DOVREN_SELECTION_STYLE_MONO;
    }
    // Clears the selection so the benchmarks that follow start with no clips selected.
    dovren_controller_deselect_all_clips(c);
    dovren_controller_u64_vector_release(tracks);
}
BENCHMARK(BM_SelectClipsAllTracks)->Unit(benchmark::kMicrosecond);

void BM_AddDeleteTrackWithUndoRedo(benchmark::State& state) {
    DovrenController* c = large_project();
    for (auto _ : state) {
        dovren_controller_add_track(c, 8);
        dovren_controller_delete_track(c, 3);
        dovren_controller_undo(c);
        dovren_controller_undo(c);
        dovren_controller_redo(c);
        dovren_controller_redo(c);
        // Two edits, two undos, two redos and two more undos leave the project as it was before
        // the add and delete.
        dovren_controller_undo(c);
        dovren_controller_undo(c);
    }
    state.SetLabel("add + delete, each undone, redone and undone again");
}
BENCHMARK(BM_AddDeleteTrackWithUndoRedo)->Unit(benchmark::kMicrosecond);

void BM_MountUnmountPluginSlot(benchmark::State& state) {
    DovrenController* c = large_project();
    // Fixed plug-in state, all zero bytes.
    const uint8_t plugin_state[256] = {};
    for (auto _ : state) {
        uint64_t new_id = 0;
        uint64_t replaced = 0;
        dovren_controller_mount_plugin(c, 5, 2, "vst3:ZamCompX2:123456", "ZamCompX2", plugin_state,
                                       sizeof plugin_state, &new_id, &replaced);
        uint64_t removed = 0;
        // Unmounts from the same two arguments as the mount, so each iteration starts from the
        // same slot contents.
        dovren_controller_unmount_plugin(c, 5, 2, &removed);
        benchmark::DoNotOptimize(removed);
    }
}
BENCHMARK(BM_MountUnmountPluginSlot)->Unit(benchmark::kMicrosecond);

void BM_CopyAudioBuffersInUse(benchmark::State& state) {
    DovrenController* c = large_project();
    for (auto _ : state) {
        DovrenAudioBufferList* list = dovren_controller_copy_audio_buffers_in_use(c);
        benchmark::DoNotOptimize(dovren_audio_buffer_list_get_size(list));
        // The list is allocated and released inside the loop, so the timing includes both.
        dovren_audio_buffer_list_destroy(list);
    }
}
BENCHMARK(BM_CopyAudioBuffersInUse)->Unit(benchmark::kMicrosecond);

std::string temporary_project_path() {
    static const std::string path = [] {
        // mkdtemp replaces the trailing Xs in this buffer and creates the folder; the static makes
        // that happen once, so all file benchmarks share one path.
        char pattern[] = "/tmp/morvane-bench-XXXXXX";
        return std::string(::mkdtemp(pattern)) + "/large.morvane";
    }();
    return path;
}

void BM_SaveProject(benchmark::State& state) {
    DovrenController* c = large_project();
    const std::string path = temporary_project_path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dovren_controller_save_project_to(c, path.c_str()));
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    const std::string path = temporary_project_path();
    // Writes the file first so there is something to load even if the save benchmark did not run.
    dovren_controller_save_project_to(large_project(), path.c_str());
    // Loads into a separate controller so the shared project is not replaced.
    DovrenController* other = dovren_controller_create();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dovren_controller_load_project_from(other, path.c_str()));
    }
    dovren_controller_destroy(other);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

void BM_HasProjectChanged(benchmark::State& state) {
    DovrenController* c = large_project();
    const std::string path = temporary_project_path();
    // Saves first, so each check compares the project with a file written from it.
    dovren_controller_save_project_to(c, path.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(dovren_controller_has_project_changed(c, path.c_str()));
    }
}
BENCHMARK(BM_HasProjectChanged)->Unit(benchmark::kMillisecond);

// About 500 clips: the first 31 of every track.
void select_first_minute(DovrenController* c) {
    DovrenU64Vector* tracks = dovren_controller_u64_vector_create();
    for (uint64_t i = 0; i < kTracks; ++i) {
        dovren_controller_u64_vector_add(tracks, dovren_controller_get_track_id_at_index(c, i));
    }
    // Clips start at 0, 2, …, 60 s below 61.9, which is 31 per track and 16 × 31 = 496 in all.
    dovren_controller_select_clips(c, tracks, DOVREN_SELECTION_STYLE_MONO, 0.0, 61.9);
    dovren_controller_u64_vector_release(tracks);
}

void BM_ShiftSelectedClips(benchmark::State& state) {
    DovrenController* c = large_project();
    select_first_minute(c);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dovren_controller_shift_clip(c, 0, 0.25));
        state.PauseTiming();
        // The undo is kept out of the timing and restores the positions, so every iteration shifts
        // the same 496 clips.
        dovren_controller_undo(c);
        state.ResumeTiming();
    }
    dovren_controller_deselect_all_clips(c);
    state.SetLabel("496 clips");
}
BENCHMARK(BM_ShiftSelectedClips)->Unit(benchmark::kMillisecond);

void BM_Paste(benchmark::State& state) {
    DovrenController* c = large_project();
    select_first_minute(c);
    // Copied once before the loop; each iteration pastes the same clipboard at 30 s, over clips
    // already there.
    dovren_controller_copy_clips_to_clipboard(c, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dovren_controller_paste_clips_to_track(c, 30.0));
        state.PauseTiming();
        dovren_controller_undo(c);
        state.ResumeTiming();
    }
    dovren_controller_deselect_all_clips(c);
    state.SetLabel("496 clips over 496 others");
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

void BM_DeleteClipsInRegionAllTracks(benchmark::State& state) {
    DovrenController* c = large_project();
    for (auto _ : state) {
        // Clips lie every 2 s, so a 200 s span across all 16 tracks holds about 100 clips per
        // track, the 1,600 of the label.
        dovren_controller_delete_clips_in_region(c, 0, kTracks, 101.0, 301.0);
        state.PauseTiming();
        dovren_controller_undo(c);
        state.ResumeTiming();
    }
    state.SetLabel("1,600 clips cut");
}
BENCHMARK(BM_DeleteClipsInRegionAllTracks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
