/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

namespace quorvin::marnic {
class ProjectViewModel;
}

namespace quorvin::marnic::test {

// What a test needs that a user gets from files and earlier sessions: clips on
// tracks without importing audio, and small audio files to drop.
class ProjectFixture : public QObject {
    Q_OBJECT

public:
    explicit ProjectFixture(ProjectViewModel& project, QObject* parent = nullptr);

    // A clip of `source` (of `duration` seconds) on the track at `trackIndex`,
    // its source range [sourceFrom, sourceTo] placed at trackFrom.
    Q_INVOKABLE void addClip(int trackIndex, const QString& source, double duration,
                             double sourceFrom, double sourceTo, double trackFrom);
    // The id of the track at `trackIndex`.
    Q_INVOKABLE int trackIdAt(int trackIndex) const;
    // Whether the track at `trackIndex` is armed for recording.
    Q_INVOKABLE bool isArmed(int trackIndex) const;
    // The track start of every clip on the track at `trackIndex`, in order.
    Q_INVOKABLE QList<double> clipStarts(int trackIndex) const;
    // A mono 44.1 kHz WAV of `seconds` seconds named `name`, in a folder of its own.
    Q_INVOKABLE QUrl writeWav(const QString& name, double seconds);
    // The window that has the keyboard: the keys a test sends go to it ("active"
    // is true for a window whose dialog has the keyboard too).
    Q_INVOKABLE QWindow* focusWindow() const;

private:
    ProjectViewModel& project_;
    QTemporaryDir folder_;
};

}  // namespace quorvin::marnic::test
