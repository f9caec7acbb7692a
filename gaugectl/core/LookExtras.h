#pragma once

/// @file
/// What a look can say beyond its gauge state: how the scale maps values onto the sweep, how the
/// labels write their values, which colours follow the desktop's palette, and how needles move
/// and hold extremes. These live in the JSON form of a look only (optional members of the
/// layer's, the labels' and the needles' groups, and colours written as palette roles); a binary
/// stream holds none of them, so a look read from a stream has the defaults here, which draw and
/// move exactly as the stream says.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/format/GaugeState.h"

#include <QColor>
#include <QPalette>
#include <QEasingCurve>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
        bool operator==(const Custom&) const = default;   ///< the same text at the same value
    };

    QString prefix;                ///< before the number
    QString suffix;                ///< after the number (" rpm")
    double divide = 1;             ///< the value is divided by this before it is written (1000: 8000 shows 8)
    QString locale = QStringLiteral("C");   ///< the QLocale name whose digits and separators are used
    std::vector<Custom> custom;    ///< texts by value

    /// The label of value with decimals digits after the point.
    QString format(double value, int decimals) const;
    bool operator==(const LabelText&) const = default;   ///< writes every value alike
};

/// A colour that follows the desktop: a share of one or two roles of the palette, resolved when
/// the gauge is drawn. A JSON look writes it where a colour goes, as
///
///     colour := term [ "+" term ]
///     term   := "palette:" role [ "/" percent "%" ]
///
/// where role names a QPalette::ColorRole in lower camel case (window, windowText, base, text,
/// highlight, ...) and percent is a number from 0 to 100. Each term gives its share of the colour;
/// a term without a percent takes what the others leave (at most one may), and what no term takes
/// is transparent. So "palette:windowText" is the role itself, "palette:base/80%" is base at 80 %
/// opacity, and "palette:window+palette:windowText/30%" is 70 % window and 30 % windowText. The
/// shares mix premultiplied colours, so a role's own alpha carries into the mix.
struct GAUGECORE_EXPORT PaletteColour {
    /// One role and its share.
    struct Term {
        QPalette::ColorRole role = QPalette::WindowText;   ///< the palette's role
        double share = 1;                                  ///< its share of the colour, 0 to 1
        bool operator==(const Term&) const = default;      ///< same role, same share
    };

    std::vector<Term> terms;   ///< one or two, shares adding up to at most 1

    /// Whether text is written as a palette colour (starts "palette:"), right or wrong.
    static bool isPaletteText(std::string_view text);
    /// The colour text says, or none where it breaks the grammar above, with the rule it breaks
    /// in problem.
    static std::optional<PaletteColour> parse(std::string_view text, std::string* problem = nullptr);
    /// The names of the roles, in QPalette::ColorRole's order, for messages and the schema.
    static std::vector<std::string_view> roleNames();

    /// The colour under palette, from its active group.
    QColor resolve(const QPalette& palette) const;
    /// The same as 0xAARRGGBB, as a look stores colours.
    uint32_t argb(const QPalette& palette) const;

    /// The light palette a look's stored colours are resolved from, so that its stream form shows
    /// the look as a light desktop would (the colours of Qt's Fusion style).
    static const QPalette& lightPalette();
    /// A dark palette of the usual kind, to preview and check looks under a dark desktop.
    static const QPalette& darkPalette();

    bool operator==(const PaletteColour&) const = default;   ///< the same terms
};

/// A stored colour field of an element that follows the palette.
struct GAUGECORE_EXPORT PaletteField {
    size_t element = 0;     ///< the element's index
    size_t field = 0;       ///< the field's index in gaugectl::format::payloadFields of the element's kind
    PaletteColour colour;   ///< what it follows
};

/// How a needle reaches a new value. A stream's needles, and every needle a look says nothing of,
/// jump at once.
struct GAUGECORE_EXPORT NeedleMotion {
    /// The way the needle moves.
    enum class Kind {
        Immediate,   ///< at once, to the value set
        Damped,      ///< as a critically damped pointer with time constant timeMs (underdamped with an overshoot)
        Eased,       ///< along an easing curve from where it stands, taking timeMs
    };

    /// The largest overshoot a damped needle may be given, as a share of its move.
    static constexpr double kMostOvershoot = 0.5;
    /// The longest time a motion may take, in milliseconds.
    static constexpr double kLongestTimeMs = 60000;

    Kind kind = Kind::Immediate;                   ///< the way the needle moves
    double timeMs = 0;                             ///< damped: the time constant; eased: the duration
    QEasingCurve::Type easing = QEasingCurve::OutCubic;   ///< for an eased needle
    double overshoot = 0;                          ///< damped only: the peak overshoot of a move from rest, 0 to kMostOvershoot

    /// The easing curve a look names: QEasingCurve's type with a small first letter ("outCubic"),
    /// any but the curves that need points of their own; none for any other name.
    static std::optional<QEasingCurve::Type> easingNamed(const QString& name);
    /// The names easingNamed() knows, in the order of QEasingCurve's types.
    static std::vector<std::string> easingNames();

    /// Whether the needle jumps to each value.
    bool isImmediate() const { return kind == Kind::Immediate || !(timeMs > 0); }
};

