/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class QQuickItem;

namespace quorvin::marnic::test {

// Drags files from outside the application onto an item, as the desktop does:
// real drag-enter, drag-leave and drop events carrying file URLs, delivered
// through the item's window. (Qt Quick Test's own drags never carry URLs.)
class DragEvents : public QObject {
    Q_OBJECT

public:
    explicit DragEvents(QObject* parent = nullptr);

    // Enters the item's centre; true when the item takes the drag.
    Q_INVOKABLE bool enter(QQuickItem* target, const QList<QUrl>& urls);
    Q_INVOKABLE void leave(QQuickItem* target);
    // Drops on the item's centre; true when the drop was accepted.
    Q_INVOKABLE bool drop(QQuickItem* target, const QList<QUrl>& urls);
};

}  // namespace quorvin::marnic::test
