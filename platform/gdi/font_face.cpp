/*
 * Turns a font request into a FreeType face fixed at one pixel size, then renders its characters
 * on demand as 8-bit coverage images. Open picks a font file, directly for a path starting with a
 * slash or through fontconfig otherwise, sizes the face and derives its metrics. Glyph then loads,
 * optionally emboldens, renders and caches one character at a time. Faces share one FreeType
 * library and each has a single glyph slot that a load overwrites, so calls need the GDI lock and
 * results are copied out before the next load.
 */
#include "platform/gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// Callers hold the GDI lock, which also guards the library.
FT_Library Library() {
    static FT_Library library = nullptr;
    static bool tried = false;
    // A failed initialisation is remembered too: later calls return null at once instead of trying
    // again.
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// Pitch is tested before family, so a fixed-pitch request with the roman family (0x11) gives
// monospace, not serif.
const char* GenericFamily(int pitchAndFamily) {
    if ((pitchAndFamily & 0x03) == 1 /* FIXED_PITCH */) return "monospace";
    switch (pitchAndFamily & 0xF0) {
        case 0x10: return "serif";      // FF_ROMAN
        case 0x30: return "monospace";  // FF_MODERN
        default: return "sans-serif";
    }
}

// Finds the installed face that best stands in for the requested family.
bool MatchFamily(const FontRequest& request, std::string* file, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string family = request.face.empty() ? GenericFamily(request.pitchAndFamily) : request.face;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the 1 to 1000 weight is converted: 400 becomes 80
    // and 700 becomes 200. A weight of 0 asks for regular.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight > 0 ? request.weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configured aliases and
    // fallback families, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path points into the match pattern, so it has to be copied before that pattern is
    // destroyed.
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        int faceIndex = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        *index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Owns the FreeType face, so every early return in Open after the face is loaded also closes it.
struct FontFace::Impl {
    FT_Face face = nullptr;
    bool mono = false;
    bool emboldenSynth = false;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const FontRequest& request) {
    FT_Library library = Library();
    if (!library) return nullptr;

    std::string file;
    int index = 0;
    if (!request.face.empty() && request.face[0] == '/') {
        file = request.face;
    } else if (!MatchFamily(request, &file, &index)) {
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library, file.c_str(), index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    // Bitmap-only faces are refused. A zero em size would also make the divisions below
    // meaningless.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // Cell metrics come from the Windows ascent and descent, as GDI's do.
    const double upem = face->units_per_EM;
    // The OS/2 table may be absent, and version 0xFFFF marks it as missing. Ascent and descent
    // then come from the face's own values, where the descender is normally negative and so is
    // negated.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool haveWin = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    const double winAscent = haveWin ? os2->usWinAscent : face->ascender;
    const double winDescent = haveWin ? os2->usWinDescent : -face->descender;
    const double avgWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    const int faceWeight = os2 && os2->version != 0xFFFF ? os2->usWeightClass
                                                         : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);

    constexpr int kMaxPixels = 4096;  // keeps glyph bitmaps within reason
    // Clamping comes before the negation below, so even the smallest int cannot overflow when its
    // sign is flipped.
    const int height = std::clamp(request.height, -kMaxPixels, kMaxPixels);
    FontMetrics m;
    int ppem = 0;
    if (height > 0) {
        // A positive height covers ascent plus descent, so the em is smaller. With 2048 units per
        // em, ascent 1854 and descent 434, height 16 gives 16 * 2048 / 2288, or 14 pixels per em.
        // Ascent rounds to 13 and descent takes the remaining 3, so the sum is exactly the
        // requested height.
        ppem = Round(height * upem / (winAscent + winDescent));
        m.ascent = Round(height * winAscent / (winAscent + winDescent));
        m.descent = height - m.ascent;
    } else {
        // A negative height is the em size itself: -16 gives 16 pixels per em and, with the same
        // font, ascent 14 and descent 3, a cell of 17. Zero falls back to 16.
        ppem = height < 0 ? -height : 16;
        m.ascent = Round(winAscent * ppem / upem);
        m.descent = Round(winDescent * ppem / upem);
    }
    ppem = std::max(ppem, 1);
    int xppem = 0;
    // The horizontal size is chosen so that the average character gets the requested width: width
    // 8 with an average of 904 units in 2048 gives 18. Zero makes FreeType use the vertical size
    // for both.
    if (request.width > 0) xppem = std::clamp(Round(std::min(request.width, kMaxPixels) * upem / avgWidth), 1, kMaxPixels);
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem)) != 0) return nullptr;
    const double xScale = (xppem ? xppem : ppem) / upem;

    const double lineGap = face->height - (face->ascender - face->descender);
    // The part of the cell beyond the em: 16 - 14 = 2 in the positive height example, never below
    // 0.
    m.internalLeading = std::max(0, m.height() - ppem);
    // The line gap is reduced by whatever the Windows cell already adds over the face's ascender
    // and descender, so that space isn't counted twice.
    m.externalLeading =
        std::max(0, Round((lineGap - ((winAscent + winDescent) - (face->ascender - face->descender))) * ppem / upem));
    m.aveCharWidth = Round(avgWidth * xScale);
    m.maxCharWidth = Round(face->max_advance_width * xScale);
    m.weight = request.weight > 0 ? request.weight : faceWeight;
    m.italic = request.italic;
    m.fixedPitch = FT_IS_FIXED_WIDTH(face);

    impl->mono = request.quality == 3;  // NONANTIALIASED_QUALITY
    // Styles the face lacks are synthesised, as GDI does.
    impl->emboldenSynth = request.weight >= 600 && faceWeight < 600;
    // The matrix is 16.16 fixed point: x gains a fifth of y, so a point 10 pixels above the
    // baseline moves 2 pixels right. FreeType applies it to each later glyph load.
    if (request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
        FT_Matrix shear{0x10000, 0x3333 /* 0.2 */, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }

    std::unique_ptr<FontFace> result(new FontFace());
    result->impl_ = std::move(impl);
    result->metrics_ = m;
    return result;
}

