// Glyph texture made with GDI at start, then text drawn as textured quads.
#include "engine/GameFont.h"

#include "engine/D3DClass.h"
#include "engine/RenderStateBlock.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>

namespace {

// What the font's vertex buffer holds: position, colour, one texture pair.
struct GlyphVertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};
// The size is also the stream stride, and the field order must match FVF: 12 bytes of position, 4
// of colour and 8 of texture coordinates make 24.
static_assert(sizeof(GlyphVertex) == GameFont::VERTEX_SIZE);

// Two separate triangles per glyph, without an index buffer, so one fill of the 300-vertex buffer
// holds 50 glyphs.
constexpr UINT kVerticesPerGlyph = 6;

// Texture side by point size: small fonts fit in 256 texels, large ones need more.
DWORD TextureSizeFor(DWORD height) {
    if (height < 21) return 256;
    if (height <= 40) return 512;
    return 1024;
}

// Only white is stored; GDI's anti-aliasing becomes a 4-bit alpha.
WORD TexelFromPixel(uint32_t pixel) {
    // White on black gives equal channels, so the lowest byte serves as coverage. 0x80 becomes
    // alpha 8 and texel 0x8FFF; anything below 0x10 becomes 0, fully transparent.
    const WORD a = WORD((pixel & 0xFF) >> 4);
    return a > 0 ? WORD((a << 12) | 0x0FFF) : 0;
}

// A memory context with a square top-down 32-bit section, white text on
// black; the font and the section are freed with it.
class GlyphCanvas {
public:
    explicit GlyphCanvas(int side) : side(side) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the section top-down, so row 0 is the top row, as in the
        // texture. At 32 bits a pixel the rows have no padding, which lets Row step by side alone.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SetMapMode(dc, MM_TEXT);
    }
    ~GlyphCanvas() {
        // GDI does not properly delete an object still selected into a context, so the old ones go
        // back first. They are null unless SelectFont got as far as selecting.
        if (oldFont) SelectObject(dc, oldFont);
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(dc);
    }
    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

    int DotsPerInch() const { return GetDeviceCaps(dc, LOGPIXELSY); }

    // The face, or "arial" when it cannot be made; false when neither can.
    bool SelectFont(int fontHeight, int weight, DWORD italic, const char* face) {
        auto makeFont = [&](const char* name) {
            return CreateFont(fontHeight, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, name);
        };
        font = makeFont(face);
        if (!font) font = makeFont("arial");
        // Failures from the constructor surface here too, before anything is selected; the
        // destructor then frees whatever was made.
        if (!dc || !bitmap || !bits || !font) return false;
        oldBitmap = SelectObject(dc, bitmap);
        oldFont = SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextAlign(dc, TA_TOP);
        return true;
    }
    SIZE Extent(char c) {
        SIZE size{};
        GetTextExtentPoint32(dc, &c, 1, &size);
        return size;
    }
    // Opaque: the glyph's cell is cleared to black under it.
    void Draw(int x, int y, char c) { ExtTextOut(dc, x, y, ETO_OPAQUE, nullptr, &c, 1, nullptr); }
    const uint32_t* Row(int row) const { return static_cast<const uint32_t*>(bits) + size_t(row) * side; }

private:
    int side;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldFont = nullptr;
};

// Takes (x, y) as the lower left corner with y up, while texture v runs down, so the cell's bottom
// coordinate goes with y and its top with y + h. Both triangles share the diagonal from lower left
// to upper right and wind the same way.
void PutGlyph(GlyphVertex* v, float x, float y, float w, float h, DWORD colour, const float* cell) {
    const float l = cell[0], t = cell[1], r = cell[2], b = cell[3];
    v[0] = {x, y, 1.0f, colour, l, b};
    v[1] = {x, y + h, 1.0f, colour, l, t};
    v[2] = {x + w, y + h, 1.0f, colour, r, t};
    v[3] = {x, y, 1.0f, colour, l, b};
    v[4] = {x + w, y + h, 1.0f, colour, r, t};
    v[5] = {x + w, y, 1.0f, colour, r, b};
}

}  // namespace

GameFont::GameFont(const char* name, DWORD height, DWORD flags) : height(height), flags(flags) {
    faceName[0] = '\0';
    if (name) {
        strncpy(faceName, name, sizeof(faceName) - 1);
        faceName[sizeof(faceName) - 1] = '\0';
    }
    renderStates = {
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_ZENABLE, FALSE},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    };
    // Colour comes wholly from the vertex and the texture supplies just the mask: alpha is vertex
    // alpha times texel alpha, so texel alpha 8 of 15 under an opaque colour covers about 53%.
    textureStageStates = {
        TextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        TextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
        TextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE),
        TextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        TextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
    };
}

