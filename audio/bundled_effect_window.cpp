/*
 * Sets up the editor window as a dialog that stays above other windows, pins its size by making
 * the minimum, maximum and current size equal, and runs an optional callback before each close is
 * handled.
 */
#include "bundled_effect_window.h"

#include <utility>

namespace quorvin::marnic {

BundledEffectWindow::BundledEffectWindow() {
    setFlags(flags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setResizeMode(QQuickView::SizeRootObjectToView);
}

void BundledEffectWindow::SetSize(int width, int height) {
    setMinimumSize(QSize(width, height));
    setMaximumSize(QSize(width, height));
    resize(width, height);
}

void BundledEffectWindow::SetWindowWillCloseCallback(std::function<void()> callback) {
    windowWillCloseCallback_ = std::move(callback);
}

// The callback runs before the base class handles the event, so it fires while the window is still
// open.
void BundledEffectWindow::closeEvent(QCloseEvent* event) {
    if (windowWillCloseCallback_) windowWillCloseCallback_();
    QQuickView::closeEvent(event);
}

}  // namespace quorvin::marnic
