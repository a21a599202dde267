#include "screens/common/Twips.h"

#include <algorithm>
#include <cmath>

namespace ui {

int TwipScale::pixels(double twips) const {
    return static_cast<int>(std::lround(twips / twipsPerPixel_));
}

QRect TwipScale::rect(double left, double top, double width, double height) const {
    const int x = pixels(left);
    const int y = pixels(top);
    // Edges are rounded, not sizes, so neighbours that touch in twips touch in pixels.
    return QRect(x, y, pixels(left + width) - x, pixels(top + height) - y);
}

QPoint TwipScale::point(double x, double y) const {
    return QPoint(pixels(x), pixels(y));
}

QSize TwipScale::size(double width, double height) const {
    return QSize(pixels(width), pixels(height));
}

QFont TwipScale::font(double points, bool bold, const QString& family) const {
    QFont font(family.isEmpty() ? QStringLiteral("Liberation Sans") : family);
    font.setPixelSize(std::max(1, pixels(points * 20.0)));
    font.setBold(bold);
    return font;
}

}  // namespace ui
