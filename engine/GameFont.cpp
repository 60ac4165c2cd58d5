// Glyph texture made with GDI at start, then text drawn as textured quads.
#include "engine/GameFont.h"

#include "engine/D3DClass.h"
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
static_assert(sizeof(GlyphVertex) == GameFont::VERTEX_SIZE);

constexpr UINT kVerticesPerGlyph = 6;

// Texture side by point size: small fonts fit in 256 texels, large ones need more.
DWORD TextureSizeFor(DWORD height) {
    if (height < 21) return 256;
    if (height <= 40) return 512;
    return 1024;
}

// Only white is stored; GDI's anti-aliasing becomes a 4-bit alpha.
WORD TexelFromPixel(uint32_t pixel) {
    const WORD a = WORD((pixel & 0xFF) >> 4);
    return a > 0 ? WORD((a << 12) | 0x0FFF) : 0;
}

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

float GameFont::LineHeight() const {
    const float* space = glyphs[0];
    return (space[3] - space[1]) * float(textureHeight);
}

long GameFont::Initialise(D3DClass* display, unsigned int adapterNumber) {
    d3d = display;
    adapter = adapterNumber;
    textScale = unitX = unitY = 1.0f;
    IDirect3DDevice8* device = Device();
    if (!device) return E_FAIL;

    DWORD size = TextureSizeFor(height);
    D3DCAPS8 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureWidth < size) {
        textScale = float(caps.MaxTextureWidth) / float(size);
        size = caps.MaxTextureWidth;
    }
    textureWidth = textureHeight = size;

    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    memset(glyphs, 0, sizeof(glyphs));
    HRESULT hr = device->CreateTexture(size, size, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture);
    if (FAILED(hr)) {
        texture = nullptr;
        return hr;
    }
    return RasteriseGlyphs();
}

long GameFont::RasteriseGlyphs() {
    const int width = int(textureWidth), rows = int(textureHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;  // top-down, as the texture's rows run
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SetMapMode(dc, MM_TEXT);

    // A device that holds only a smaller texture gets the glyphs at a lower
    // resolution; DrawTextA scales them back up.
    const int dotsPerInch = int(float(GetDeviceCaps(dc, LOGPIXELSY)) * textScale);
    const int fontHeight = -MulDiv(int(height), dotsPerInch, 72);
    const int weight = (flags & BOLD) ? FW_BOLD : FW_NORMAL;
    const DWORD italic = (flags & ITALIC) ? TRUE : FALSE;
    auto makeFont = [&](const char* face) {
        return CreateFont(fontHeight, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
    };
    HFONT font = makeFont(faceName);
    if (!font) font = makeFont("arial");
    if (!font || !bitmap || !bits) {
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(dc);
        return E_FAIL;
    }

    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP);

    int x = 0, y = 0;
    for (unsigned code = FIRST_CODE; code <= LAST_CODE; ++code) {
        const char c = char(code);
        SIZE extent{};
        GetTextExtentPoint32(dc, &c, 1, &extent);
        if (x + extent.cx + 1 > width) {
            x = 0;
            y += extent.cy + 1;
        }
        ExtTextOut(dc, x, y, ETO_OPAQUE, nullptr, &c, 1, nullptr);
        float* cell = glyphs[code - FIRST_CODE];
        cell[0] = float(x) / float(width);
        cell[1] = float(y) / float(rows);
        cell[2] = float(x + extent.cx) / float(width);
        cell[3] = float(y + extent.cy) / float(rows);
        x += extent.cx + 1;
    }

    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        const uint32_t* pixels = static_cast<const uint32_t*>(bits);
        for (int row = 0; row < rows; ++row) {
            WORD* texels = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + size_t(row) * locked.Pitch);
            for (int column = 0; column < width; ++column)
                texels[column] = TexelFromPixel(pixels[size_t(row) * width + column]);
        }
        texture->UnlockRect(0);
    }

    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return SUCCEEDED(hr) ? 0 : hr;
}

long GameFont::OnLostDevice() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    IDirect3DDevice8* device = Device();
    if (!device) return E_FAIL;
    HRESULT hr = device->CreateVertexBuffer(VERTEX_COUNT * VERTEX_SIZE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                            D3DPOOL_DEFAULT, &vertexBuffer);
    if (FAILED(hr)) vertexBuffer = nullptr;
    return hr;
}

void GameFont::SetViewPort(const D3DVIEWPORT8& viewport) {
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

long GameFont::DrawTextA(float x, float y, DWORD colour, const char* text, float scaleX, float scaleY) {
    IDirect3DDevice8* device = Device();
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(adapter) : nullptr;
    if (!device || !states || !vertexBuffer) return E_FAIL;
    if (!text) return 0;

    device->SetVertexShader(FVF);
    device->SetPixelShader(0);
    device->SetStreamSource(0, vertexBuffer, VERTEX_SIZE);
    states->PushRenderStateBlock(renderStates);
    states->PushTextureStageStateBlock(textureStageStates);

    const float startX = x;
    const float lineStep = LineHeight() * scaleY * unitY / textScale;
    BYTE* data = nullptr;
    GlyphVertex* vertices = nullptr;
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
        if (*p != ' ') {
            PutGlyph(vertices + used, x, y, w, h, colour, cell);
            used += kVerticesPerGlyph;
            // A full buffer is drawn and refilled, never written past.
            if (used + kVerticesPerGlyph > VERTEX_COUNT) {
                vertexBuffer->Unlock();
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, used / 3);
                used = 0;
                vertices = nullptr;
                if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data)
                    vertices = reinterpret_cast<GlyphVertex*>(data);
            }
        }
        x += w;
    }
    if (vertices) {
        vertexBuffer->Unlock();
        if (used > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, used / 3);
    }

    states->PopRenderStateBlock();
    states->PopTextureStageStateBlock();
    return 0;
}
