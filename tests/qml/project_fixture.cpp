// SPDX-License-Identifier: GPL-3.0-or-later
#include "project_fixture.h"

#include <QGuiApplication>

#include <sndfile.h>

#include <cmath>
#include <vector>

#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"

namespace quorvin::marnic::test {

ProjectFixture::ProjectFixture(ProjectViewModel& project, QObject* parent)
    : QObject(parent), project_(project) {}

void ProjectFixture::addClip(int trackIndex, const QString& source, double duration,
                             double sourceFrom, double sourceTo, double trackFrom) {
    DovrenController& controller = project_.GetDataModelController();
    const std::uint64_t track = dovren_controller_get_track_id_at_index(
        &controller, static_cast<std::uint64_t>(trackIndex));
    // The lanes rebuild their clips as they do after any edit.
    Q_EMIT project_.clipsWillReload({});
    // The track end is the start plus the source range's length: source [1.5, 4.0] at trackFrom 10
    // takes track [10, 12.5].
    dovren_controller_add_clip(&controller, track, to_utf8(source).c_str(), duration, sourceFrom,
                               sourceTo, trackFrom, trackFrom + (sourceTo - sourceFrom));
    // Closes the reload opened before the add, so the lanes rebuild from a project that already
    // holds the clip.
    Q_EMIT project_.clipsDidReload({});
}

int ProjectFixture::trackIdAt(int trackIndex) const {
    // The 64-bit id is narrowed to int, the integer QML passes to and from these calls.
    return static_cast<int>(dovren_controller_get_track_id_at_index(
        &project_.GetDataModelController(), static_cast<std::uint64_t>(trackIndex)));
}

bool ProjectFixture::isArmed(int trackIndex) const {
    DovrenController& controller = project_.GetDataModelController();
    return dovren_track_is_armed_for_recording(
        &controller, dovren_controller_get_track_id_at_index(
                         &controller, static_cast<std::uint64_t>(trackIndex)));
}

QList<double> ProjectFixture::clipStarts(int trackIndex) const {
    DovrenController& controller = project_.GetDataModelController();
    const std::uint64_t track = dovren_controller_get_track_id_at_index(
        &controller, static_cast<std::uint64_t>(trackIndex));
    QList<double> starts;
    // The count is read once, and the starts come in the controller's clip index order.
    const std::uint64_t count = dovren_controller_get_number_of_clips(&controller, track);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t clip = dovren_controller_get_clip_id_at_index(&controller, track, i);
        starts.append(dovren_clip_get_track_region(&controller, clip).from);
    }
    return starts;
}

QUrl ProjectFixture::writeWav(const QString& name, double seconds) {
    // folder_ is a temporary directory owned by the fixture, so the files stay until the fixture
    // goes.
    const QString path = folder_.filePath(name);
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(to_utf8(path).c_str(), SFM_WRITE, &info);
    // An empty QUrl tells the test that libsndfile could not create the file.
    if (file == nullptr)
        return {};
    // The length truncates seconds × 44100: 0.5 s gives 22050 frames.
    std::vector<short> samples(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(8000 * std::sin(0.05 * static_cast<double>(i)));
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return QUrl::fromLocalFile(path);
}

QWindow* ProjectFixture::focusWindow() const {
    // Null when no window of the application has focus.
    return QGuiApplication::focusWindow();
}

}  // namespace quorvin::marnic::test
