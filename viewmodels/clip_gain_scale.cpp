// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_gain_scale.h"

#include <algorithm>
#include <cmath>

namespace quorvin::marnic {

namespace {

// The minus sign Text writes before negative gains and Parse turns back into '-'.
constexpr char16_t kMinusSign = 0x2212;

}  // namespace

double ClipGainScale::Clamp(double gain_db) {
    return std::clamp(gain_db, kMinimumDb, kMaximumDb);
}

// NaN counts as 0 dB, and infinities clamp to an end. For example, 0 dB gives (24 − 0) / 84 ≈
// 0.286, +24 gives 0 and −60 gives 1.
double ClipGainScale::LinePosition(double gain_db) {
    if (std::isnan(gain_db))
        gain_db = 0.0;
    return (kMaximumDb - Clamp(gain_db)) / (kMaximumDb - kMinimumDb);
}

// Non-finite inputs count as 0. Start −6 with 3 coarse pixels gives −4.5 on the 0.5 grid; adding 2
// fine pixels gives −4.3, snapped to the 0.1 grid as −43 steps.
double ClipGainScale::Dragged(double start_db, double coarse_pixels, double fine_pixels) {
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    const double fine = finite(fine_pixels);
    const double moved =
        finite(start_db) + finite(coarse_pixels) * kDragStepDb + fine * kFineDragStepDb;
    // Whole counts of the grid, so that no binary remainder shows as -6.0000001.
    const double grid = fine != 0.0 ? kFineDragStepDb : kDragStepDb;
    const double steps = std::round(moved / grid);
    // steps × grid can still carry a tiny binary remainder, so it is rounded to tenths once more
    // before clamping.
    return Clamp(std::round(steps * grid * 10.0) / 10.0);
}

QString ClipGainScale::Text(double gain_db) {
    // Rounding to tenths before testing for zero makes −0.04 show as "0.0 dB" rather than a signed
    // zero. The sign is then attached separately to the absolute value.
    const double shown = std::round(Clamp(gain_db) * 10.0) / 10.0;
    if (shown == 0.0)
        return QStringLiteral("0.0 dB");
    QString number = QString::number(std::fabs(shown), 'f', 1);
    return (shown > 0.0 ? QStringLiteral("+") : QString(QChar(kMinusSign))) + number +
           QStringLiteral(" dB");
}

// Trims, strips a trailing "dB" in any case, and trims again, so "−6 dB" becomes "−6". The minus
// sign and the comma are then normalised: "+3,5" reads as 3.5. "100" clamps to 24, and "inf" is
// refused by the finiteness check.
std::optional<double> ClipGainScale::Parse(const QString& text) {
    QString cleaned = text.trimmed();
    if (cleaned.endsWith(QStringLiteral("dB"), Qt::CaseInsensitive))
        cleaned.chop(2);
    cleaned = cleaned.trimmed();
    cleaned.replace(QChar(kMinusSign), u'-');
    cleaned.replace(u',', u'.');
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return Clamp(value);
}

}  // namespace quorvin::marnic
