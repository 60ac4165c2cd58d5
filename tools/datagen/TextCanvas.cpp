/*
 * Draws text through GDI into a 32-bit DIB section and reads it back pixel by pixel. The
 * constructor makes the device context and bitmap once; a font set afterwards stays selected for
 * measuring and drawing alike. Drawn text adds up on the canvas until it is cleared.
 */
#include "tools/datagen/TextCanvas.h"

#include <algorithm>

namespace datagen {

TextCanvas::TextCanvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap, so bits_ is valid only as long as bitmap_ exists.
    bitmap_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    if (dc_ && bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_TOP | TA_LEFT);
    Clear();
}

TextCanvas::~TextCanvas() {
    // The context's own objects go back in first, because GDI objects must not be deleted while
    // selected into a device context.
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (font_) DeleteObject(font_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

bool TextCanvas::SetFont(const char* face, int height, int weight) {
    HFONT font = CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!font) return false;
    HGDIOBJ previous = SelectObject(dc_, font);
    // Only the first font replaced is the context's own; later ones were made here and are deleted
    // once deselected.
    if (!oldFont_) oldFont_ = previous;
    if (font_) DeleteObject(font_);
    font_ = font;
    return true;
}

SIZE TextCanvas::Extent(const std::string& text) const {
    SIZE size{0, 0};
    GetTextExtentPoint32(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

TEXTMETRIC TextCanvas::Metrics() const {
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    return tm;
}

bool TextCanvas::HasGlyph(unsigned char c) const {
    const char text[1] = {static_cast<char>(c)};
    WORD index = 0xFFFF;
    return GetGlyphIndices(dc_, text, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
}

void TextCanvas::Clear() {
    if (bits_) std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, 0u);
}

void TextCanvas::Draw(int x, int y, const std::string& text) {
    ExtTextOut(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

uint8_t TextCanvas::Coverage(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // White on black gives three equal channels, so the low byte alone is the coverage.
    return static_cast<uint8_t>(bits_[static_cast<size_t>(y) * width_ + x] & 0xFF);
}

}  // namespace datagen