const GlyphImage& FontFace::Glyph(uint32_t codepoint) {
    auto cached = glyphs_.find(codepoint);
    if (cached != glyphs_.end()) return cached->second;
    // The entry is stored before loading, so a glyph that fails is cached as well and not retried.
    // References into an unordered_map survive rehashing, so returned images stay valid as long as
    // the face.
    GlyphImage& g = glyphs_[codepoint];

    FT_Face face = impl_->face;
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    g.exists = index != 0;
    g.index = index;
    // Embedded bitmaps are skipped so that the size, slant and emboldening act on outlines.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (impl_->mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    int extra = 0;
    if (impl_->emboldenSynth && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline units are 1/64 pixel, so 64 thickens by one pixel horizontally, matched by one
        // extra pixel of advance. This must precede rendering, which replaces the outline with a
        // bitmap.
        FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        extra = 1;
    }
    // Rounds 26.6 fixed point to the nearest pixel: 480 (7.5 pixels) gives 512 >> 6 = 8. It is set
    // before rendering, so a glyph that fails to render still moves the pen.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6) + extra;
    if (FT_Render_Glyph(slot, impl_->mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;

    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
    // Source rows can be padded, so they are stepped by the pitch, while the coverage rows are
    // packed at exactly the glyph's width.
    const int stride = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int r = 0; r < g.rows; ++r) {
        const uint8_t* row = bm.buffer + static_cast<size_t>(bm.pitch >= 0 ? r : g.rows - 1 - r) * stride;
        uint8_t* out = &g.coverage[static_cast<size_t>(r) * g.width];
        for (int c = 0; c < g.width; ++c) {
            // Mono rows hold eight pixels per byte, leftmost in the high bit: column 10 is byte 1,
            // mask 0x20. Expanding them to 0 or 255 gives both render modes the same coverage
            // format.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                out[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[c] = row[c];
        }
    }
    return g;
}

}  // namespace platform::gdi
