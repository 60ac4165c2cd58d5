// ID3DXFont over the layer's GDI text: each DrawTextA lays its lines out with
// the GDI font, rasterises the visible part into a section, copies that into
// the font's texture as white with the coverage as alpha, and draws it as one
// pre-transformed quad in the caller's colour.
#include "platform/d3dx/font_states.h"
#include "platform/d3dx8.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::d3dx::FontDrawStates;

// The field order and the 28-byte size must match kQuadFVF: position with rhw, then diffuse, then
// one pair of texture coordinates. DrawQuad passes sizeof(QuadVertex) as the stride.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr LONG kMaxSide = 4096;  // the largest picture one call draws

struct Line {
    std::string text;
    LONG width = 0;
    LONG x = 0;  // left edge in target pixels
};

// Doubles from 1, so 0 and 1 give 1 and 300 gives 512. n must not exceed 2^31, or p would wrap to
// 0 and the loop would not end; DrawTextA limits the sides to kMaxSide first.
UINT PowerOfTwoAtLeast(UINT n) {
    UINT p = 1;
    while (p < n) p <<= 1;
    return p;
}

class Font final : public ID3DXFont {
public:
    // Takes over the GDI font and the DC, which the destructor frees, and holds its own reference
    // to the device. The font stays selected for the object's life, since Layout and Rasterise
    // measure and draw through this DC.
    Font(IDirect3DDevice8* device, const LOGFONT& logFont, HFONT font, HDC dc)
        : device_(device), logFont_(logFont), font_(font), dc_(dc) {
        device_->AddRef();
        oldFont_ = SelectObject(dc_, font_);
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        lineHeight_ = std::max<LONG>(tm.tmHeight, 1);
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetDevice(IDirect3DDevice8** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = device_;
        device_->AddRef();
        return D3D_OK;
    }
    HRESULT GetLogFont(LOGFONT* logFont) override {
        if (!logFont) return D3DERR_INVALIDCALL;
        *logFont = logFont_;
        return D3D_OK;
    }
    HRESULT Begin() override {
        // Pairs may nest: the outermost Begin applies the states and its matching End restores
        // them.
        if (begun_++ == 0) states_.Apply(device_);
        return D3D_OK;
    }
    HRESULT End() override {
        if (begun_ == 0) return D3DERR_INVALIDCALL;
        if (--begun_ == 0) states_.Restore();
        return D3D_OK;
    }
    // The texture is managed: nothing is lost with the device.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    INT DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR colour) override;

private:
    // Private, so that deletion goes through Release. Restoring here covers a font released
    // between Begin and End. The old font goes back into the DC first because GDI does not delete
    // a font that is still selected, and the device reference is dropped last.
    ~Font() override {
        states_.Restore();
        if (texture_) texture_->Release();
        SelectObject(dc_, oldFont_);
        DeleteObject(font_);
        DeleteDC(dc_);
        device_->Release();
    }

    std::vector<Line> Layout(const char* text, size_t length, DWORD format);
    bool Rasterise(const std::vector<Line>& lines, const RECT& box, LONG top);
    void DrawQuad(const RECT& box, D3DCOLOR colour);

    std::atomic<ULONG> refs_{1};
    IDirect3DDevice8* device_;
    LOGFONT logFont_;
    HFONT font_;
    HDC dc_;
    HGDIOBJ oldFont_ = nullptr;
    LONG lineHeight_ = 1;
    // Depth of open Begin calls; while it is above 0, DrawTextA leaves the states alone.
    int begun_ = 0;
    FontDrawStates states_;
    IDirect3DTexture8* texture_ = nullptr;
    UINT textureWidth_ = 0;
    UINT textureHeight_ = 0;
};

// Lines broken at CR, LF and CR LF (not with DT_SINGLELINE), each measured.
std::vector<Line> Font::Layout(const char* text, size_t length, DWORD format) {
    // There is at least one line, even for empty text, so DrawTextA may read lines[0] and an empty
    // string is one line high.
    std::vector<Line> lines(1);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // The break character is dropped without a space in its place: "a\nb" becomes "ab".
            if (format & DT_SINGLELINE) continue;
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        lines.back().text.push_back(c);
    }
    for (Line& line : lines) {
        SIZE size{};
        if (!line.text.empty() && GetTextExtentPoint32(dc_, line.text.data(), int(line.text.size()), &size))
            line.width = size.cx;
    }
    return lines;
}

