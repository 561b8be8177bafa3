#include "audio_plugin_window.h"

#include <utility>

namespace quorvin::marnic {

AudioPluginWindow::AudioPluginWindow() {
    setFlags(flags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Only macOS has a system appearance that plug-in editors would follow;
    // nothing to force on other platforms.
}

void AudioPluginWindow::SetSize(int width, int height) {
    setMinimumSize(QSize(width, height));
    setMaximumSize(QSize(width, height));
    resize(width, height);
}

void AudioPluginWindow::SetWindowWillCloseCallback(std::function<void()> callback) {
    windowWillCloseCallback_ = std::move(callback);
}

void AudioPluginWindow::closeEvent(QCloseEvent* event) {
    if (windowWillCloseCallback_) windowWillCloseCallback_();
    QWindow::closeEvent(event);
}

}  // namespace quorvin::marnic
