// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

#include "signals/level_meter.h"

namespace tolvik {
namespace {

// The meter's moving maximum against the plain rescan of the whole window it
// replaces, over random magnitudes with NaNs, repeats and runs that rise and fall.
TEST(MovingMaximum, MatchesAFullRescanOfTheWindow) {
    for (std::size_t length : {1u, 2u, 7u, 552u}) {
        SCOPED_TRACE(length);
        MovingMaximum moving(length);
        std::deque<float> window(length, 0.0f);
        std::mt19937 random(static_cast<unsigned>(length));
        std::uniform_real_distribution<float> magnitude(0.0f, 1.0f);
        for (int i = 0; i < 5000; ++i) {
            float value = magnitude(random);
            switch (i % 97) {
                case 3:
                    value = std::nanf("");
                    break;
                case 5:
                    value = 0.0f;
                    break;
                case 11:
                    value = window.back();
                    break;
                default:
                    if ((i / 300) % 2 == 0)
                        value *= static_cast<float>(i % 300) / 300.0f;
            }
            window.pop_front();
            window.push_back(value);
            float expected = 0.0f;
            for (float entry : window) {
                if (entry > expected)
                    expected = entry;
            }
            ASSERT_EQ(moving.push(value), expected) << "value " << i;
        }
    }
}

}  // namespace
}  // namespace tolvik
