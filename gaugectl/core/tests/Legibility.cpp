/*
 * Measures how well a gauge reads by drawing it several times and comparing the pixels. For one
 * part of the gauge, a black and a white copy of the state are drawn and their difference is kept
 * per pixel; the label measures walk these maps, and the needle measure also compares the real
 * colours with and without the needle. The maps hold rows of device pixels, so the width and
 * height worked out from size and dpr have to match the images. Label boxes and needle geometry
 * come from the renderer and are brought to the same pixels through dpr.
 */
#include "Legibility.h"

#include "TestSupport.h"

#include "gaugectl/core/GaugeRenderer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace gaugetest {

namespace {

// The window colour behind the gauges.
// An element covers a pixel where it shows with at least this much of its colour (of 255).
constexpr int kInk = 32;
// Clearances are looked for this far out; anything further counts as this much.
constexpr int kFarthest = 12;

// A part can take in several elements, such as two range bands or two needles; they then share one
// coverage map and cannot be told apart in it.
enum class Part { Face, Rim, Marks, Bands, Labels, Needle };

using Recolour = std::function<gaugectl::format::Argb(gaugectl::format::Argb)>;

// Applies f to the stored colours of e if it belongs to part, and leaves it alone otherwise. Both
// colours of a fill change together with the outline, because a gradient end or an edge left in
// its own colour would look the same in the black and the white render and count as not covered.
void recolourPart(gaugectl::format::Element& e, Part part, const Recolour& f)
{
    auto& payload = e.payload;
    if (auto* bg = std::get_if<gaugectl::format::BackgroundPayload>(&payload)) {
        if (part == Part::Face) {
            bg->face.color1 = f(bg->face.color1);
            bg->face.color2 = f(bg->face.color2);
        } else if (part == Part::Rim) {
            bg->rim.color1 = f(bg->rim.color1);
            bg->rim.color2 = f(bg->rim.color2);
            bg->outline.color = f(bg->outline.color);
        }
    } else if (auto* marks = std::get_if<gaugectl::format::MarksPayload>(&payload); marks && part == Part::Marks) {
        marks->fill.color1 = f(marks->fill.color1);
        marks->fill.color2 = f(marks->fill.color2);
        marks->outline.color = f(marks->outline.color);
    } else if (auto* band = std::get_if<gaugectl::format::BandPayload>(&payload); band && part == Part::Bands && e.kind == gaugectl::format::kKindRange) {
        band->fill.color1 = f(band->fill.color1);
        band->fill.color2 = f(band->fill.color2);
        band->outline.color = f(band->outline.color);
    } else if (auto* labels = std::get_if<gaugectl::format::LabelsPayload>(&payload); labels && part == Part::Labels) {
        labels->textColor = f(labels->textColor);
    } else if (auto* pointer = std::get_if<gaugectl::format::PointerPayload>(&payload);
               pointer && part == Part::Needle && e.kind == gaugectl::format::kKindNeedle) {
        pointer->fill.color1 = f(pointer->fill.color1);
        pointer->fill.color2 = f(pointer->fill.color2);
        pointer->outline.color = f(pointer->outline.color);
    }
}

// Takes the state by value, so the black and the white copy both start from the caller's untouched
// gauge.
gaugectl::format::GaugeState recoloured(gaugectl::format::GaugeState state, Part part, gaugectl::format::Argb rgb)
{
    // The top byte, alpha, is kept and the rest replaced: 0x80FF2010 with rgb 0xFFFFFF becomes
    // 0x80FFFFFF. A half transparent part thus yields about half the difference of an opaque one.
    // rgb must have a zero top byte, or it would be mixed into the alpha.
    const Recolour f = [rgb](gaugectl::format::Argb c) { return (c & 0xFF000000u) | rgb; };
    for (gaugectl::format::Element& e : state.elements)
        recolourPart(e, part, f);
    return state;
}

using Draw = std::function<void(const gaugectl::GaugeRenderer&, QPainter&)>;

// Builds a renderer for this state alone and hands it to paint, so the caller decides whether the
// static print or the whole gauge is drawn. The conversion fixes the pixel layout that coverage()
// and rawPixel() rely on when they read scan lines as QRgb.
QImage draw(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, const Draw& paint)
{
    const gaugectl::GaugeRenderer renderer(state);
    return renderImage(size, dpr, [&](QPainter& p) { paint(renderer, p); })
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Per pixel, how much the part shows: the largest channel difference between the part in black
// and the part in white, 0 to 255.
std::vector<int> coverage(const gaugectl::format::GaugeState& state, Part part, const QSizeF& size, double dpr, const Draw& paint)
{
    // Both renders share size, dpr and paint, so a pixel can differ only through the part's
    // colour. What is painted opaquely over the part hides it in both, which gives 0 there: the
    // map tells what shows, not what was drawn.
    const QImage black = draw(recoloured(state, part, 0x000000), size, dpr, paint);
    const QImage white = draw(recoloured(state, part, 0xFFFFFF), size, dpr, paint);
    std::vector<int> out(static_cast<size_t>(black.width()) * black.height());
    for (int y = 0; y < black.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(black.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(white.constScanLine(y));
        for (int x = 0; x < black.width(); ++x)
            out[static_cast<size_t>(y) * black.width() + x]
                = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                            std::abs(qBlue(p[x]) - qBlue(q[x]))});
    }
    return out;
}

// Lays a premultiplied pixel over an opaque backdrop. The colour already carries its alpha, so
// only the backdrop is scaled: white at alpha 128 is stored as 128, and over 239 it gives 128 +
// 239 * 127 / 255 = 247. Alpha 255 leaves the pixel as it is, and a fully transparent one becomes
// the backdrop.
QRgb overBackdrop(QRgb premultiplied, QRgb backdrop)
{
    const int a = qAlpha(premultiplied);
    const auto channel = [a](int c, int back) { return std::clamp(c + back * (255 - a) / 255, 0, 255); };
    return qRgb(channel(qRed(premultiplied), qRed(backdrop)), channel(qGreen(premultiplied), qGreen(backdrop)),
                channel(qBlue(premultiplied), qBlue(backdrop)));
}

// Relative luminance, 0 for black to 1 for white. The channels are made linear before they are
// weighted, so c must be an opaque colour and not a premultiplied one with alpha left in it.
double luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The premultiplied pixel at (x, y) of an image in Format_ARGB32_Premultiplied.
QRgb rawPixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

// The lighter colour goes on top whichever argument it is, so the order of a and b does not
// matter. Equal colours give 1, and black with white gives 1.05 / 0.05 = 21.
double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

LabelClearance smallestLabelClearance(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr)
{
    // The labels are taken out before the other parts are measured. Their ink would otherwise hide
    // the face under it, and each ink pixel would then look as if it lay off the face.
    const gaugectl::format::GaugeState bare = stripped(state, [](const gaugectl::format::Element& e) { return e.kind != gaugectl::format::kKindLabels; });
    const Draw paintStatic = [size](const gaugectl::GaugeRenderer& r, QPainter& p) { r.paintStatic(p, size); };
    const auto face = coverage(bare, Part::Face, size, dpr, paintStatic);
    const auto rim = coverage(bare, Part::Rim, size, dpr, paintStatic);
    const auto marks = coverage(bare, Part::Marks, size, dpr, paintStatic);
    const auto bands = coverage(bare, Part::Bands, size, dpr, paintStatic);
    // The ink is measured on the full state, since bare has no labels left to recolour.
    const auto ink = coverage(state, Part::Labels, size, dpr, paintStatic);
    const int width = static_cast<int>(std::lround(size.width() * dpr));
    const int height = static_cast<int>(std::lround(size.height() * dpr));

    // Each ink pixel belongs to the label whose box is nearest.
    const auto placements = gaugectl::GaugeRenderer(state).labelPlacements(size, dpr);
    // Stays -1 where there is no label ink, and everywhere if the renderer placed no labels.
    std::vector<int> owner(ink.size(), -1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (ink[i] < kInk)
                continue;
            // The pixel's centre in the units of the label boxes: column 3 at dpr 2 lies at 1.75.
            const QPointF at((x + 0.5) / dpr, (y + 0.5) / dpr);
            double best = 1e9;
            for (size_t l = 0; l < placements.size(); ++l) {
                const QRectF& b = placements[l].box;
                // Distance from the point to the box, 0 inside it. With a box from 10 to 20
                // across, a point at 23 is max(-13, 0, 3) = 3 away. Ink that overhangs its box is
                // still given to a label this way, and on a tie the earlier placement keeps it.
                const double d = std::hypot(std::max({b.left() - at.x(), 0.0, at.x() - b.right()}),
                                            std::max({b.top() - at.y(), 0.0, at.y() - b.bottom()}));
                if (d < best) {
                    best = d;
                    owner[i] = static_cast<int>(l);
                }
            }
        }
    }
    // What pixel (x, y) is, where it is something a label must keep clear of; null where it is not.
    const auto blocker = [&](int x, int y, int label) -> const char* {
        // Has to come first, because the ring search below steps outside the image and the maps
        // may not be indexed there.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return "edge";
        const size_t i = static_cast<size_t>(y) * width + x;
        if (owner[i] >= 0 && owner[i] != label)
            return "label";
        if (marks[i] >= kInk)
            return "marks";
        if (bands[i] >= kInk)
            return "band";
        // On a smoothed border the stronger of the two wins: face 140 with rim 115 is face, the
        // reverse is edge. Half of kInk is enough here, so a face dimmed by print over it still
        // counts.
        return face[i] > kInk / 2 && face[i] > rim[i] ? nullptr : "edge";
    };
    const char* what = nullptr;
    // Keeps the last answer in what. The search stops at the first pixel that blocks, so what
    // still names that blocker when the result is stored.
    const auto blocks = [&](int x, int y, int label) {
        what = blocker(x, y, label);
        return what != nullptr;
    };

