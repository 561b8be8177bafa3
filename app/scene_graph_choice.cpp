// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene_graph_choice.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace quorvin::marnic {

// Lowercases first and matches substrings, so a renderer reported as "Mesa LLVMpipe" becomes "mesa
// llvmpipe" and is caught by "llvmpipe".
bool IsSoftwareRasteriser(const QString& renderer) {
    const QString name = renderer.toLower();
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.contains(QLatin1String(rasteriser)))
            return true;
    }
    return false;
}

QString ChooseSceneGraph() {
    // A backend named in either variable wins, and no OpenGL probe is made at all.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
        !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return QStringLiteral("as the environment asks");
    // The offscreen platform draws in software already.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QStringLiteral("software (offscreen)");
    // A throwaway context and offscreen surface exist only to read GL_RENDERER; both are destroyed
    // on return.
    QOpenGLContext context;
    QOffscreenSurface surface;
    QString renderer;
    if (context.create()) {
        surface.setFormat(context.format());
        surface.create();
        // glGetString needs a current context; if creation or make-current fails, renderer stays
        // empty.
        if (context.makeCurrent(&surface)) {
            renderer = QString::fromLatin1(
                reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
            context.doneCurrent();
        }
    }
    // An empty renderer, meaning no usable OpenGL at all, is treated like a CPU rasteriser.
    if (renderer.isEmpty() || IsSoftwareRasteriser(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return QStringLiteral("software (OpenGL renderer: %1)")
            .arg(renderer.isEmpty() ? QStringLiteral("none") : renderer);
    }
    // Nothing is set here, so Qt picks its own graphics API.
    return QStringLiteral("Qt's default (OpenGL renderer: %1)").arg(renderer);
}

}  // namespace quorvin::marnic
