// Text output into DIB sections, extents and metrics.
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstdint>

namespace platform::gdi {

namespace {

// Western code page: bytes 0x80..0x9F are the typographic characters; the
// rest map to the same Unicode value.
uint32_t FromCodePage(unsigned char c) {
    // The byte minus 0x80 is the index, so 0x80 reads high[0], 0x20AC, and 0x93 reads high[19],
    // 0x201C. Bytes outside that range skip the table: 0xE9 stays 0xE9.
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

// Half-open pixel rectangle: right and bottom lie just outside it. Intersecting boxes that do not
// overlap gives an inverted box, which Empty reports and which a loop from left to right runs
// through zero times.
struct Box {
    int left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    Box Intersect(const Box& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
};

// COLORREF holds red in the low byte while the bitmap's pixels hold blue there, so the outer
// channels swap: 0x00332211 becomes 0x00112233. The top byte stays 0.
uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The box must already be clipped to the bitmap and not be empty, as no bounds are checked here.
// ExtTextOut intersects with the clip and tests Empty before each call.
void Fill(Bitmap* bitmap, const Box& box, COLORREF color) {
    const uint32_t value = ToPixel(color);
    for (int y = box.top; y < box.bottom; ++y)
        std::fill_n(bitmap->Pixel(box.left, y), box.right - box.left, value);
}

// The text colour over the pixel by the coverage, channel by channel.
uint32_t Blend(uint32_t under, COLORREF text, int coverage) {
    const int over[3] = {GetRValue(text), GetGValue(text), GetBValue(text)};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int u = (under >> shift) & 0xFF;
        // Rounded weighted average, 127 being half of 255. With 100 underneath, 200 in the text
        // and coverage 128 the sum is 12700 + 25600 + 127 = 38427, which gives 150. Coverage 0 and
        // 255 return the old and the text value exactly.
        out |= static_cast<uint32_t>((u * (255 - coverage) + over[i] * coverage + 127) / 255) << shift;
    }
    return out;
}

// Positions are kept far from the int range so that sums cannot overflow.
constexpr int64_t kFar = int64_t(1) << 28;
int Near(int64_t v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); }

// With dx the caller's spacing replaces the font's advance, so dx needs one entry per character.
// ExtTextOut measures and moves its pen through this same function, which keeps alignment and
// drawing in step. As each entry is clamped to 2^28, even 2^31 of them sum to at most 2^59, within
// int64_t.
int64_t AdvanceOf(FontFace* face, const char* text, int i, const INT* dx) {
    if (dx) return std::clamp<int64_t>(dx[i], -kFar, kFar);
    return face->Glyph(FromCodePage(static_cast<unsigned char>(text[i]))).advance;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

// Measures the string first, since alignment shifts the start by the total advance, then paints
// backgrounds and last the glyphs over them. Text that is clipped away entirely still returns
// TRUE.
BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc || (count > 0 && !text)) return FALSE;
    FontFace* face = FaceOf(dc);
    if (!face) return FALSE;
    const FontMetrics& m = face->Metrics();
    // The cap keeps a huge unsigned count from turning negative as an int.
    const int n = static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF));

    int64_t total = 0;
    for (int i = 0; i < n; ++i) total += AdvanceOf(face, text, i, dx);
    int64_t left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared whole and tested first; otherwise
    // centred text would pass as right-aligned. With x 100 and a total of 40, centring starts at
    // 80 and right alignment at 60.
    if ((dc->textAlign & TA_CENTER) == TA_CENTER)
        left -= total / 2;
    else if (dc->textAlign & TA_RIGHT)
        left -= total;
    int64_t top = y;
    // TA_BASELINE likewise contains the TA_BOTTOM bit. Afterwards top is the upper edge of the
    // line, whichever edge y referred to.
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        top -= m.ascent;
    else if (dc->textAlign & TA_BOTTOM)
        top -= m.height();

    Bitmap* bitmap = dc->bitmap;
    Box clip{0, 0, bitmap->width, bitmap->height};
    if (rect) {
        const Box r{rect->left, rect->top, rect->right, rect->bottom};
        // Filled before the clip is narrowed and before any glyph is drawn. This also works with a
        // count of 0, when nothing but the rectangle is painted.
        if (options & ETO_OPAQUE) {
            const Box fill = r.Intersect(clip);
            if (!fill.Empty()) Fill(bitmap, fill, dc->bkColor);
        }
        if (options & ETO_CLIPPED) clip = clip.Intersect(r);
    }
    if (clip.Empty()) return TRUE;
    // The cell spans the advances and the line height, so ink that overhangs it gets no
    // background. Without characters it has no width and nothing is filled.
    if (dc->bkMode == OPAQUE) {
        const Box cell = Box{Near(left), Near(top), Near(left + total), Near(top + m.height())}.Intersect(clip);
        if (!cell.Empty()) Fill(bitmap, cell, dc->bkColor);
    }

    const int64_t baseline = top + m.ascent;
    int64_t pen = left;
    for (int i = 0; i < n; ++i) {
        const GlyphImage& g = face->Glyph(FromCodePage(static_cast<unsigned char>(text[i])));
        const int gx = Near(pen + g.left);
        const int gy = Near(baseline - g.top);
        // Clipping first keeps the coverage lookups inside the glyph and the writes inside the
        // bitmap. The lookups subtract the unclipped origin: a glyph at gx -3 starts at px 0 with
        // column 3 of its row.
        const Box area = Box{gx, gy, gx + g.width, gy + g.rows}.Intersect(clip);
        for (int py = area.top; py < area.bottom; ++py) {
            const uint8_t* row = &g.coverage[static_cast<size_t>(py - gy) * g.width];
            for (int px = area.left; px < area.right; ++px) {
                const int coverage = row[px - gx];
                if (coverage == 0) continue;
                uint32_t* p = bitmap->Pixel(px, py);
                *p = Blend(*p, dc->textColor, coverage);
            }
        }
        pen += AdvanceOf(face, text, i, dx);
    }
    return TRUE;
}

