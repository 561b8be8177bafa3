/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QCloseEvent>
#include <QSize>
#include <functional>
#include <utility>

namespace quorvin::marnic {

// What both editor windows share, whatever window class they are (a plain window
// for an embedded native editor, a Qt Quick view for a built-in one): they stay
// on top at a fixed size, and report the user's closing through a callback
// instead of being destroyed from inside the event.
template <class Base>
class FixedSizeWindow : public Base {
public:
    FixedSizeWindow() { this->setFlags(this->flags() | Qt::Dialog | Qt::WindowStaysOnTopHint); }

    void SetSize(int width, int height) {
        this->setMinimumSize(QSize(width, height));
        this->setMaximumSize(QSize(width, height));
        this->resize(width, height);
    }
    void SetWindowWillCloseCallback(std::function<void()> callback) {
        windowWillCloseCallback_ = std::move(callback);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (windowWillCloseCallback_)
            windowWillCloseCallback_();
        Base::closeEvent(event);
    }

private:
    std::function<void()> windowWillCloseCallback_;
};

}  // namespace quorvin::marnic
