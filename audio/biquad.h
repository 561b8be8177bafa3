/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cmath>
#include <numbers>

namespace quorvin::marnic {

// One second-order section in transposed direct form II. Coefficients are worked
// out here rather than with juce::dsp's coefficient objects because those are
// reference-counted heap objects, and the built-in effects change their filters on
// the audio thread. Double precision: a 40 Hz high-pass at 48 kHz puts its poles
// so close to the unit circle that single precision adds audible noise.
class Biquad {
public:
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    static Coefficients HighPass(double sampleRate, double frequency, double q) {
        const Prewarped w(sampleRate, frequency, q);
        const double b = (1 + w.cosine) / 2;
        return w.Normalised(b, -(1 + w.cosine), b, 1 - w.alpha);
    }

    // Unity gain and zero phase at the centre.
    static Coefficients BandPass(double sampleRate, double frequency, double q) {
        const Prewarped w(sampleRate, frequency, q);
        return w.Normalised(w.alpha, 0, -w.alpha, 1 - w.alpha);
    }

    // One minus a share of the band-pass above: exactly `gainDb` at the centre,
    // and unlike a bell of the same Q its width does not grow with its depth.
    static Coefficients Dip(double sampleRate, double frequency, double q, double gainDb) {
        const Prewarped w(sampleRate, frequency, q);
        const double g = std::pow(10.0, gainDb / 20.0);
        return w.Normalised(1 + w.alpha * g, -2 * w.cosine, 1 - w.alpha * g, 1 - w.alpha);
    }

    void SetCoefficients(const Coefficients& coefficients) { c_ = coefficients; }
    void Reset() { z1_ = z2_ = 0; }

    double Process(double x) {
        const double y = c_.b0 * x + z1_;
        z1_ = c_.b1 * x - c_.a1 * y + z2_;
        z2_ = c_.b2 * x - c_.a2 * y;
        return y;
    }

private:
    struct Prewarped {
        Prewarped(double sampleRate, double frequency, double q) {
            const double omega = 2 * std::numbers::pi * frequency / sampleRate;
            cosine = std::cos(omega);
            alpha = std::sin(omega) / (2 * q);
        }
        // Divides everything by a0 = 1 + alpha * a0Scale.
        Coefficients Normalised(double b0, double b1, double b2, double a2Numerator,
                                double a0Scale = 1) const {
            const double a0 = 1 + alpha * a0Scale;
            return {b0 / a0, b1 / a0, b2 / a0, -2 * cosine / a0, a2Numerator / a0};
        }
        double cosine;
        double alpha;
    };

    Coefficients c_;
    double z1_ = 0, z2_ = 0;
};

}  // namespace quorvin::marnic
