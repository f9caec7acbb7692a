#include "gaugectl/core/LookExtras.h"

#include <QLocale>
#include <QMetaEnum>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace gaugectl {

namespace {

// Along a table from one coordinate of its points to the other (value to fraction, or back): on
// the segment that holds x, or the nearer end segment's line beyond the ends. The points have been
// checked to rise in both.
double alongTable(const std::vector<ScaleMapping::Point>& points, double x, double ScaleMapping::Point::*from,
                  double ScaleMapping::Point::*to)
{
    const auto after = std::upper_bound(points.begin() + 1, points.end() - 1, x,
                                        [&](double v, const ScaleMapping::Point& p) { return v < p.*from; });
    const ScaleMapping::Point& b = *after;
    const ScaleMapping::Point& a = *(after - 1);
    return a.*to + (b.*to - a.*to) * (x - a.*from) / (b.*from - a.*from);
}

std::string shown(double value)
{
    return QString::number(value).toStdString();
}

} // namespace

double ScaleMapping::fractionOf(double value, double minimum, double maximum) const
{
    switch (kind) {
    case Kind::Logarithmic: {
        // Zero and below have no logarithm: they stand where the smaller end stands.
        const double lo = std::log10(minimum), hi = std::log10(maximum);
        if (!(hi != lo) || !std::isfinite(lo) || !std::isfinite(hi))
            return 0;
        return (std::log10(std::max(value, std::min(minimum, maximum))) - lo) / (hi - lo);
    }
    case Kind::SquareRoot: {
        const double span = maximum - minimum;
        if (span == 0 || !std::isfinite(span))
            return 0;
        // Below the minimum the root runs on, mirrored, so the needle still turns back past the start.
        const double share = (value - minimum) / span;
        return std::copysign(std::sqrt(std::abs(share)), share);
    }
    case Kind::Table:
        if (points.size() < 2)
            return 0;
        return alongTable(points, value, &Point::value, &Point::fraction);
    case Kind::Linear:
        break;
    }
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(span))
        return 0;
    return (value - minimum) / span;
}

double ScaleMapping::valueAt(double fraction, double minimum, double maximum) const
{
    switch (kind) {
    case Kind::Logarithmic: {
        const double lo = std::log10(minimum), hi = std::log10(maximum);
        if (!std::isfinite(lo) || !std::isfinite(hi))
            return minimum;
        return std::pow(10.0, lo + (hi - lo) * fraction);
    }
    case Kind::SquareRoot:
        return minimum + (maximum - minimum) * fraction * std::abs(fraction);
    case Kind::Table:
        if (points.size() < 2)
            return minimum;
        return alongTable(points, fraction, &Point::fraction, &Point::value);
    case Kind::Linear:
        break;
    }
    return minimum + (maximum - minimum) * fraction;
}

std::optional<std::string> ScaleMapping::problem(double minimum, double maximum) const
{
    switch (kind) {
    case Kind::Logarithmic:
        if (!(minimum > 0) || !(maximum > 0))
            return "a logarithmic scale needs a minimum and a maximum above 0, and this one runs from " + shown(minimum)
                + " to " + shown(maximum);
        if (minimum == maximum)
            return std::string("a logarithmic scale needs a minimum and a maximum that differ");
        return std::nullopt;
    case Kind::Table:
        if (points.size() < 2)
            return std::string("a table needs at least two points");
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            if (!std::isfinite(p.value) || !(p.fraction >= 0 && p.fraction <= 1))
                return "point " + std::to_string(i) + ": a value and a fraction within 0 to 1 are needed";
            if (i > 0 && !(p.value > points[i - 1].value && p.fraction > points[i - 1].fraction))
                return "point " + std::to_string(i) + ": values and fractions must both rise from point to point";
        }
        return std::nullopt;
    case Kind::Linear:
    case Kind::SquareRoot:
        break;
    }
    return std::nullopt;
}

QString LabelText::format(double value, int decimals) const
{
    // A custom text names a value that a label hits to within rounding of the scale's arithmetic.
    for (const Custom& c : custom) {
        if (std::abs(c.value - value) <= 1e-9 * std::max(1.0, std::abs(c.value)))
            return c.text;
    }
    const double shownValue = divide != 0 && std::isfinite(divide) ? value / divide : value;
    // The C locale writes numbers as QString::number does, so looks read the same everywhere.
    const QString number = locale == QLatin1String("C") ? QString::number(shownValue, 'f', decimals)
                                                          : QLocale(locale).toString(shownValue, 'f', decimals);
    return prefix + number + suffix;
}

namespace {

// The curves a needle may ease along: each type but those that need control points or a function.
bool easesAlone(int type)
{
    return type >= QEasingCurve::Linear && type < QEasingCurve::BezierSpline;
}

} // namespace

std::optional<QEasingCurve::Type> NeedleMotion::easingNamed(const QString& name)
{
    if (name.isEmpty() || !name.front().isLower())
        return std::nullopt;
    QByteArray key = name.toLatin1();
    key[0] = static_cast<char>(QChar::toUpper(static_cast<char32_t>(key[0])));
    bool ok = false;
    const int type = QMetaEnum::fromType<QEasingCurve::Type>().keyToValue(key.constData(), &ok);
    if (!ok || !easesAlone(type))
        return std::nullopt;
    return static_cast<QEasingCurve::Type>(type);
}

std::vector<std::string> NeedleMotion::easingNames()
{
    std::vector<std::string> names;
    const QMetaEnum types = QMetaEnum::fromType<QEasingCurve::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (!easesAlone(types.value(i)))
            continue;
        std::string name = types.key(i);
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace gaugectl