    // With LEGIBILITY_DUMP set to a file name, the classified pixels are saved as a picture: label
    // ink red, face white, edge black, marks blue, bands green. Each call writes the same file, so
    // the last gauge measured remains.
    if (std::getenv("LEGIBILITY_DUMP")) {
        QImage dump(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                // No label has the number -2, so owned ink comes back as "label" here; the colour
                // choice tests the owner first and paints it red.
                const char* b = blocker(x, y, -2);
                dump.setPixel(x, y, owner[i] >= 0 ? qRgb(255, 0, 0) : !b ? qRgb(255, 255, 255) : b[0] == 'e' ? qRgb(0, 0, 0) : b[0] == 'm' ? qRgb(0, 0, 255) : qRgb(0, 160, 0));
            }
        dump.save(QString::fromLatin1(std::getenv("LEGIBILITY_DUMP")));
    }
    // Starts at the cap, so a gauge without ink, or with nothing near its labels, reports
    // kFarthest and empty texts.
    LabelClearance result {kFarthest, {}, {}, true};
    for (const gaugectl::LabelPlacement& p : placements)
        result.roomy = result.roomy && p.roomy;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int label = owner[static_cast<size_t>(y) * width + x];
            if (label < 0)
                continue;
            // The ink pixel itself is tested first: if it already lies on something other than
            // face, that is an overlap and no ring is searched.
            int clear = blocks(x, y, label) ? -1 : kFarthest;
            // Searches square rings outwards, so a diagonal neighbour is as near as a straight
            // one. A blocker in ring r leaves r - 1 pixels free: ring 1 gives 0, touching. Rings
            // that could not beat the least so far are skipped; once that is 3, only rings 1 to 3
            // are looked at, and once it is 0 only an overlap can lower it.
            for (int r = 1; r <= kFarthest && clear == kFarthest && r - 1 < result.pixels; ++r) {
                for (int d = -r; d <= r && clear == kFarthest; ++d) {
                    if (blocks(x + d, y - r, label) || blocks(x + d, y + r, label) || blocks(x - r, y + d, label)
                        || blocks(x + r, y + d, label))
                        clear = r - 1;
                }
            }
            // Smaller only, so the first pixel found keeps its label on a tie. roomy is carried
            // over because it speaks for all the labels, not for this one.
            if (clear < result.pixels)
                result = {clear, placements[static_cast<size_t>(label)].text, QString::fromLatin1(what), result.roomy};
        }
    }
    return result;
}

