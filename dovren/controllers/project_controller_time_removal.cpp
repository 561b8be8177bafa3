// SPDX-License-Identifier: GPL-3.0-or-later
// Taking stretches of time out of the whole project: every track loses the same
// time, so voices recorded side by side stay in step, and chapters move with the
// audio that follows them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "controllers/project_controller.h"

namespace dovren {

namespace {

// Pieces shorter than this are rounding left over at a span's edge, not audio.
constexpr double kShortestPiece = 1e-9;

// The spans sorted, overlapping or touching ones joined, and anything that is not
// a finite stretch of positive length at or after 0 dropped.
std::vector<AudioRegion> tidied(std::span<const AudioRegion> spans) {
    std::vector<AudioRegion> valid;
    for (const AudioRegion& span : spans) {
        if (std::isfinite(span.from_sec) && std::isfinite(span.to_sec) && span.from_sec >= 0 &&
            span.to_sec > span.from_sec)
            valid.push_back(span);
    }
    std::sort(valid.begin(), valid.end(),
              [](const AudioRegion& a, const AudioRegion& b) { return a.from_sec < b.from_sec; });
    std::vector<AudioRegion> joined;
    for (const AudioRegion& span : valid) {
        if (!joined.empty() && span.from_sec <= joined.back().to_sec)
            joined.back().to_sec = std::max(joined.back().to_sec, span.to_sec);
        else
            joined.push_back(span);
    }
    return joined;
}

// Where a moment of the project lands once the spans are gone; a moment inside a
// span lands where the span began.
class TimeMap {
public:
    explicit TimeMap(const std::vector<AudioRegion>& spans) : spans_(spans) {}

    double operator()(double t) const {
        double removed = 0.0;
        for (const AudioRegion& span : spans_) {
            if (t <= span.from_sec)
                break;
            if (t < span.to_sec)
                return span.from_sec - removed;
            removed += span.duration();
        }
        return t - removed;
    }

private:
    const std::vector<AudioRegion>& spans_;
};

// A part of a clip that stays, in project time before the removal, and whether
// each of its edges is one a span made.
struct Piece {
    AudioRegion kept;
    bool cut_before;
    bool cut_after;
};

std::vector<Piece> pieces_of(const AudioRegion& t, const std::vector<AudioRegion>& spans) {
    std::vector<Piece> pieces;
    double at = t.from_sec;
    bool cut_before = false;
    for (const AudioRegion& span : spans) {
        if (span.to_sec <= at)
            continue;
        if (span.from_sec >= t.to_sec)
            break;
        if (span.from_sec - at > kShortestPiece)
            pieces.push_back({{at, span.from_sec}, cut_before, true});
        at = span.to_sec;
        cut_before = true;
    }
    if (t.to_sec - at > kShortestPiece)
        pieces.push_back({{at, t.to_sec}, cut_before, false});
    return pieces;
}

}  // namespace

std::size_t ProjectController::remove_time(std::span<const AudioRegion> spans, double fade) {
    if (is_recording())
        return 0;  // the take's clip grows where it began; moving it would tear the file
    const std::vector<AudioRegion> cuts = tidied(spans);
    if (cuts.empty())
        return 0;
    fade = std::isfinite(fade) ? std::max(fade, 0.0) : 0.0;
    const TimeMap land(cuts);

    std::vector<Operation> ops;
    for (const TrackId track : data_source().track_order()) {
        const std::span<const ClipId> ids = data_source().clips_of_track(track);
        for (const ClipId id : std::vector<ClipId>(ids.begin(), ids.end())) {
            const Clip& clip = get_clip(id)->get();
            const AudioRegion t = clip.track_region();
            if (t.to_sec <= cuts.front().from_sec)
                continue;
            const std::vector<Piece> pieces = pieces_of(t, cuts);
            if (pieces.empty()) {
                ops.emplace_back(op::ClipDelete{id});
                continue;
            }
            if (pieces.size() == 1 && !pieces[0].cut_before && !pieces[0].cut_after) {
                ops.emplace_back(op::ClipUpdate{
                    id, {clip_state::TrackRegion{{land(t.from_sec), land(t.to_sec)}}}});
                continue;
            }
            const AudioRegion s = clip.source_region();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece& piece = pieces[i];
                const double length = piece.kept.duration();
                const AudioRegion source{s.from_sec + (piece.kept.from_sec - t.from_sec),
                                         s.from_sec + (piece.kept.to_sec - t.from_sec)};
                const double from = land(piece.kept.from_sec);
                const AudioRegion landed{from, from + length};
                // A fade may take at most half a short piece, so that both fit.
                const double fade_in = piece.cut_before ? std::min(fade, length / 2)
                                                        : std::min(clip.fade_in_duration(), length);
                const double fade_out = piece.cut_after
                                            ? std::min(fade, length / 2)
                                            : std::min(clip.fade_out_duration(), length);
                if (i == 0) {
                    ops.emplace_back(op::ClipUpdate{
                        id,
                        {clip_state::TrackRegion{landed}, clip_state::SourceRegion{source},
                         clip_state::FadeInDuration{fade_in},
                         clip_state::FadeOutDuration{fade_out}}});
                } else {
                    Clip rest(ds().get_next_clip_id(), track, std::string(clip.source_audio_id()),
                              clip.source_audio_duration(), source, landed, fade_in, fade_out);
                    rest.set_gain_db(clip.gain_db());
                    ops.emplace_back(op::ClipAdd{std::move(rest)});
                }
            }
        }
    }
    for (const ChapterId chapter : data_source().chapter_order()) {
        const double from = get_chapter(chapter)->get().from_sec();
        const double landed = land(from);
        if (landed != from)
            ops.emplace_back(op::ChapterUpdate{chapter, {chapter_state::FromSec{landed}}});
    }
    if (ops.empty())
        return 0;  // nothing lies at or after the spans
    history_.execute(op::Batch{std::move(ops)});
    return cuts.size();
}

}  // namespace dovren
