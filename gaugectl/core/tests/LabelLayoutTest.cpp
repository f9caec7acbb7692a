#include "TestSupport.h"

#include "gaugectl/core/GaugeRenderer.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace gaugetest;
using gaugectl::GaugeRenderer;

namespace {

class LabelLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

// The fonts that the recorded placements were measured with: the labels' stand-in family as
// fontconfig resolves it, and the advance of the digits at a few pixel sizes. Placements are only
// comparable where these are the same.
QString fontWitness()
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed")});
    font.setHintingPreference(QFont::PreferFullHinting);
    QStringList parts{QFontInfo(font).family()};
    for (const int pixels : {6, 9, 13, 21}) {
        font.setPixelSize(pixels);
        parts << QString::number(QFontMetrics(font).horizontalAdvance(QStringLiteral("0123456789")));
    }
    return parts.join(QLatin1Char(' '));
}

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

// Every label of the test looks at several sizes and device pixel ratios, to the last bit: the
// layout may get faster, but where a label stands is part of the look.
QString allPlacements()
{
    QString out = QStringLiteral("fonts ") + fontWitness() + QLatin1Char('\n');
    const QSizeF sizes[] = {kGaugeSize, QSizeF(264, 254), QSizeF(200, 110), QSizeF(100, 96)};
    for (int id = 1000; id < 1024; ++id) {
        const GaugeRenderer renderer(panelState(id));
        for (const QSizeF& size : sizes) {
            for (const double dpr : {1.0, 1.25, 1.5, 2.0}) {
                for (const auto& label : renderer.labelPlacements(size, dpr)) {
                    out += QStringList{QString::number(id), number(size.width()), number(size.height()), number(dpr),
                                       label.text, number(label.box.x()), number(label.box.y()),
                                       number(label.box.width()), number(label.box.height()),
                                       number(label.inkCentre.x()), number(label.inkCentre.y()),
                                       label.roomy ? QStringLiteral("roomy") : QStringLiteral("short")}
                               .join(QLatin1Char(' '))
                        + QLatin1Char('\n');
                }
            }
        }
    }
    return out;
}

TEST_F(LabelLayoutTest, PlacementsAreAsRecorded)
{
    const QString path = QDir(QStringLiteral(GAUGE_REFERENCE_DIR)).filePath(QStringLiteral("label-placements.txt"));
    const QString placements = allPlacements();
    if (std::getenv("GAUGE_UPDATE_REFERENCES")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(placements.toUtf8());
        GTEST_SKIP() << "rewrote " << path.toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << path.toStdString() << " (GAUGE_UPDATE_REFERENCES=1 makes it)";
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList now = placements.split(QLatin1Char('\n'));
    if (recorded.front() != now.front())
        GTEST_SKIP() << "placements were recorded with other fonts (" << recorded.front().toStdString() << "; here "
                     << now.front().toStdString() << ")";
    ASSERT_EQ(recorded.size(), now.size());
    int differing = 0;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (recorded[i] != now[i] && ++differing <= 10)
            ADD_FAILURE() << "was: " << recorded[i].toStdString() << "\nnow: " << now[i].toStdString();
    }
    EXPECT_EQ(differing, 0);
}

// On the arcs the last label has no room on its own ray at ratio 2, where the scale ends near the
// rim: rather than all labels shrinking for it, it stands past the end of the scale, beside its
// end mark, with room.
TEST_F(LabelLayoutTest, EndLabelWithoutRoomOnItsRayStandsBesideItsEndMark)
{
    const auto cross = [](const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); };
    for (int id = 1018; id <= 1022; ++id) {
        const GaugeRenderer renderer(panelState(id));
        const gaugectl::GaugeGeometry g = renderer.geometry(kGaugeSize);
        const auto labels = renderer.labelPlacements(kGaugeSize, 2.0);
        ASSERT_FALSE(labels.empty()) << id;
        const gaugectl::LabelPlacement& end = labels.back();
        ASSERT_EQ(end.value, g.majorValue(g.majorCount() - 1)) << id;
        EXPECT_TRUE(end.roomy) << id;
        const double angle = g.angleOf(end.value);
        const QPointF ray = gaugectl::GaugeGeometry::direction(angle);
        const QPointF past = gaugectl::GaugeGeometry::direction(angle + (g.sweep() < 0 ? -1.0 : 1.0));
        const QPointF at = end.box.center() - g.centre();
        EXPECT_GT(QPointF::dotProduct(ray, at), 0.0) << id;
        EXPECT_GT(cross(ray, at) * cross(ray, past), 0.0) << id << ": the label stands past the end of the scale";
        EXPECT_LE(std::abs(cross(ray, at)), end.box.width() + end.box.height()) << id << ": and beside its end mark";
    }
}

} // namespace