// Floods each run of ink and returns the greatest height, or 0 without ink. Figures that touch
// count as one run, and loose pieces, such as a dot above a stem, are measured on their own.
int labelDigitHeight(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr)
{
    const Draw paintStatic = [size](const gaugectl::GaugeRenderer& r, QPainter& p) { r.paintStatic(p, size); };
    const auto ink = coverage(state, Part::Labels, size, dpr, paintStatic);
    const int width = static_cast<int>(std::lround(size.width() * dpr));
    const int height = static_cast<int>(std::lround(size.height() * dpr));
    // Each run of joined ink is flooded from its first pixel, keeping its top and bottom rows.
    std::vector<bool> seen(ink.size(), false);
    std::vector<std::pair<int, int>> stack;
    int tallest = 0;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            const size_t i0 = static_cast<size_t>(y0) * width + x0;
            if (seen[i0] || ink[i0] < kInk)
                continue;
            seen[i0] = true;
            stack.assign(1, {x0, y0});
            int top = y0, bottom = y0;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const size_t n = static_cast<size_t>(ny) * width + nx;
                        if (!seen[n] && ink[n] >= kInk) {
                            // Marked when pushed rather than when popped, so a pixel reached from
                            // several neighbours enters the stack once.
                            seen[n] = true;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
            // Both rows belong to the run: rows 4 to 12 are 9 pixels high.
            tallest = std::max(tallest, bottom - top + 1);
        }
    }
    return tallest;
}

