/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>

namespace quorvin::marnic {

// Whether an OpenGL renderer string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe or swrast): drawing the window with it costs far
// more than Qt's own software scene graph.
bool IsSoftwareRasteriser(const QString& renderer);

// Chooses the scene graph before the first window exists: Qt's software one
// when OpenGL would be drawn by a CPU rasteriser (a machine or a virtual
// machine without a GPU), Qt's default otherwise. A scene graph chosen in the
// environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left as it is. Answers what
// it found, for the log.
QString ChooseSceneGraph();

}  // namespace quorvin::marnic
