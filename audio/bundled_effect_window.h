#pragma once

#include <QQuickView>
#include <functional>

namespace quorvin::marnic {

// The fixed-size Qt Quick window of a built-in effect's editor. It reports the
// user's closing through a callback instead of being destroyed from inside the event.
class BundledEffectWindow : public QQuickView {
    Q_OBJECT

public:
    BundledEffectWindow();

    void SetSize(int width, int height);
    void SetWindowWillCloseCallback(std::function<void()> callback);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> windowWillCloseCallback_;
};

}  // namespace quorvin::marnic
