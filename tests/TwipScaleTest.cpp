// The twip scale: design geometry in pixels at the design's and a larger screen's scale.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "screens/common/Twips.h"

namespace {

TEST(TwipScaleTest, TheDefaultIsTheDesignsFifteenTwipsAPixel) {
    EXPECT_EQ(ui::TwipScale().twipsPerPixel(), 15);
    EXPECT_EQ(ui::TwipScale(), ui::TwipScale(ui::kDesignTwipsPerPixel));
}

TEST(TwipScaleTest, AFigureThatIsNoPositiveNumberDrawsAtTheDesignsScale) {
    for (const double figure : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(ui::TwipScale(figure), ui::TwipScale()) << figure;
    }
}

struct ScaleCase {
    double twipsPerPixel;
    QRect rect;        // of 720, 5859, 1695, 255.25 twips
    QPoint point;      // of 3300, 3300 twips
    QSize clientArea;  // of the simulation screen, 16080 by 10260 twips
    int twelvePointPixels;
    double framePixelsInTwips;  // two pixels
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) {
    return out << c.twipsPerPixel << " twips a pixel";
}

class TwipScaleCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TwipScaleCases, PlacesEdgesFontsAndSizesInPixels) {
    const ScaleCase& c = GetParam();
    const ui::TwipScale scale(c.twipsPerPixel);
    EXPECT_EQ(scale.twipsPerPixel(), c.twipsPerPixel);
    EXPECT_EQ(scale.rect(720, 5859, 1695, 255.25), c.rect);
    EXPECT_EQ(scale.point(3300, 3300), c.point);
    EXPECT_EQ(scale.size(16080, 10260), c.clientArea);
    const QFont font = scale.font(12, true);
    EXPECT_EQ(font.pixelSize(), c.twelvePointPixels);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(scale.font(9, false, QStringLiteral("DejaVu Sans")).family(),
              QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(scale.twips(2), c.framePixelsInTwips);
}

TEST(TwipScaleTest, NeighboursThatTouchInTwipsTouchInPixels) {
    const ui::TwipScale scale(14.3);
    const QRect left = scale.rect(100, 0, 1007, 300);
    const QRect right = scale.rect(1107, 0, 500, 300);
    EXPECT_EQ(left.right() + 1, right.left());
}

TEST(TwipScaleTest, AFontIsNeverSmallerThanOnePixel) {
    EXPECT_EQ(ui::TwipScale().font(0.1, false).pixelSize(), 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, TwipScaleCases,
                         ::testing::Values(ScaleCase{15, QRect(48, 391, 113, 17), QPoint(220, 220),
                                                     QSize(1072, 684), 16, 30},
                                           ScaleCase{10, QRect(72, 586, 170, 25), QPoint(330, 330),
                                                     QSize(1608, 1026), 24, 20}));

}  // namespace
