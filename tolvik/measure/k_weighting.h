/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cmath>
#include <numbers>

namespace tolvik {

// One second-order section: y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct BiquadCoefficients {
    double b0, b1, b2, a1, a2;
};

// The two stages of the loudness weighting (ITU-R BS.1770): a shelf that lifts
// what the head lets through more and a high-pass that leaves out the lowest
// frequencies. Worked out from their analogue prototypes for any sample rate, so
// that 44.1 kHz is weighted as 48 kHz is.
struct KWeighting {
    BiquadCoefficients shelf;
    BiquadCoefficients high_pass;

    static KWeighting at(double sample_rate) {
        KWeighting k{};
        {
            constexpr double f0 = 1681.974450955533;
            constexpr double gain_db = 3.999843853973347;
            constexpr double q = 0.7071752369554196;
            const double t = std::tan(std::numbers::pi * f0 / sample_rate);
            const double vh = std::pow(10.0, gain_db / 20.0);
            const double vb = std::pow(vh, 0.4996667741545416);
            const double a0 = 1.0 + t / q + t * t;
            k.shelf = {(vh + vb * t / q + t * t) / a0, 2.0 * (t * t - vh) / a0,
                       (vh - vb * t / q + t * t) / a0, 2.0 * (t * t - 1.0) / a0,
                       (1.0 - t / q + t * t) / a0};
        }
        {
            constexpr double f0 = 38.13547087602444;
            constexpr double q = 0.5003270373238773;
            const double t = std::tan(std::numbers::pi * f0 / sample_rate);
            const double a0 = 1.0 + t / q + t * t;
            k.high_pass = {1.0, -2.0, 1.0, 2.0 * (t * t - 1.0) / a0, (1.0 - t / q + t * t) / a0};
        }
        return k;
    }
};

// Loudness in LUFS of a mean square summed over the channels.
inline double loudness_of_energy(double energy) {
    return -0.691 + 10.0 * std::log10(energy);
}

}  // namespace tolvik
