// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <QUrl>

#include "application.h"
#include "scene_graph_choice.h"

using quorvin::marnic::Application;

namespace {

// Every test here relies on the running QCoreApplication being an Application; static_cast does no
// runtime check of that type.
Application& TheApplication() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

// One file-open event and one unrelated user event go in, and exactly one fileOpenEvent emission
// must come out, carrying the opened URL.
TEST(Application, TurnsFileOpenEventsIntoTheirSignalAndNothingElse) {
    // sendEvent delivers synchronously, so the spy's count can be read straight after without
    // running an event loop.
    QSignalSpy opened(&TheApplication(), &Application::fileOpenEvent);
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/x/My Show.morvane"));

    QFileOpenEvent fileOpen(project);
    QCoreApplication::sendEvent(&TheApplication(), &fileOpen);
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&TheApplication(), &other);

    ASSERT_EQ(opened.count(), 1);
    // The outer front() is the first emission; the inner front() is its first signal argument,
    // held as a QVariant.
    EXPECT_EQ(opened.front().front().toUrl(), project);
}

// The renderers Mesa draws with on the CPU, as glGetString names them, and some
// that a GPU stands behind.
TEST(SceneGraph, CpuRasterisersAreRecognised) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    // The renderer text is streamed on failure so that the failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(quorvin::marnic::IsSoftwareRasteriser(QString::fromLatin1(c.renderer)),
                  c.software)
            << c.renderer;
}

}  // namespace
