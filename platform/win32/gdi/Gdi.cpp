#include "platform/win32/gdi/Gdi.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>

namespace {

// Windows dialog faces and the stand-ins that this desktop has for them. DejaVu Sans Condensed is
// the one whose average character width at 8 points (6.1 pixels at 96 DPI) comes closest to the 6 x 13
// base units that the dialog templates were laid out for; DejaVu Sans (6.8) would overrun their boxes.
QString standInFamily(const QString& face)
{
    if (face.isEmpty() || face.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0
        || face.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0
        || face.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || face.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans Condensed");
    return face;
}

HFONT makeStockFont(LPCWSTR face)
{
    static std::unique_ptr<HFONT__> fonts[2];
    auto& slot = fonts[std::wcscmp(face, L"MS Shell Dlg") == 0 ? 0 : 1];
    if (!slot) {
        slot = std::make_unique<HFONT__>();
        slot->logFont = LogFontFromFace(face, 8, FW_NORMAL, false);
        slot->font = QFontFromLogFont(slot->logFont);
        slot->stock = true;
    }
    return slot.get();
}

QFont fontOf(HDC dc)
{
    if (dc && dc->font)
        return dc->font->font;
    return makeStockFont(L"MS Shell Dlg")->font;
}

} // namespace

namespace platform {

QRect QRectFromRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace platform

QColor QColorFromColorRef(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace platform {

double RelativeLuminance(COLORREF color)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) + 0.0722 * linear(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace platform

LOGFONTW LogFontFromFace(LPCWSTR face, int pointSize, int weight, bool italic)
{
    LOGFONTW lf;
    // Point size to character height in pixels at 96 DPI, rounded, negative as Windows stores it.
    lf.lfHeight = -((pointSize * 96 + 36) / 72);
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    return lf;
}

QFont QFontFromLogFont(const LOGFONTW& lf)
{
    const size_t faceLength = std::wcslen(lf.lfFaceName);
    QFont font(standInFamily(QString::fromWCharArray(lf.lfFaceName, static_cast<int>(std::min<size_t>(faceLength, LF_FACESIZE)))));
    // A negative height is the character height; a positive one the cell height, of which the
    // character takes about four fifths.
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight * 4 + 2) / 5;
    font.setPixelSize(std::max(height, 1));
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
        return nullptr;
    auto* font = new HFONT__;
    font->logFont = *lf;
    font->font = QFontFromLogFont(*lf);
    return font;
}

int GetObjectW(HGDIOBJ object, int size, void* out)
{
    // Only fonts are asked for their description.
    auto* font = static_cast<HFONT>(object);
    if (!font || size < static_cast<int>(sizeof(LOGFONTW)) || !out)
        return 0;
    std::memcpy(out, &font->logFont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
}

HGDIOBJ GetStockObject(int index)
{
    static HBRUSH__ nullBrush { true, 0, true };
    switch (index) {
    case NULL_BRUSH:
        return &nullBrush;
    case DEFAULT_GUI_FONT:
        return makeStockFont(L"MS Shell Dlg");
    case ANSI_VAR_FONT:
        return makeStockFont(L"MS Sans Serif");
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ)
{
    // Objects are typed at their owners (CFont, brushes of the layer); nothing is freed blindly here.
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc)
        return nullptr;
    // Only fonts are selected into device contexts here.
    HFONT previous = dc->font;
    dc->font = static_cast<HFONT>(object);
    if (dc->painter && dc->font)
        dc->painter->setFont(dc->font->font);
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!dc)
        return 0;
    const COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

int SetBkMode(HDC dc, int mode)
{
    if (!dc)
        return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size)
{
    if (!dc || !size || length < 0 || (!text && length > 0))
        return FALSE;
    const QFontMetrics metrics(fontOf(dc));
    const QString string = QString::fromWCharArray(text, length);
    size->cx = metrics.horizontalAdvance(string);
    size->cy = metrics.height();
    return TRUE;
}