// Sums the font's own advances; alignment and overhanging ink play no part. A count of 0 is valid
// even with null text and gives width 0 with the full line height.
BOOL GetTextExtentPoint32(HDC handle, LPCSTR text, int count, SIZE* size) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    FontFace* face = FaceOf(dc);
    if (!face) return FALSE;
    int64_t width = 0;
    for (int i = 0; i < count; ++i) width += AdvanceOf(face, text, i, nullptr);
    size->cx = Near(width);
    size->cy = face->Metrics().height();
    return TRUE;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* tm) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc || !tm) return FALSE;
    FontFace* face = FaceOf(dc);
    if (!face) return FALSE;
    const FontMetrics& m = face->Metrics();
    *tm = TEXTMETRIC{};
    tm->tmHeight = m.height();
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = m.italic ? 1 : 0;
    // In the Windows API TMPF_FIXED_PITCH means the reverse of its name: the bit is set for
    // variable pitch, hence the 0 for a fixed-pitch face.
    tm->tmPitchAndFamily = (m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE;
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

DWORD GetGlyphIndices(HDC handle, LPCSTR text, int count, WORD* indices, DWORD flags) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc || count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
    FontFace* face = FaceOf(dc);
    if (!face) return GDI_ERROR;
    for (int i = 0; i < count; ++i) {
        const uint32_t cp = FromCodePage(static_cast<unsigned char>(text[i]));
        const GlyphImage& g = face->Glyph(cp);
        // A glyph the face lacks gives 0xFFFF if the caller asked for marking, otherwise 0. The
        // return value counts characters, not glyphs found, so a caller has to inspect the
        // entries.
        indices[i] = g.exists ? static_cast<WORD>(g.index) : ((flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0);
    }
    return static_cast<DWORD>(count);
}
