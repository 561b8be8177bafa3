/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>

#include <QString>

namespace quorvin::marnic {

// A clip's gain as the user sees and changes it: the range it may take, where its
// line is drawn over the waveform, what a drag of its handle makes of it and how
// it is written and read as text.
struct ClipGainScale {
    static constexpr double kMinimumDb = -60.0;
    static constexpr double kMaximumDb = 24.0;
    // A drag moves the gain by this much per pixel, in steps of as much; with
    // Shift held, by the fine step.
    static constexpr double kDragStepDb = 0.5;
    static constexpr double kFineDragStepDb = 0.1;

    static double Clamp(double gain_db);
    // 0 at the top of the waveform (the maximum) to 1 at its bottom (the minimum),
    // even in decibels.
    static double LinePosition(double gain_db);
    // The gain after dragging its handle up from `start_db` by `coarse_pixels`
    // without Shift and `fine_pixels` with it, within the range: on the half-decibel
    // grid, or on tenths once any of the drag was fine.
    static double Dragged(double start_db, double coarse_pixels, double fine_pixels);
    // "+3.5 dB", "0.0 dB", "−6.0 dB" (with a real minus sign).
    static QString Text(double gain_db);
    // What the user typed ("-6", "−6 dB", "+3,5"), clamped to the range; none for
    // anything that is not a number.
    static std::optional<double> Parse(const QString& text);
};

}  // namespace quorvin::marnic
