// Every way the game and the tests ask for a texture (the file's defaults, the
// water texture's format, GUI pictures with one level, colour keys, sizes and
// formats of their own, a system-memory copy), so that each path of conversion,
// resizing and mip generation sees the files a test damages or a fuzzer makes.
#pragma once

#include "platform/d3dx8.h"

#include <string>

namespace testsupport {

constexpr int kLoadWays = 6;

inline HRESULT LoadAnyWay(IDirect3DDevice8* device, const std::string& path, int way, IDirect3DTexture8** texture) {
    D3DXIMAGE_INFO info{};
    switch (way % kLoadWays) {
    case 0: return D3DXCreateTextureFromFileA(device, path.c_str(), texture);
    case 1:  // the water texture
        return D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info,
                                            nullptr, texture);
    case 2:  // GUI pictures
        return D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, &info, nullptr, texture);
    case 3:
        return D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0xFF000000,
                                            &info, nullptr, texture);
    case 4:
        return D3DXCreateTextureFromFileExA(device, path.c_str(), 7, 3, D3DX_DEFAULT, 0, D3DFMT_DXT5,
                                            D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, &info, nullptr,
                                            texture);
    default:
        D3DXGetImageInfoFromFileA(path.c_str(), &info);
        return D3DXCreateTextureFromFileExA(device, path.c_str(), 4, 4, 2, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_SYSTEMMEM, D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0, &info, nullptr,
                                            texture);
    }
}

}  // namespace testsupport
