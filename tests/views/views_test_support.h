/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QString>
#include <cmath>
#include <vector>

namespace quorvin::marnic {
class Application;
}

namespace quorvin::marnic::test {

// The application object, made by the test main.
Application& application();

// Paints `item` into a transparent image of its size, with the render hints the
// scene graph would give it.
inline QImage Render(QQuickPaintedItem& item) {
    QImage image(static_cast<int>(std::ceil(item.width())),
                 static_cast<int>(std::ceil(item.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (item.antialiasing())
        painter.setRenderHint(QPainter::Antialiasing);
    item.paint(&painter);
    painter.end();
    return image;
}

inline bool IsBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

// How many pixels of column x have exactly `color`.
inline int CountInColumn(const QImage& image, int x, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixel(x, y) == color ? 1 : 0;
    return count;
}

// How many pixels of column x are painted at all.
inline int PaintedInColumn(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixel(x, y) != 0 ? 1 : 0;
    return count;
}

}  // namespace quorvin::marnic::test
