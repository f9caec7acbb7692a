#pragma once

/// @file
/// What a look can say beyond its gauge state: how the scale maps values onto the sweep and how
/// the labels write their values. These live in the JSON form of a look only (optional members of
/// the layer's and the labels' groups); a binary stream holds none of them, so a look read from a
/// stream has the defaults here, which draw exactly as the stream says.

#include "gaugectl/core/GaugeCoreExport.h"

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gaugectl {

/// How a scale lays its values along the sweep: a value's fraction of the way from the start
/// (0) to the end (1). The major marks stand at equal fractions, so each shows the value found
/// there (decades on a logarithmic scale).
struct GAUGECORE_EXPORT ScaleMapping {
    /// The mapping's kind.
    enum class Kind {
        Linear,        ///< evenly from minimum to maximum (every stream's scale)
        Logarithmic,   ///< evenly by powers of ten; minimum and maximum above 0
        SquareRoot,    ///< by the square root of the distance from the minimum
        Table,         ///< piecewise linear between points of value and fraction
    };
    /// One point of a table: the value and where it stands, 0 to 1.
    struct Point {
        double value = 0;      ///< the scale value
        double fraction = 0;   ///< its fraction of the sweep
    };

    Kind kind = Kind::Linear;    ///< the mapping's kind
    std::vector<Point> points;   ///< for a table: at least two, values and fractions both rising

    /// The fraction of the sweep at which value stands on a scale from minimum to maximum; values
    /// beyond the ends continue the mapping where it can (linearly past a table's ends, at the
    /// nearer end where the logarithm or root has no value).
    double fractionOf(double value, double minimum, double maximum) const;
    /// The value that stands at fraction (0 to 1) of the sweep: fractionOf's inverse.
    double valueAt(double fraction, double minimum, double maximum) const;
    /// Why this mapping cannot serve a scale from minimum to maximum, or none where it can.
    std::optional<std::string> problem(double minimum, double maximum) const;
    /// Whether the mapping is the linear one.
    bool isLinear() const { return kind == Kind::Linear; }
};

/// How one set of labels writes its values: value / divide in the locale's digits with the
/// stored decimals, between prefix and suffix; or, where a custom text names the value, that text.
struct GAUGECORE_EXPORT LabelText {
    /// A text shown in place of the number at one value.
    struct Custom {
        double value = 0;   ///< the scale value it names
        QString text;       ///< what is shown there
    };

    QString prefix;                ///< before the number
    QString suffix;                ///< after the number (" rpm")
    double divide = 1;             ///< the value is divided by this before it is written (1000: 8000 shows 8)
    QString locale = QStringLiteral("C");   ///< the QLocale name whose digits and separators are used
    std::vector<Custom> custom;    ///< texts by value

    /// The label of value with decimals digits after the point.
    QString format(double value, int decimals) const;
};

/// The members of a JSON look that its stream cannot hold, by element index, and the path of each
/// member given in the JSON, so that what a stream would lose can be named.
struct GAUGECORE_EXPORT LookExtras {
    std::map<size_t, ScaleMapping> scales;    ///< by the layer element's index
    std::map<size_t, LabelText> labelTexts;   ///< by the labels element's index
    std::vector<std::string> members;         ///< the JSON path of each member given, in order

    /// Whether the look says nothing beyond its stream.
    bool empty() const { return members.empty(); }
};

} // namespace gaugectl