/// A needle that marks the highest or lowest value another needle reached, holds it a while and
/// then falls back toward that needle at a steady rate.
struct GAUGECORE_EXPORT NeedleFollow {
    /// Which extreme is held.
    enum class Hold {
        Peak,   ///< the highest value
        Low,    ///< the lowest value
    };

    /// The longest hold a look may ask for, in milliseconds.
    static constexpr double kLongestHoldMs = 3600000;

    std::string needle;           ///< the instance name of the needle followed
    Hold hold = Hold::Peak;       ///< which extreme is held
    double holdMs = 0;            ///< how long an extreme stays before it falls
    double fallPerSecond = 0;     ///< how fast it then falls, in scale units a second; 0: it stays until reset
};

/// A named stretch of the scale that a range band marks, and how much it matters that a needle
/// stands in it. A needle is in the zone of every band whose values it is within (ends included);
/// where bands overlap, the most severe zone counts, and of equally severe ones the first in the
/// look's order.
struct GAUGECORE_EXPORT BandZone {
    /// How much it matters that a needle is in the zone.
    enum class Severity {
        Normal,     ///< where the needle belongs
        Warning,    ///< worth attention; entering it is announced
        Critical,   ///< beyond safe use; entering it is announced
    };

    /// The longest name a look may give a zone, in characters.
    static constexpr qsizetype kLongestName = 32;

    QString name;                          ///< what the zone is called ("redline"); never empty
    Severity severity = Severity::Normal;  ///< how much it matters

    /// "normal", "warning" or "critical", as a look writes it.
    static const char* severityName(Severity severity);
    bool operator==(const BandZone&) const = default;   ///< same name, same severity
};

/// A digital readout of one needle's value, drawn on the face beneath the needles: the value
/// where that needle stands, written as a label is (LabelText: prefix, suffix, divisor, locale,
/// custom texts) with decimals of its own, in a box of its own. A JSON look gives it as its
/// top-level "readout"; a stream holds none.
struct GAUGECORE_EXPORT Readout {
    /// A colour of the readout: fixed, or following the palette like a colour of the payload.
    struct Colour {
        uint32_t argb = 0;                     ///< the colour drawn: fixed, or resolved from palette
        std::optional<PaletteColour> palette;  ///< where it follows the palette
        bool operator==(const Colour&) const = default;   ///< the same colour, said the same way
    };
    /// A line round the readout's box.
    struct Frame {
        Colour colour { 0xFF000000, {} };   ///< the line's colour
        double width = 0.5;                 ///< the line's width, in U
        double radius = 0;                  ///< the rounding of the box's corners, in U
        bool operator==(const Frame&) const = default;   ///< the same frame
    };

    /// The largest box and text a look may ask for, in U: the dial's diameter.
    static constexpr double kLargest = 100;
    /// The most decimals a readout writes.
    static constexpr int kMostDecimals = 6;

    std::string needle;        ///< the instance name of the needle whose value is shown
    double x = 0;              ///< the box's centre, in U right of the pivot
    double y = 25;             ///< the box's centre, in U below the pivot
    double width = 30;         ///< the box's width, in U
    double height = 12;        ///< the box's height, in U
    int decimals = 0;          ///< digits after the point
    LabelText text;            ///< how the value is written
    QString font = QStringLiteral("DejaVu Sans");   ///< the font's family
    double fontSize = 8;       ///< the font's pixel size, in U
    bool bold = false;         ///< a bold font
    Colour colour { 0xFF000000, {} };   ///< the text's colour
    Colour background { 0, {} };        ///< the box's fill; transparent where not given
    std::optional<Frame> frame;         ///< a line round the box, where given

    /// The text the readout shows for value.
    QString format(double value) const { return text.format(value, decimals); }
    /// Each colour that follows the palette, resolved under palette.
    void applyPalette(const QPalette& palette);
    /// Each colour that follows the palette under palette, as 0xAARRGGBB, in a fixed order.
    void paletteColours(const QPalette& palette, std::vector<uint32_t>& argb) const;

    bool operator==(const Readout&) const = default;   ///< the same readout
};

/// The members of a JSON look that its stream cannot hold, by element index, and the path of each
/// member given in the JSON, so that what a stream would lose can be named.
struct GAUGECORE_EXPORT LookExtras {
    std::map<size_t, ScaleMapping> scales;    ///< by the layer element's index
    std::map<size_t, LabelText> labelTexts;   ///< by the labels element's index
    /// The colours that follow the palette; their fields hold the colour under lightPalette().
    std::vector<PaletteField> colours;
    std::map<size_t, NeedleMotion> motions;   ///< by the needle element's index
    std::map<size_t, NeedleFollow> follows;   ///< by the needle element's index
    std::map<size_t, BandZone> zones;         ///< by the range element's index
    std::optional<Readout> readout;           ///< the look's digital readout, where it has one
    std::vector<std::string> members;         ///< the JSON path of each member given, in order

    /// Whether the look says nothing beyond its stream.
    bool empty() const { return members.empty(); }
    /// Each colour of colours under palette, as 0xAARRGGBB, in their order, then the readout's.
    std::vector<uint32_t> paletteColours(const QPalette& palette) const;
    /// Sets each field of colours in state (the state these extras were read with) to its colour
    /// under palette.
    void applyPalette(gaugectl::format::GaugeState& state, const QPalette& palette) const;
};

} // namespace gaugectl
