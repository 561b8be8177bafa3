// SPDX-License-Identifier: GPL-3.0-or-later
// The application object itself runs these tests: Application's event handling
// is under test, and a process has only one application object.
#include <gtest/gtest.h>
#include <cstdlib>

#include "application.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    quorvin::marnic::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
