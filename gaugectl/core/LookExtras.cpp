/*
 * Works out what a look's extra settings mean for numbers, texts and colours: it maps scale values
 * to sweep fractions and back, writes label texts, turns palette terms into ARGB values and looks
 * up easing names. Colours take the longest path: text is parsed into roles with shares, and these
 * are mixed against a given QPalette each time a colour is wanted, so one parsed colour can be
 * resolved under any number of palettes. One role table feeds the parser, its messages and the two
 * built-in palettes. The scale conversions trust their points and limits to have passed the
 * mapping's own check first.
 */
#include "gaugectl/core/LookExtras.h"

#include "gaugectl/format/GaugeFields.h"

#include <QLocale>
#include <QMetaEnum>

#include <algorithm>
#include <array>
#include <charconv>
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
    // Leaving the first and last points out of the search keeps the result between the second
    // point and the last, so both b and a exist even for x beyond the ends; two points are the
    // least this can take. With (0, 0), (50, 0.8), (100, 1), x = 75 gives 0.8 + 0.2 * 25 / 50 =
    // 0.9, and x = 120 runs on along the last segment to 1.08.
    const auto after = std::upper_bound(points.begin() + 1, points.end() - 1, x,
                                        [&](double v, const ScaleMapping::Point& p) { return v < p.*from; });
    const ScaleMapping::Point& b = *after;
    const ScaleMapping::Point& a = *(after - 1);
    return a.*to + (b.*to - a.*to) * (x - a.*from) / (b.*from - a.*from);
}

std::string shown(double value)
{
    // The default format keeps up to six significant digits and drops trailing zeros, so 0.5 reads
    // "0.5" and not "0.500000" as std::to_string would write it.
    return QString::number(value).toStdString();
}

// Each role a look can name, with its colour in the light palette (Qt's Fusion style) and in the
// dark one (the same roles turned over: light text on dark grounds, links and highlight lifted
// so that they read on them).
struct RoleColours {
    QPalette::ColorRole role;
    std::string_view name;
    QRgb light;
    QRgb dark;
};

// The size must match the number of rows. A spare entry would be zero-filled, and role 0 is
// WindowText, so paletteOf() would overwrite that role with transparent black. The order here is
// also the order of roleNames() and of the list in parse()'s message.
constexpr std::array<RoleColours, 20> kRoles { {
    { QPalette::WindowText, "windowText", 0xFF000000, 0xFFFFFFFF },
    { QPalette::Button, "button", 0xFFEFEFEF, 0xFF353535 },
    { QPalette::Light, "light", 0xFFFFFFFF, 0xFF4A4A4A },
    { QPalette::Midlight, "midlight", 0xFFCACACA, 0xFF404040 },
    { QPalette::Dark, "dark", 0xFF9F9F9F, 0xFF1E1E1E },
    { QPalette::Mid, "mid", 0xFFB8B8B8, 0xFF262626 },
    { QPalette::Text, "text", 0xFF000000, 0xFFFFFFFF },
    { QPalette::BrightText, "brightText", 0xFFFFFFFF, 0xFFFFFFFF },
    { QPalette::ButtonText, "buttonText", 0xFF000000, 0xFFFFFFFF },
    { QPalette::Base, "base", 0xFFFFFFFF, 0xFF2A2A2A },
    { QPalette::Window, "window", 0xFFEFEFEF, 0xFF353535 },
    { QPalette::Shadow, "shadow", 0xFF767676, 0xFF141414 },
    { QPalette::Highlight, "highlight", 0xFF308CC6, 0xFF2A82DA },
    { QPalette::HighlightedText, "highlightedText", 0xFFFFFFFF, 0xFFFFFFFF },
    { QPalette::Link, "link", 0xFF0000FF, 0xFF5EA9FF },
    { QPalette::LinkVisited, "linkVisited", 0xFFFF00FF, 0xFFC58AF9 },
    { QPalette::AlternateBase, "alternateBase", 0xFFF7F7F7, 0xFF424242 },
    { QPalette::ToolTipBase, "toolTipBase", 0xFFFFFFDC, 0xFF2A2A2A },
    { QPalette::ToolTipText, "toolTipText", 0xFF000000, 0xFFFFFFFF },
    { QPalette::PlaceholderText, "placeholderText", 0x80000000, 0x80FFFFFF },
} };

