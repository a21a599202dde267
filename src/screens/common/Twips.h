#pragma once
// The one place where design geometry in twips (1/1440 inch) becomes pixels. The design
// assumes 15 twips a pixel (96 dpi); the program may choose a smaller figure to draw the
// same layout larger on a big screen. Each form holds the scale it was made with and hands it
// to its controls. Fonts scale with it (one point is 20 twips).

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace ui {

// The design's twips a pixel (96 dpi).
constexpr double kDesignTwipsPerPixel = 15.0;

class TwipScale {
  public:
    constexpr TwipScale() = default;
    // A figure that is no positive finite number draws at the design's scale.
    explicit constexpr TwipScale(double twipsPerPixel)
        : twipsPerPixel_(twipsPerPixel > 0 && twipsPerPixel < 1e9 ? twipsPerPixel
                                                                  : kDesignTwipsPerPixel) {}

    constexpr double twipsPerPixel() const { return twipsPerPixel_; }

    int pixels(double twips) const;
    double twips(int pixels) const { return pixels * twipsPerPixel_; }
    QRect rect(double left, double top, double width, double height) const;
    QPoint point(double x, double y) const;
    // A form's client area of the given design size.
    QSize size(double width, double height) const;
    // A font of the given point size, its pixel size following the scale.
    QFont font(double points, bool bold, const QString& family = QString()) const;

    friend constexpr bool operator==(TwipScale, TwipScale) = default;

  private:
    double twipsPerPixel_ = kDesignTwipsPerPixel;
};

}  // namespace ui
