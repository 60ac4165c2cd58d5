/*
 * Chooses a texture format that the device can take in place of one it may refuse. The caller
 * passes the test as a function, so nothing here talks to the device. NearestAccepted tries the
 * wanted format first and then walks a fixed list of substitutes, whose order expresses the
 * preference.
 */
#include "platform/d3dx/texture_format.h"

#include "platform/d3dx/pixels.h"

#include <vector>

namespace platform::d3dx {

D3DFORMAT WithAlpha(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_P8: return D3DFMT_A8R8G8B8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
    case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
    case D3DFMT_R3G3B2: return D3DFMT_A8R3G3B2;
    case D3DFMT_L8: return D3DFMT_A8L8;
    default: return format;
    }
}

namespace {

// The order of each list is the order of trial. Formats with alpha still end in ones without it,
// so a texture may lose its alpha rather than fail to load.
std::vector<D3DFORMAT> NearFormats(D3DFORMAT wanted) {
    switch (wanted) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_P8:
    case D3DFMT_L8:
        return {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_R3G3B2:
        return {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8,
                D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4};
    case D3DFMT_A1R5G5B5:
    // DXT1 carries at most one bit of alpha, so it shares the list of the 1555 format.
    case D3DFMT_DXT1:
        return {D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8,
                D3DFMT_R5G6B5, D3DFMT_R8G8B8};
    case D3DFMT_A4R4G4B4:
        return {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5,
                D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    default:  // 32-bit and 8-bit alpha layouts, DXT3 and DXT5
        return {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
                D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    }
}

}  // namespace

D3DFORMAT NearestAccepted(D3DFORMAT wanted, const std::function<bool(D3DFORMAT)>& accepted) {
    // An unknown format is not offered to the test, but its substitutes from the default list
    // still are.
    if (IsKnownFormat(wanted) && accepted(wanted)) return wanted;
    for (D3DFORMAT f : NearFormats(wanted))
        if (accepted(f)) return f;
    return D3DFMT_UNKNOWN;
}

}  // namespace platform::d3dx
