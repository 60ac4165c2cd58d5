// A line of text on the screen through the D3DX text font: 12-point-style
// "Arial" sized by the screen's dots per inch, drawn top left from a point in
// one fixed colour. Without a device or font it draws nothing.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8.h"

class Direct3DTextWriter {
public:
    // The device is not referenced; it must outlive the writer.
    Direct3DTextWriter(IDirect3DDevice8* device, int pointSize);
    virtual ~Direct3DTextWriter();

    Direct3DTextWriter(const Direct3DTextWriter&) = delete;
    Direct3DTextWriter& operator=(const Direct3DTextWriter&) = delete;

    // Draws the text in the rectangle from (x, y) to (640, 480).
    virtual void DisplayText(const char* text, int x, int y);

    static constexpr D3DCOLOR TEXT_COLOUR = 0xFFFF6464;

protected:
    IDirect3DDevice8* device;
    ID3DXFont* font = nullptr;
    RECT rect{0, 0, 0, 0};
};
