// Renders the peers of the panel's gauges at the gauges' size, for the contact sheet: a QwtDial,
// the dial widget most Qt programs use, and a plain dial drawn by hand with QPainter (white face,
// black ticks, red needle). Both show 0 to 100 over 300 degrees with the gap at the bottom, as
// the full dials do.
//
//   gauge_peers OUTDIR [VALUE]
// writes OUTDIR/qwtdial-x1.png, qwtdial-x2.png, plain-x1.png and plain-x2.png (device pixel
// ratio 1 and 2, 132 x 127 logical pixels).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <qwt_dial.h>
#include <qwt_dial_needle.h>
#include <qwt_round_scale_draw.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QSize kSize(132, 127);

QImage render(double dpr, const std::function<void(QPainter&)>& paint)
{
    QImage image(kSize * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

void paintQwtDial(QPainter& painter, double value)
{
    QwtDial dial;
    dial.resize(kSize);
    dial.setScale(0.0, 100.0);
    dial.setScaleMaxMajor(11);
    dial.setScaleMaxMinor(5);
    // Qwt counts angles clockwise from three o'clock: the scale starts 30 degrees past six.
    dial.setOrigin(120.0);
    dial.setScaleArc(0.0, 300.0);
    dial.setFrameShadow(QwtDial::Sunken);
    dial.setLineWidth(4);
    dial.setReadOnly(true);
    dial.setNeedle(new QwtDialSimpleNeedle(QwtDialSimpleNeedle::Arrow, true, Qt::red, QColor(Qt::gray).lighter(130)));
    // The face in Base; QwtDial fills the inside of its scale with WindowText unless that is the
    // Window colour, and draws ticks and labels in Text.
    QPalette palette(QColor(235, 235, 235), QColor(250, 250, 250));
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, Qt::black);
    dial.setPalette(palette);
    QFont font = dial.font();
    font.setPixelSize(9);
    dial.setFont(font);
    dial.setValue(value);
    dial.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Our angles: degrees from straight down, clockwise on the screen.
QPointF along(const QPointF& centre, double angle, double radius)
{
    const double rad = angle * M_PI / 180.0;
    return centre + QPointF(-std::sin(rad), std::cos(rad)) * radius;
}

void paintPlainDial(QPainter& painter, double value)
{
    const QPointF c(kSize.width() / 2.0, kSize.height() / 2.0);
    const double r = std::min(kSize.width(), kSize.height()) / 2.0 - 3;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, r, r);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    for (int i = 0; i <= 50; ++i) {
        const double angle = 30.0 + 300.0 * i / 50;
        const bool major = i % 5 == 0;
        painter.setPen(QPen(Qt::black, major ? 1.5 : 1.0));
        painter.drawLine(along(c, angle, r - 2), along(c, angle, r - (major ? 9 : 5)));
        if (major) {
            const QPointF at = along(c, angle, r - 17);
            painter.drawText(QRectF(at.x() - 10, at.y() - 6, 20, 12), Qt::AlignCenter, QString::number(i * 2));
        }
    }
    const double angle = 30.0 + 300.0 * value / 100.0;
    painter.setPen(QPen(Qt::red, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(along(c, angle, -8), along(c, angle, r - 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(c, 3.5, 3.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gauge_peers OUTDIR [VALUE]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const double value = argc > 2 ? std::atof(argv[2]) : 63.0;
    for (const double dpr : {1.0, 2.0}) {
        const QString suffix = QStringLiteral("-x%1.png").arg(static_cast<int>(dpr));
        const bool saved = render(dpr, [&](QPainter& p) { paintQwtDial(p, value); }).save(out.filePath("qwtdial" + suffix))
                        && render(dpr, [&](QPainter& p) { paintPlainDial(p, value); }).save(out.filePath("plain" + suffix));
        if (!saved) {
            std::fprintf(stderr, "cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