constexpr std::string_view kPalettePrefix = "palette:";
// At most this many terms mix in one colour.
constexpr size_t kMostTerms = 2;

// Which of the two colour columns to use comes in as a member pointer. Setting all groups makes
// the active, inactive and disabled lookups agree, and fromRgba keeps the alpha that
// placeholderText needs (0x80). A role outside the table keeps what a default QPalette has.
QPalette paletteOf(QRgb RoleColours::*which)
{
    QPalette palette;
    for (const RoleColours& r : kRoles)
        palette.setColor(QPalette::All, r.role, QColor::fromRgba(r.*which));
    return palette;
}

std::string roleList()
{
    std::string names;
    for (const RoleColours& r : kRoles)
        names += (names.empty() ? "" : ", ") + std::string(r.name);
    return names;
}

// "/" percent "%" at the start of text, as a share of 0 to 1.
std::optional<double> shareOf(std::string_view text)
{
    // Three characters are the least that can hold a digit between the slash and the percent sign,
    // so number is not empty when its front and back are read below.
    if (text.size() < 3 || text.front() != '/' || text.back() != '%')
        return std::nullopt;
    const std::string_view number = text.substr(1, text.size() - 2);
    // Digits with an optional fraction: no sign, exponent, or spaces.
    if (number.find_first_not_of("0123456789.") != std::string_view::npos || number.front() == '.'
        || number.back() == '.' || std::count(number.begin(), number.end(), '.') > 1)
        return std::nullopt;
    double percent = 0;
    // from_chars ignores the locale, so the point is the decimal separator on every desktop.
    // "/80%" comes out as 0.8; a number too large for a double is an error here and is refused as
    // well.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), percent);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || percent > 100)
        return std::nullopt;
    return percent / 100;
}

} // namespace

bool PaletteColour::isPaletteText(std::string_view text)
{
    return text.starts_with(kPalettePrefix);
}

std::vector<std::string_view> PaletteColour::roleNames()
{
    // The views point at string literals, so they stay valid after the vector is gone.
    std::vector<std::string_view> names(kRoles.size());
    std::transform(kRoles.begin(), kRoles.end(), names.begin(), [](const RoleColours& r) { return r.name; });
    return names;
}

// Splits the text at each plus sign, checks each term in turn, then settles the term without a
// share. problem may be null and is left untouched on success. Spaces are not skipped: in
// "palette:window + palette:text" the first role would be "window " with its space, which no role
// matches.
std::optional<PaletteColour> PaletteColour::parse(std::string_view text, std::string* problem)
{
    const auto refuse = [&](std::string why) -> std::optional<PaletteColour> {
        if (problem)
            *problem = std::move(why);
        return std::nullopt;
    };
    PaletteColour colour;
    bool someoneTakesTheRest = false;
    double given = 0;
    // The bound includes text.size() so that an empty text, or one that ends in a plus sign, still
    // yields an empty term, which the prefix check refuses. After the last term start is size + 1,
    // which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        const size_t plus = std::min(text.find('+', start), text.size());
        std::string_view term = text.substr(start, plus - start);
        start = plus + 1;
        // Checked before the term is read, so a third term is refused for being one too many,
        // whatever it says.
        if (colour.terms.size() == kMostTerms)
            return refuse("a palette colour mixes at most " + std::to_string(kMostTerms) + " terms");
        if (!term.starts_with(kPalettePrefix))
            return refuse("each term of a palette colour is palette:role, with an optional /percent%");
        term.remove_prefix(kPalettePrefix.size());
        const size_t slash = std::min(term.find('/'), term.size());
        const std::string_view role = term.substr(0, slash);
        const auto known = std::find_if(kRoles.begin(), kRoles.end(), [&](const RoleColours& r) { return r.name == role; });
        if (known == kRoles.end())
            return refuse("\"" + std::string(role) + "\" is no palette role; the roles are " + roleList());
        Term t { known->role, 1 };
        if (slash < term.size()) {
            const auto share = shareOf(term.substr(slash));
            if (!share)
                return refuse("a share is /, a number from 0 to 100 and %, as in palette:" + std::string(role) + "/80%");
            t.share = *share;
            given += *share;
        } else if (someoneTakesTheRest) {
            return refuse("only one term of a mix can go without a share");
        } else {
            someoneTakesTheRest = true;
            // A negative share marks the term that takes the rest; shareOf() cannot return one. It
            // has to wait because a later term may still claim its part.
            t.share = -1;   // settled below
        }
        colour.terms.push_back(t);
    }
    // The slack allows for rounding when decimal percentages are added as doubles.
    if (given > 1 + 1e-9)
        return refuse("the shares of a mix add up to at most 100%");
    for (Term& t : colour.terms) {
        // For "palette:window+palette:windowText/30%" given is 0.3, so window gets 0.7; a lone
        // role gets 1. The max keeps the share from going below 0 when given is over 1 by the
        // slack allowed above.
        if (t.share < 0)
            t.share = std::max(0.0, 1 - given);
    }
    return colour;
}

