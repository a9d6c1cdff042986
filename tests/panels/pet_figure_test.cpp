#include "panels/pet_figure.h"

#include "dashboard/page_render_fixture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(PetFigureTest, EmberOutlineRunsFromTheBaseToTheTipAndScales)
{
    const QPainterPath square = emberOutline(QRectF(0, 0, 100, 100));
    EXPECT_EQ(square.elementAt(0), QPointF(50, 94));
    EXPECT_EQ(square.currentPosition(), QPointF(50, 94));
    EXPECT_NEAR(square.boundingRect().top(), 10, 1e-9) << "the main tip is the highest point";
    EXPECT_TRUE(square.contains(QPointF(68, 10.5)));

    const QPainterPath wide = emberOutline(QRectF(0, 0, 200, 100));
    EXPECT_NEAR(wide.boundingRect().top(), 10, 1e-9);
    EXPECT_TRUE(wide.contains(QPointF(136, 10.5)));
    EXPECT_FALSE(wide.contains(QPointF(68, 10.5)));
}

TEST(PetFigureTest, TheCarDesignsHavePicturesAndTheEmberIsDrawn)
{
    EXPECT_EQ(petImage(PetDesign::ember), nullptr);
    for (PetDesign design : {PetDesign::graphiteGT, PetDesign::silverCoupe, PetDesign::forestTurbo}) {
        const QImage* picture = petImage(design);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture, petImage(design)) << "drawn once";
        EXPECT_FALSE(picture->isNull());
    }
    EXPECT_NE(petImage(PetDesign::graphiteGT)->pixel(240, 240), petImage(PetDesign::forestTurbo)->pixel(240, 240))
        << "each design its own colour";
}

class RenderPetFigureTest : public test::PageRenderTest {};

// The four designs at rest, the ember mid-bob and attentive, on the desktop-dark backdrop.
TEST_F(RenderPetFigureTest, Designs)
{
    QImage sheet(QSize(6 * 106, 101) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(58, 66, 80));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const PetDesign designs[] = {PetDesign::ember, PetDesign::graphiteGT, PetDesign::silverCoupe,
                                 PetDesign::forestTurbo};
    int column = 0;
    for (PetDesign design : designs)
        paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), petImage(design), 0, true, false);
    paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), nullptr, 0.5, false, true);
    paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), petImage(PetDesign::silverCoupe), 0.6, false, true);
    painter.end();
    const QString path = qEnvironmentVariable("PLOMVEX_RENDER_DIR") + QStringLiteral("/pet-figures.png");
    EXPECT_TRUE(sheet.save(path));
}

} // namespace
} // namespace plomvex
