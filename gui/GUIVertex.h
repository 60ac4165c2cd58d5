// The vertex every window of the GUI draws with: position, colour and one
// pair of texture coordinates (24 bytes, vertex format 0x142).
#pragma once

#include "platform/d3d8.h"

struct GUI_VERTEX {
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    float x, y, z;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(GUI_VERTEX) == 24, "GUI_VERTEX is the 24-byte record of format 0x142");
static_assert(GUI_VERTEX::FVF == 0x142, "GUI_VERTEX is position, diffuse and one texture pair");

inline void setGUI_VERTEX(GUI_VERTEX* vertex, float x, float y, float z, DWORD colour, float u, float v) {
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    vertex->colour = colour;
    vertex->u = u;
    vertex->v = v;
}