QColor PaletteColour::resolve(const QPalette& palette) const
{
    // Premultiplied, so that a term's own transparency weighs its colour.
    double red = 0, green = 0, blue = 0, alpha = 0;
    for (const Term& t : terms) {
        const QColor c = palette.color(QPalette::Active, t.role);
        const double a = t.share * c.alphaF();
        red += a * c.redF();
        green += a * c.greenF();
        blue += a * c.blueF();
        alpha += a;
    }
    // Shares of 0 % or fully transparent roles leave nothing to divide by.
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    const auto byte = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
    // Dividing by alpha undoes the premultiplication, so transparency does not darken the colour.
    // Under the light palette "palette:base/80%" sums to red 0.8 and alpha 0.8, which gives white
    // (255) at alpha 204. The min covers shares that add up to a hair over 1.
    return QColor(byte(red / alpha), byte(green / alpha), byte(blue / alpha), byte(std::min(alpha, 1.0)));
}

uint32_t PaletteColour::argb(const QPalette& palette) const
{
    return resolve(palette).rgba();
}

const QPalette& PaletteColour::lightPalette()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const QPalette palette = paletteOf(&RoleColours::light);
    return palette;
}

const QPalette& PaletteColour::darkPalette()
{
    static const QPalette palette = paletteOf(&RoleColours::dark);
    return palette;
}

std::vector<uint32_t> LookExtras::paletteColours(const QPalette& palette) const
{
    std::vector<uint32_t> argb;
    argb.reserve(colours.size());
    for (const PaletteField& f : colours)
        argb.push_back(f.colour.argb(palette));
    if (readout)
        readout->paletteColours(palette, argb);
    return argb;
}

// Writes into the elements' payloads in place and leaves the readout alone, whose colours are set
// by Readout::applyPalette(). An entry whose element or field index does not fit state, or whose
// field is no colour, is skipped without a word.
void LookExtras::applyPalette(gaugectl::format::GaugeState& state, const QPalette& palette) const
{
    for (const PaletteField& f : colours) {
        if (f.element >= state.elements.size())
            continue;
        gaugectl::format::Element& element = state.elements[f.element];
        const auto fields = gaugectl::format::payloadFields(element.kind);
        if (f.field >= fields.size())
            continue;
        const gaugectl::format::PayloadField& field = fields[f.field];
        if (field.form != gaugectl::format::FieldForm::Colour)
            continue;
        const gaugectl::format::FieldRef ref = field.ref(element.payload);
        // The variant holds a pointer to the payload's field and get_if returns a pointer to that
        // pointer, hence the double dereference in the assignment.
        if (uint32_t* const* target = std::get_if<uint32_t*>(&ref))
            **target = f.colour.argb(palette);
    }
}

double ScaleMapping::fractionOf(double value, double minimum, double maximum) const
{
    switch (kind) {
    case Kind::Logarithmic: {
        // Zero and below have no logarithm: they stand where the smaller end stands.
        const double lo = std::log10(minimum), hi = std::log10(maximum);
        // Equal ends would divide by zero, and an end at or below 0 has an infinite or NaN
        // logarithm.
        if (!(hi != lo) || !std::isfinite(lo) || !std::isfinite(hi))
            return 0;
        // From 1 to 1000, the value 100 stands at 2/3 and 10000 at 4/3, past the end. Values under
        // the smaller end are raised to it; on a scale running from 1000 down to 1 that end is at
        // fraction 1.
        return (std::log10(std::max(value, std::min(minimum, maximum))) - lo) / (hi - lo);
    }
    case Kind::SquareRoot: {
        const double span = maximum - minimum;
        if (span == 0 || !std::isfinite(span))
            return 0;
        // Below the minimum the root runs on, mirrored, so the needle still turns back past the start.
        const double share = (value - minimum) / span;
        // On 0 to 100, 25 has the share 0.25 and stands at 0.5, and -25 stands at -0.5.
        return std::copysign(std::sqrt(std::abs(share)), share);
    }
    case Kind::Table:
        if (points.size() < 2)
            return 0;
        return alongTable(points, value, &Point::value, &Point::fraction);
    case Kind::Linear:
        break;
    }
    // A falling scale works too, since the signs cancel: from 100 to 0, the value 75 gives -25 /
    // -100 = 0.25.
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(span))
        return 0;
    return (value - minimum) / span;
}

