// The GUI's text font: the printable ASCII characters (32 to 126) of a
// typeface, rasterised once with GDI into one white texture with a 4-bit
// alpha mask, and strings drawn from it as one quad per glyph through a
// dynamic buffer of 300 vertices. Sizes are in GUI units: texels times
// 1 / viewport width and 1 / viewport height, y up, so text keeps its pixel
// size on screen. Other codes (control characters, 127 and above) draw and
// count nothing. Main thread only.
#pragma once

#include "engine/RenderStateManager.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <vector>

class D3DClass;

class GameFont {
public:
    // Bits of the flags.
    enum : DWORD { BOLD = 1, ITALIC = 2 };

    // The name is copied (at most 79 characters).
    GameFont(const char* faceName, DWORD height, DWORD flags);
    ~GameFont();

    GameFont(const GameFont&) = delete;
    GameFont& operator=(const GameFont&) = delete;

    // Makes the glyph texture: 0, the device's code when the texture cannot be
    // made, E_FAIL without a device or when no font can be created (the font
    // then has no glyphs and draws nothing).
    long Initialise(D3DClass* d3d, unsigned int adapter);
    // Makes the vertex buffer anew: 0 or the device's code.
    long OnLostDevice();
    void SetViewPort(const D3DVIEWPORT8& viewport);
    // Binds the glyph texture to stage 0; DrawTextA does not bind it itself.
    long SetTexture();

    // The width of the widest line and the height of all lines, in GUI units,
    // as DrawTextA draws them at scale 1.
    long GetTextExtent(const char* text, D3DXVECTOR2* size);
    // (x, y) is the lower left corner of the first glyph; each newline starts
    // the next line one line height higher.
    long DrawTextA(float x, float y, DWORD colour, const char* text, float scaleX, float scaleY);

    // What Initialise made, for the GUI's own checks.
    IDirect3DTexture8* GetTexture() const { return texture; }
    DWORD GetTextureWidth() const { return textureWidth; }
    DWORD GetTextureHeight() const { return textureHeight; }
    float GetTextScale() const { return textScale; }
    // Left, top, right and bottom texture coordinates of a glyph's cell; all 0
    // for a code without a glyph.
    const float* GetGlyph(unsigned char code) const;

    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
    static constexpr UINT VERTEX_COUNT = 300;
    static constexpr UINT VERTEX_SIZE = 24;

private:
    static constexpr unsigned FIRST_CODE = 32;
    static constexpr unsigned LAST_CODE = 126;
    static constexpr unsigned TABLE_SIZE = 96;

    static bool HasGlyph(unsigned char code) { return code >= FIRST_CODE && code <= LAST_CODE; }
    IDirect3DDevice8* Device() const;
    // Rasterises the glyphs into the texture and fills the table.
    long RasteriseGlyphs();
    // The height of one line in texels.
    float LineHeight() const;

    char faceName[80];
    DWORD height;
    DWORD flags;
    D3DClass* d3d = nullptr;
    unsigned int adapter = 0;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    DWORD textureWidth = 0;
    DWORD textureHeight = 0;
    float textScale = 1.0f;
    float unitX = 1.0f;
    float unitY = 1.0f;
    float glyphs[TABLE_SIZE][4] = {};
    std::vector<RenderState> renderStates;
    std::vector<TextureStageState> textureStageStates;
};