GameFont::~GameFont() {
    if (vertexBuffer) vertexBuffer->Release();
    if (texture) texture->Release();
}

IDirect3DDevice8* GameFont::Device() const { return d3d ? d3d->GetDevice(adapter) : nullptr; }

const float* GameFont::GetGlyph(unsigned char code) const {
    static const float none[4] = {0, 0, 0, 0};
    return HasGlyph(code) ? glyphs[code - FIRST_CODE] : none;
}

// Taken from the cell of the space, the first entry; GDI reports the same height for each
// character of a font. The result is 0 while the table is still cleared.
float GameFont::LineHeight() const {
    const float* space = glyphs[0];
    return (space[3] - space[1]) * float(textureHeight);
}

// Resets the units to 1, so SetViewPort has to be called after this for text to have its pixel
// size. The vertex buffer is not made here but in OnLostDevice, and DrawTextA fails until both
// have been done.
long GameFont::Initialise(D3DClass* display, unsigned int adapterNumber) {
    d3d = display;
    adapter = adapterNumber;
    textScale = unitX = unitY = 1.0f;
    IDirect3DDevice8* device = Device();
    if (!device) return E_FAIL;

    DWORD size = TextureSizeFor(height);
    D3DCAPS8 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureWidth < size) {
        // A height of 30 asks for 512 texels; on a device limited to 256 the scale becomes 0.5,
        // and measuring and drawing later divide by it.
        textScale = float(caps.MaxTextureWidth) / float(size);
        size = caps.MaxTextureWidth;
    }
    textureWidth = textureHeight = size;

    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    // Cleared before the texture is made, so a failed creation leaves zero-sized cells rather than
    // coordinates into the released texture.
    memset(glyphs, 0, sizeof(glyphs));
    HRESULT hr = device->CreateTexture(size, size, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture);
    if (FAILED(hr)) {
        texture = nullptr;
        return hr;
    }
    return RasteriseGlyphs();
}

long GameFont::RasteriseGlyphs() {
    // A device that holds only a smaller texture gets the glyphs at a lower
    // resolution; DrawTextA scales them back up.
    GlyphCanvas canvas{int(textureWidth)};
    // Scaling the resolution shrinks the font with the texture: 30 points at 96 dots per inch are
    // 40 pixels, but at a scale of 0.5 the 48 dots give 20.
    const int dotsPerInch = int(float(canvas.DotsPerInch()) * textScale);
    if (!canvas.SelectFont(-MulDiv(int(height), dotsPerInch, 72), (flags & BOLD) ? FW_BOLD : FW_NORMAL,
                           (flags & ITALIC) ? TRUE : FALSE, faceName))
        return E_FAIL;

    const int side = int(textureWidth);
    int x = 0, y = 0;
    for (unsigned code = FIRST_CODE; code <= LAST_CODE; ++code) {
        const char c = char(code);
        const SIZE extent = canvas.Extent(c);
        // Cells are packed left to right with one spare texel between them, which keeps linear
        // filtering from picking up a neighbour. With side 256 and x = 240, a width of 15 still
        // fits (256) and 16 starts a new row (257).
        if (x + extent.cx + 1 > side) {
            x = 0;
            y += extent.cy + 1;
        }
        canvas.Draw(x, y, c);
        float* cell = glyphs[code - FIRST_CODE];
        // Stored as fractions of the side, without the spare texel: x = 64 and width 16 in 256
        // texels give 0.25 to 0.3125. Multiplying by the texture size gets the texels back.
        cell[0] = float(x) / float(side);
        cell[1] = float(y) / float(side);
        cell[2] = float(x + extent.cx) / float(side);
        cell[3] = float(y + extent.cy) / float(side);
        x += extent.cx + 1;
    }

    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    for (int row = 0; row < side; ++row) {
        const uint32_t* pixels = canvas.Row(row);
        // Pitch is in bytes and may exceed the width of a row, so the row address is computed on a
        // byte pointer before the cast.
        WORD* texels = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + size_t(row) * locked.Pitch);
        for (int column = 0; column < side; ++column) texels[column] = TexelFromPixel(pixels[column]);
    }
    texture->UnlockRect(0);
    return 0;
}