// Where fractionOf() answers 0 because the scale has no usable extent or the table too few points,
// this answers the minimum, the value that belongs to fraction 0.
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
        // Squares the fraction but keeps its sign, to undo the mirrored root: on 0 to 100, 0.5
        // gives 25 and -0.5 gives -25.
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
        // Written as a negated comparison so that NaN is refused too.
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
            // The rise must be strict in both: alongTable() divides by the difference of values in
            // one direction and of fractions in the other, and its search needs sorted points. The
            // first point has no predecessor to compare with.
            if (i > 0 && !(p.value > points[i - 1].value && p.fraction > points[i - 1].fraction))
                return "point " + std::to_string(i) + ": values and fractions must both rise from point to point";
        }
        return std::nullopt;
    case Kind::Linear:
    // These two accept any limits here; fractionOf() answers 0 where minimum and maximum are
    // equal.
    case Kind::SquareRoot:
        break;
    }
    return std::nullopt;
}

QString LabelText::format(double value, int decimals) const
{
    // A custom text names a value that a label hits to within rounding of the scale's arithmetic.
    for (const Custom& c : custom) {
        // The tolerance grows with the value, 8e-6 at 8000, and stays at 1e-9 for values within 1
        // of zero. The comparison uses the value before division, the text is returned without
        // prefix or suffix, and the first match wins.
        if (std::abs(c.value - value) <= 1e-9 * std::max(1.0, std::abs(c.value)))
            return c.text;
    }
    // A divisor of 0, infinity or NaN is ignored and the value written as it is. With divide 1000,
    // no decimals and the suffix " rpm", 8000 reads "8 rpm".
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
    // Relies on the enum's order, in which the spline types, Custom and the closing count come
    // after the curves that need nothing more.
    return type >= QEasingCurve::Linear && type < QEasingCurve::BezierSpline;
}

} // namespace

std::optional<QEasingCurve::Type> NeedleMotion::easingNamed(const QString& name)
{
    // Only the small first letter is accepted, so each curve has one spelling: "outCubic" is
    // looked up as "OutCubic", while "OutCubic" itself is refused.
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
        // The same filter as in easingNamed(), so the list offers no curve that the lookup would
        // refuse.
        if (!easesAlone(types.value(i)))
            continue;
        std::string name = types.key(i);
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        names.push_back(std::move(name));
    }
    return names;
}

namespace {

// The readout's colours, fixed and following the palette alike, in a fixed order.
template <typename R, typename F>
void eachReadoutColour(R& readout, F&& f)
{
    // R is Readout when colours are written and const Readout when they are read, so one walk
    // serves both. A colour added to the readout has to be visited here to follow the palette.
    f(readout.colour);
    f(readout.background);
    if (readout.frame)
        f(readout.frame->colour);
}

} // namespace

void Readout::applyPalette(const QPalette& palette)
{
    // The palette terms stay beside the resolved value, so this can be called again whenever the
    // palette changes; fixed colours keep their argb.
    eachReadoutColour(*this, [&](Colour& c) {
        if (c.palette)
            c.argb = c.palette->argb(palette);
    });
}

void Readout::paletteColours(const QPalette& palette, std::vector<uint32_t>& argb) const
{
    // Appends to argb without clearing it, which lets LookExtras::paletteColours() put the
    // elements' colours first.
    eachReadoutColour(*this, [&](const Colour& c) {
        if (c.palette)
            argb.push_back(c.palette->argb(palette));
    });
}

} // namespace gaugectl

namespace gaugectl {

const char* BandZone::severityName(Severity severity)
{
    switch (severity) {
    case Severity::Normal: return "normal";
    case Severity::Warning: return "warning";
    case Severity::Critical: return "critical";
    }
    // Reached only by a value outside the enum, which reads as normal.
    return "normal";
}

} // namespace gaugectl
