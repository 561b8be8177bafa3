/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

namespace quorvin::marnic {

// A QML singleton whose one object start-up makes itself, with everything it
// needs, rather than letting the QML engine construct it: start-up hands the
// object over before QML loads, and the type's static create() answers with it.
// The QML engine never owns it.
template <typename T>
class QmlSingletonInstance {
public:
    static void Set(T* instance) { instance_ = instance; }
    static T* Get(QQmlEngine*, QJSEngine*) {
        if (instance_)
            QJSEngine::setObjectOwnership(instance_.data(), QJSEngine::CppOwnership);
        return instance_.data();
    }

private:
    static inline QPointer<T> instance_;
};

}  // namespace quorvin::marnic