long GameFont::OnLostDevice() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    IDirect3DDevice8* device = Device();
    if (!device) return E_FAIL;
    // A dynamic buffer cannot live in the managed pool, so unlike the texture it does not survive
    // a device reset and has to be made again. This call also makes the first one.
    HRESULT hr = device->CreateVertexBuffer(VERTEX_COUNT * VERTEX_SIZE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                            D3DPOOL_DEFAULT, &vertexBuffer);
    if (FAILED(hr)) vertexBuffer = nullptr;
    return hr;
}

void GameFont::SetViewPort(const D3DVIEWPORT8& viewport) {
    // One texel then covers one pixel at scale 1: in a viewport 640 wide, a 16-texel glyph is
    // 0.025 units wide.
    unitX = 1.0f / float(viewport.Width);
    unitY = 1.0f / float(viewport.Height);
}

long GameFont::SetTexture() {
    IDirect3DDevice8* device = Device();
    if (!device) return E_FAIL;
    return device->SetTexture(0, texture);
}

long GameFont::GetTextExtent(const char* text, D3DXVECTOR2* size) {
    if (!text || !size) return E_FAIL;
    const float lineHeight = LineHeight();
    // The height starts at one line, so an empty string measures one line and "a\n" two. The width
    // is raised glyph by glyph, so a last line without a newline counts as well.
    float width = 0.0f, total = lineHeight, line = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            total += lineHeight;
            line = 0.0f;
        } else if (HasGlyph(*p)) {
            const float* cell = glyphs[*p - FIRST_CODE];
            line += (cell[2] - cell[0]) * float(textureWidth);
            width = std::max(width, line);
        }
    }
    // In the units DrawTextA draws in, so that what is measured is what is drawn.
    size->x = width * unitX / textScale;
    size->y = total * unitY / textScale;
    return 0;
}

// The caller binds the glyph texture with SetTexture beforehand. Null text is a success that draws
// nothing, but a missing device, state manager or vertex buffer is reported first.
long GameFont::DrawTextA(float x, float y, DWORD colour, const char* text, float scaleX, float scaleY) {
    IDirect3DDevice8* device = Device();
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(adapter) : nullptr;
    if (!device || !states || !vertexBuffer) return E_FAIL;
    if (!text) return 0;

    device->SetVertexShader(FVF);
    device->SetPixelShader(0);
    device->SetStreamSource(0, vertexBuffer, VERTEX_SIZE);
    RenderStateBlock block(states, renderStates, textureStageStates);

    const float startX = x;
    // Dividing by textScale undoes the smaller rasterisation: a 20-texel line at textScale 0.5 in
    // a viewport 480 high steps 40 pixels, about 0.083 units.
    const float lineStep = LineHeight() * scaleY * unitY / textScale;
    BYTE* data = nullptr;
    GlyphVertex* vertices = nullptr;
    // Discarding gives fresh memory, so earlier draws still queued on this buffer keep their
    // vertices. If the lock fails, the loop is skipped and the call still returns 0.
    if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data)
        vertices = reinterpret_cast<GlyphVertex*>(data);
    UINT used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && vertices; ++p) {
        if (*p == '\n') {
            x = startX;
            y += lineStep;
            continue;
        }
        if (!HasGlyph(*p)) continue;
        const float* cell = glyphs[*p - FIRST_CODE];
        const float w = (cell[2] - cell[0]) * float(textureWidth) * scaleX * unitX / textScale;
        const float h = (cell[3] - cell[1]) * float(textureHeight) * scaleY * unitY / textScale;
        // A space takes no vertices but still advances x below.
        if (*p != ' ') {
            PutGlyph(vertices + used, x, y, w, h, colour, cell);
            // After 49 glyphs used is 294 and one more fits exactly; after the 50th it is 300, so
            // the batch goes out as 100 triangles.
            used += kVerticesPerGlyph;
            // A full buffer is drawn and refilled, never written past.
            if (used + kVerticesPerGlyph > VERTEX_COUNT) {
                vertexBuffer->Unlock();
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, used / 3);
                used = 0;
                // Cleared so that a failed relock ends the loop, dropping the remaining text, and
                // skips the unlock after it.
                vertices = nullptr;
                if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data)
                    vertices = reinterpret_cast<GlyphVertex*>(data);
            }
        }
        x += w;
    }
    if (vertices) {
        vertexBuffer->Unlock();
        // Nothing is pending when the text held no visible glyph or the last one had just filled
        // the buffer.
        if (used > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, used / 3);
    }
    return 0;
}