// Draws the lines that fall in the box into a section of the box's size and
// copies it into the texture: white, alpha from the coverage.
bool Font::Rasterise(const std::vector<Line>& lines, const RECT& box, LONG top) {
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    // The texture is kept between calls and neither side shrinks: with 256 x 32 in place, a 300 x
    // 20 box asks for 512 x 32.
    if (!texture_ || textureWidth_ < UINT(width) || textureHeight_ < UINT(height)) {
        if (texture_) texture_->Release();
        texture_ = nullptr;
        const UINT w = std::max(textureWidth_, PowerOfTwoAtLeast(UINT(width)));
        const UINT h = std::max(textureHeight_, PowerOfTwoAtLeast(UINT(height)));
        if (FAILED(device_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_))) {
            texture_ = nullptr;
            textureWidth_ = textureHeight_ = 0;
            return false;
        }
        textureWidth_ = w;
        textureHeight_ = h;
    }

    BITMAPINFO info{};
    // The negative height puts row 0 at the top, as in the texture. At 32 bits a pixel the rows
    // have no padding, so the copy below can index by y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return false;
    HGDIOBJ oldBitmap = SelectObject(dc_, bitmap);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_TOP | TA_LEFT);
    for (size_t i = 0; i < lines.size(); ++i) {
        const LONG y = top + LONG(i) * lineHeight_;
        if (y + lineHeight_ <= box.top || y >= box.bottom || lines[i].text.empty()) continue;
        ExtTextOut(dc_, lines[i].x - box.left, y - box.top, 0, nullptr, lines[i].text.data(),
                   UINT(lines[i].text.size()), nullptr);
    }

    D3DLOCKED_RECT locked{};
    const bool filled = SUCCEEDED(texture_->LockRect(0, &locked, nullptr, 0));
    if (filled) {
        const uint32_t* pixels = static_cast<const uint32_t*>(bits);
        for (LONG y = 0; y < height; ++y) {
            // Rows are stepped by Pitch, in bytes, because the texture may be wider than the box.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch);
            // White text has equal channels, so the low byte serves as coverage: 0x00808080
            // becomes 0x80FFFFFF. Texels outside the box keep what they held.
            for (LONG x = 0; x < width; ++x) row[x] = ((pixels[size_t(y) * width + x] & 0xFF) << 24) | 0x00FFFFFF;
        }
        texture_->UnlockRect(0);
    }
    SelectObject(dc_, oldBitmap);
    DeleteObject(bitmap);
    return filled;
}

void Font::DrawQuad(const RECT& box, D3DCOLOR colour) {
    const float l = float(box.left), t = float(box.top), r = float(box.right), b = float(box.bottom);
    // The quad covers just the filled corner of the texture: a box 300 wide in a texture 512 wide
    // ends at u = 0.586.
    const float u = float(box.right - box.left) / float(textureWidth_);
    const float v = float(box.bottom - box.top) / float(textureHeight_);
    const QuadVertex quad[4] = {
        {l, t, 0.0f, 1.0f, colour, 0.0f, 0.0f},
        {r, t, 0.0f, 1.0f, colour, u, 0.0f},
        {l, b, 0.0f, 1.0f, colour, 0.0f, v},
        {r, b, 0.0f, 1.0f, colour, u, v},
    };
    device_->SetTexture(0, texture_);
    device_->SetVertexShader(kQuadFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

INT Font::DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR colour) {
    if (!text || !rect) return 0;
    const size_t length = count < 0 ? strlen(text) : strnlen(text, size_t(count));
    std::vector<Line> lines = Layout(text, length, format);
    LONG blockWidth = 0;
    for (const Line& line : lines) blockWidth = std::max(blockWidth, line.width);
    const LONG blockHeight = LONG(lines.size()) * lineHeight_;
    // Measures without drawing; left and top stay as given. Two lines of 16 with top 10 set bottom
    // to 42 and return 32.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + blockWidth;
        rect->bottom = rect->top + blockHeight;
        return blockHeight;
    }

    // DT_BOTTOM wins over DT_VCENTER. Centring a block of 132 in a rectangle from 0 to 100 gives
    // top -16, so it overhangs both edges equally.
    LONG top = rect->top;
    if (format & DT_BOTTOM)
        top = rect->bottom - blockHeight;
    else if (format & DT_VCENTER)
        top = rect->top + (rect->bottom - rect->top - blockHeight) / 2;
    for (Line& line : lines) {
        if (format & DT_CENTER)
            line.x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if (format & DT_RIGHT)
            line.x = rect->right - line.width;
        else
            line.x = rect->left;
    }

    // Only what can be seen is rasterised: the text's box within the
    // rectangle (unless unclipped) and the viewport.
    RECT box{lines[0].x, top, lines[0].x, top + blockHeight};
    for (const Line& line : lines) {
        box.left = std::min(box.left, line.x);
        box.right = std::max(box.right, line.x + line.width);
    }
    if (!(format & DT_NOCLIP)) {
        box.left = std::max(box.left, rect->left);
        box.top = std::max(box.top, rect->top);
        box.right = std::min(box.right, rect->right);
        box.bottom = std::min(box.bottom, rect->bottom);
    }
    D3DVIEWPORT8 viewport{};
    device_->GetViewport(&viewport);
    // The viewport limits the box even with DT_NOCLIP. Left and top are settled first because the
    // kMaxSide limit counts from them.
    box.left = std::max(box.left, LONG(viewport.X));
    box.top = std::max(box.top, LONG(viewport.Y));
    box.right = std::min({box.right, LONG(viewport.X + viewport.Width), box.left + kMaxSide});
    box.bottom = std::min({box.bottom, LONG(viewport.Y + viewport.Height), box.top + kMaxSide});
    // Text that is wholly out of sight still reports its height.
    if (box.right <= box.left || box.bottom <= box.top) return blockHeight;

    // Outside Begin and End, the states are applied for this one call.
    if (begun_ == 0) states_.Apply(device_);
    if (Rasterise(lines, box, top)) DrawQuad(box, colour);
    if (begun_ == 0) states_.Restore();
    return blockHeight;
}

}  // namespace

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* logFont, LPD3DXFONT* font) {
    // Cleared first, so that a failure leaves the caller with null. On success the caller owns the
    // one reference the font starts with.
    if (font) *font = nullptr;
    if (!device || !logFont || !font) return D3DERR_INVALIDCALL;
    HFONT gdiFont = CreateFontIndirect(logFont);
    if (!gdiFont) return E_FAIL;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(gdiFont);
        return E_FAIL;
    }
    *font = new Font(device, *logFont, gdiFont, dc);
    return D3D_OK;
}