double needleContrastShare(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, double value,
                           QRgb backdrop)
{
    const Draw whole = [size, value](const gaugectl::GaugeRenderer& r, QPainter& p) { r.paint(p, size, value); };
    const QImage withNeedle = draw(state, size, dpr, whole);
    // The same gauge at the same value without needles, so what differs from withNeedle is what
    // the needle covers.
    const QImage beneath = draw(stripped(state, [](const gaugectl::format::Element& e) { return e.kind != gaugectl::format::kKindNeedle; }),
                                size, dpr, whole);
    const auto body = coverage(state, Part::Needle, size, dpr, whole);

    const gaugectl::GaugeRenderer renderer(state);
    // Without a needle there is nothing to cut, and front() below needs at least one. The cuts
    // follow the first needle, while body holds the ink of all of them.
    if (renderer.look().needles.empty())
        return 0.0;
    const gaugectl::PointerLook& needle = renderer.look().needles.front();
    const gaugectl::GaugeGeometry g = renderer.geometry(size);
    const double u = g.unit() * dpr;
    const QPointF along = gaugectl::GaugeGeometry::direction(g.angleOf(g.clampToScale(value)));
    const QPointF across(-along.y(), along.x());
    const QPointF pivot = g.centre() * dpr;
    // Two pixels wider than the needle on each side, to take in its smoothed edges. It also keeps
    // steps above zero for the division below.
    const double halfWidth = needle.width / 2 * u + 2;

    int cuts = 0, contrasting = 0;
    // The part of the length behind the pivot. With length 60, tip length 45 and u = 1 it is 15,
    // so the cuts run from t = -15 at the tail to 45 at the tip.
    const double tail = (needle.length - needle.tipLength) * u;
    const int cutCount = static_cast<int>(std::floor(tail + needle.tipLength * u));
    // Samples lie at most an eighth of a pixel apart, so a slanting cut does not jump over pixels
    // it crosses; the set then drops the repeats.
    const int steps = static_cast<int>(std::ceil(halfWidth * 8));
    for (int cut = 0; cut <= cutCount; ++cut) {
        const double t = cut - tail;
        std::set<std::pair<int, int>> pixels;
        for (int step = -steps; step <= steps; ++step) {
            const QPointF p = pivot + along * t + across * (halfWidth * step / steps);
            const int x = static_cast<int>(std::floor(p.x())), y = static_cast<int>(std::floor(p.y()));
            if (x >= 0 && y >= 0 && x < withNeedle.width() && y < withNeedle.height())
                pixels.insert({x, y});
        }
        bool visible = false, stands = false;
        for (const auto& [x, y] : pixels) {
            visible = visible || body[static_cast<size_t>(y) * withNeedle.width() + x] >= kInk;
            // One pixel with enough contrast carries the cut, so a dark outline is enough for a
            // pale needle. Both colours are laid over the backdrop first, because the contrast is
            // defined for opaque colours.
            stands = stands || contrastRatio(overBackdrop(rawPixel(withNeedle, x, y), backdrop),
                                             overBackdrop(rawPixel(beneath, x, y), backdrop))
                    >= 3.0;
        }
        if (!visible)
            continue;   // under the cap or outside the control
        ++cuts;
        contrasting += stands;
    }
    // A needle that shows nowhere scores 0 rather than dividing by zero.
    return cuts ? static_cast<double>(contrasting) / cuts : 0.0;
}

// Takes the worst position and not the mean, so a needle that disappears over one coloured band is
// not made up for by the others. The values suit a scale of about 0 to 100.
double leastNeedleContrastShare(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, QRgb backdrop)
{
    double least = 1.0;
    for (const double value : {5.0, 37.0, 63.0, 95.0})
        least = std::min(least, needleContrastShare(state, size, dpr, value, backdrop));
    return least;
}

} // namespace gaugetest
