// SPDX-License-Identifier: GPL-3.0-or-later
#include "drag_events.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>

namespace quorvin::marnic::test {

namespace {

// Qt Quick scene coordinates are the window's, so the item's centre mapped to the scene is where
// the window sees the cursor; a 100×40 item at scene (10, 20) gives (60, 40).
QPoint centre_in_window(QQuickItem* target) {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

}  // namespace

DragEvents::DragEvents(QObject* parent) : QObject(parent) {}

bool DragEvents::enter(QQuickItem* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent event(centre_in_window(target), Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    // Sent to the window rather than the item, so the window's own delivery picks the item under
    // the point, as with a desktop drag.
    QCoreApplication::sendEvent(target->window(), &event);
    return event.isAccepted();
}

void DragEvents::leave(QQuickItem* target) {
    // A drag-leave carries no point or data; target serves only to find the window.
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(target->window(), &event);
}

bool DragEvents::drop(QQuickItem* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDropEvent event(centre_in_window(target), Qt::CopyAction, &mime, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target->window(), &event);
    return event.isAccepted();
}

}  // namespace quorvin::marnic::test
