// A long random run of recorded edits must be undone and redone exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "controllers/project_controller.h"

namespace dovren {
namespace {

// Everything the user can see or save. The per-track clip lists are compared as
// sets: an undone delete appends the clip again, and those lists are in arrival order.
void expect_same_content(const DataSource& a, const DataSource& b) {
    EXPECT_EQ(a.project(), b.project());
    EXPECT_EQ(a.tracks(), b.tracks());
    EXPECT_EQ(a.clips(), b.clips());
    EXPECT_EQ(a.chapters(), b.chapters());
    EXPECT_EQ(a.plugin_slots(), b.plugin_slots());
    EXPECT_EQ(a.track_order(), b.track_order());
    EXPECT_EQ(a.track_id_index(), b.track_id_index());
    EXPECT_EQ(a.chapter_order(), b.chapter_order());
    auto sorted_lists = [](const DataSource& ds) {
        std::map<TrackId, std::vector<ClipId>> lists;
        for (const auto& [track, ids] : ds.track_clip_map()) {
            if (!ids.empty()) {
                auto& sorted = lists[track] = ids;
                std::sort(sorted.begin(), sorted.end());
            }
        }
        return lists;
    };
    EXPECT_EQ(sorted_lists(a), sorted_lists(b));
}

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed) {}

    void step(ProjectController& pc) {
        const DataSource& ds = pc.data_source();
        const std::size_t tracks = pc.number_of_tracks();
        switch (pick(11)) {
            case 0:
                pc.add_track(pick(tracks + 1));
                break;
            case 1:
                if (tracks > 1) {
                    pc.delete_track(pick(tracks));
                }
                break;
            case 2:
                if (tracks > 0) {
                    pc.swap_tracks(pick(tracks), pick(tracks));
                }
                break;
            case 3:
                if (tracks > 0) {
                    pc.set_track_name(*pc.track_id_at_index(pick(tracks)),
                                      "Track " + std::to_string(pick(100)));
                }
                break;
            case 4:
            case 5:
                if (tracks > 0) {
                    const double from = time();
                    const double length = 0.5 + time() / 4;
                    const double source = time() / 2;
                    pc.add_clip(*pc.track_id_at_index(pick(tracks)),
                                "/audio/" + std::to_string(pick(5)) + ".wav", 200.0,
                                {source, source + length}, {from, from + length});
                }
                break;
            case 6:
                if (auto clip = random_clip(ds)) {
                    const double from = time();
                    pc.history().execute(op::ClipCut{*clip, {from, from + time() / 5}});
                }
                break;
            case 7:
                if (auto clip = random_clip(ds)) {
                    pc.history().execute(op::ClipConsolidate{*clip});
                }
                break;
            case 8:
                if (auto clip = random_clip(ds); clip && tracks > 0) {
                    pc.history().execute(op::Batch{[&] {
                        std::vector<Operation> ops;
                        ops.emplace_back(op::ClipMove{*clip, *pc.track_id_at_index(pick(tracks))});
                        ops.emplace_back(op::ClipUpdate{
                            *clip, {clip_state::FadeInDuration{time() / 10},
                                    clip_state::TrackRegion{ds.get_clip(*clip)->get()
                                                                .track_region()
                                                                .shift_by(time() - 30)}}});
                        ops.emplace_back(op::ClipConsolidate{*clip});
                        return ops;
                    }()});
                }
                break;
            case 9: {
                const std::size_t chapters = pc.number_of_chapters();
                if (chapters == 0 || pick(3) == 0) {
                    pc.add_new_chapter(time());
                } else {
                    ChapterId id = *pc.chapter_id_at_index(pick(chapters));
                    switch (pick(3)) {
                        case 0:
                            pc.delete_chapter(id);
                            break;
                        case 1:
                            pc.shift_chapter(id, time());
                            break;
                        default:
                            pc.set_chapter_title(id, "Chapter " + std::to_string(pick(50)));
                    }
                }
                break;
            }
            default:
                pc.set_master_gain(static_cast<double>(pick(15)) / 10.0);
        }
    }

private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    double time() { return std::uniform_real_distribution<double>(0.0, 60.0)(rng_); }
    std::optional<ClipId> random_clip(const DataSource& ds) {
        if (ds.clips().empty()) {
            return std::nullopt;
        }
        auto it = ds.clips().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(pick(ds.clips().size())));
        return it->first;
    }

    std::mt19937 rng_;
};

TEST(RandomHistory, UndoAllAndRedoAllRestoreExactly) {
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ProjectController pc;
        RandomEdits edits(seed);
        for (int i = 0; i < 30; ++i) {  // an arrangement to start from
            edits.step(pc);
        }
        pc.reset_project(DataSource(pc.data_source()));
        const DataSource start = pc.data_source();

        for (int i = 0; i < 400; ++i) {
            edits.step(pc);
        }
        const DataSource end = pc.data_source();
        ASSERT_GT(pc.history().undo_depth(), 100u);

        while (pc.can_undo()) {
            pc.undo();
        }
        expect_same_content(pc.data_source(), start);
        while (pc.can_redo()) {
            pc.redo();
        }
        expect_same_content(pc.data_source(), end);
    }
}

}  // namespace
}  // namespace dovren
