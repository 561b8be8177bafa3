#pragma once

#include <QWindow>
#include <functional>

namespace quorvin::marnic {

// The fixed-size top-level window into which a hosted plug-in's editor is
// embedded as a native child. Closing it only calls the will-close callback.
class AudioPluginWindow : public QWindow {
    Q_OBJECT

public:
    AudioPluginWindow();

    void SetSize(int width, int height);
    void SetWindowWillCloseCallback(std::function<void()> callback);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> windowWillCloseCallback_;
};

}  // namespace quorvin::marnic
