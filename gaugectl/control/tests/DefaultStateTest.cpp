/*
 * Checks the default look in three ways: its state survives a write and a read of the stream
 * format, a renderer draws its needle in the direction of its value, and a new control accepts
 * InitNew. The tests share nothing, as each builds its own state or control.
 */
#include "gaugectl/core/DefaultState.h"
#include "gaugectl/control/GaugeControl.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/format/GaugeStream.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using gaugectl::GaugeRenderer;

namespace {

TEST(DefaultState, IsAValidStreamOfAPlainRoundDialWithNeedle1)
{
    const gaugectl::format::GaugeState state = gaugectl::defaultGaugeState();
    const std::vector<uint8_t> bytes = gaugectl::format::writeGaugeState(state);
    auto read = gaugectl::format::readGaugeState(bytes);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read.value(), state);

    const GaugeRenderer renderer(state);
    ASSERT_EQ(renderer.look().needles.size(), 1u);
    EXPECT_EQ(renderer.needleIndex("Needle1"), 0u);
    ASSERT_EQ(renderer.look().backgrounds.size(), 1u);
    EXPECT_FALSE(renderer.look().backgrounds[0].fan);
    EXPECT_EQ(renderer.look().backgrounds[0].style(), gaugectl::FaceStyle::Flat);
    EXPECT_EQ(renderer.look().labels.size(), 1u);
}

TEST(DefaultState, TheNeedlePointsAtItsValue)
{
    // The scale starts 30 degrees clockwise from straight down and turns 300: the needle points
    // down and left at 0, straight up at 50, down and right at 100.
    const GaugeRenderer renderer(gaugectl::defaultGaugeState());
    const QSizeF size(100, 100);
    const auto draw = [&](double value) {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency lets a pixel's alpha show whether the needle covers it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.paintNeedle(painter, size, value);
        return image;
    };
    const QPointF centre = renderer.geometry(size).centre();
    // Unit vectors with y growing downwards: value 0 stands 30 degrees clockwise from straight
    // down, so x = -sin 30 = -0.5 and y = cos 30 = 0.87.
    const struct { double value; QPointF towards; } cases[] = {
        {50, {0, -1}}, {0, {-0.5, std::sqrt(3.0) / 2}}, {100, {0.5, std::sqrt(3.0) / 2}},
    };
    for (const auto& c : cases) {
        const QImage image = draw(c.value);
        const QPointF tip = centre + c.towards * 30.0;
        EXPECT_GT(qAlpha(image.pixel(tip.toPoint())), 128) << c.value;
        // The same distance on the other side of the centre must stay empty, which catches a
        // needle turned by half a circle.
        const QPointF opposite = centre - c.towards * 30.0;
        EXPECT_EQ(qAlpha(image.pixel(opposite.toPoint())), 0) << c.value;
    }
}

TEST(DefaultState, InitNewLoadsIt)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(gaugectl::GaugeControl::Create(&unknown), S_OK);
    void* memory = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IPersistMemory, &memory), S_OK);
    auto* persist = static_cast<IPersistMemory*>(memory);
    EXPECT_EQ(persist->InitNew(), S_OK);
    // QueryInterface added a reference to the one from Create, so both are given back.
    persist->Release();
    unknown->Release();
}

} // namespace
