// D3DXCreateTextureFromFile(Ex) for DDS and BMP files. The texture is made
// through the device's CreateTexture and filled through LockRect; sizes,
// levels and format default to the file's, adjusted to what the device takes.
#include "platform/d3dx/dds.h"
#include "platform/d3dx/files.h"
#include "platform/d3dx/pixels.h"
#include "platform/d3dx/texture_format.h"
#include "platform/d3dx8.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace platform::d3dx;

namespace {

// A decoded file: its levels in `dataFormat`, and what the file itself holds.
struct Source {
    D3DXIMAGE_INFO info{};
    // Can differ from info.Format: a 24-bit bitmap is reported as R8G8B8 but its level is held as
    // X8R8G8B8.
    D3DFORMAT dataFormat = D3DFMT_UNKNOWN;
    std::vector<std::vector<uint8_t>> levels;
};

// Reads a little-endian number of up to four bytes. There is no bounds check here, so callers
// first make sure that the bytes exist.
uint32_t LE(const std::vector<unsigned char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= (uint32_t)b[at + i] << (8 * i);
    return v;
}

// The largest texture sides the device takes. A bitmap is decoded whole
// before it is resampled, so no side beyond these is read: whatever the
// header claims, a bitmap then costs a few times the texture it makes.
struct SideLimit {
    uint32_t width, height;
};
// The bound where no device is at hand: our devices take 4096 x 4096.
constexpr SideLimit kSidesWithoutDevice = {4096, 4096};

SideLimit DeviceSides(IDirect3DDevice8* device) {
    D3DCAPS8 caps{};
    if (FAILED(device->GetDeviceCaps(&caps)) || !caps.MaxTextureWidth || !caps.MaxTextureHeight)
        return kSidesWithoutDevice;
    return {(uint32_t)caps.MaxTextureWidth, (uint32_t)caps.MaxTextureHeight};
}

// SDL sizes its surface from the header before it reads a texel, so the
// sides are checked first, and rows that SDL reads as they are stored (every
// layout but run-length) must fit in the file. A run-length bitmap can claim
// any size in a few bytes: the device's sides are what keep its surface
// small, and its coding is only defined for 8 and 4 bits.
bool BmpSizeIsSound(const std::vector<unsigned char>& bytes, SideLimit limit) {
    constexpr size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 4) return false;
    const uint32_t infoSize = LE(bytes, kFileHeader, 4);
    int64_t w, h;
    uint32_t bits, compression = 0;
    if (infoSize == 12) {  // the old core header: 16-bit sides
        if (bytes.size() < kFileHeader + 12) return false;
        w = LE(bytes, 18, 2), h = LE(bytes, 20, 2), bits = LE(bytes, 24, 2);
    } else {
        if (bytes.size() < kFileHeader + 40) return false;
        w = (int32_t)LE(bytes, 18, 4), h = (int32_t)LE(bytes, 22, 4), bits = LE(bytes, 28, 2);
        compression = LE(bytes, 30, 4);
    }
    if (h < 0) h = -h;  // top-down
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return false;
    if (w > limit.width || h > limit.height) return false;
    constexpr uint32_t kRunLength8 = 1, kRunLength4 = 2;
    if (compression == kRunLength8) return bits == 8;
    if (compression == kRunLength4) return bits == 4;
    const size_t afterHeaders = bytes.size() - kFileHeader - std::min<size_t>(infoSize, bytes.size() - kFileHeader);
    // Rows are padded to 4 bytes; SDL does not insist on the last row's padding.
    const uint64_t rowBytes = ((uint64_t)w * bits + 31) / 32 * 4;
    return rowBytes * (uint64_t)(h - 1) + ((uint64_t)w * bits + 7) / 8 <= afterHeaders;
}

HRESULT ReadBmp(const std::vector<unsigned char>& bytes, SideLimit limit, Source* source) {
    if (!BmpSizeIsSound(bytes, limit)) return D3DXERR_INVALIDDATA;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
    SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!loaded) return D3DXERR_INVALIDDATA;
    const int bits = loaded->format->BitsPerPixel;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(loaded);
        return D3DXERR_INVALIDDATA;
    }
    D3DFORMAT fileFormat = D3DFMT_X8R8G8B8;
    if (bits <= 8) fileFormat = D3DFMT_P8;
    if (bits == 16) fileFormat = loaded->format->Gmask == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
    if (bits == 24) fileFormat = D3DFMT_R8G8B8;
    SDL_FreeSurface(loaded);

    const UINT w = (UINT)argb->w, h = (UINT)argb->h;
    std::vector<uint8_t> level((size_t)w * h * 4);
    for (UINT y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + (size_t)y * argb->pitch;
        for (UINT x = 0; x < w; ++x) {
            uint32_t c;
            std::memcpy(&c, row + x * 4, 4);
            c |= 0xFF000000u;  // bitmaps are opaque
            std::memcpy(&level[((size_t)y * w + x) * 4], &c, 4);
        }
    }
    SDL_FreeSurface(argb);
    source->info = {w, h, 1, 1, fileFormat, D3DRTYPE_TEXTURE, D3DXIFF_BMP};
    source->dataFormat = D3DFMT_X8R8G8B8;
    source->levels.push_back(std::move(level));
    return D3D_OK;
}

HRESULT ReadSource(const char* srcFile, SideLimit limit, Source* source) {
    std::vector<unsigned char> bytes;
    if (!ReadGameFile(srcFile, &bytes)) return D3DXERR_INVALIDDATA;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0) {
        DdsImage dds;
        const HRESULT hr = ReadDds(bytes.data(), bytes.size(), &dds);
        if (FAILED(hr)) return hr;
        source->info = {dds.width, dds.height, 1, (UINT)dds.levels.size(), dds.format, D3DRTYPE_TEXTURE, D3DXIFF_DDS};
        source->dataFormat = dds.format;
        source->levels = std::move(dds.levels);
        return D3D_OK;
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ReadBmp(bytes, limit, source);
    return D3DXERR_INVALIDDATA;
}

// Halves the side once per level, rounding down but never below 1: 5 gives 5, 2, 1, 1.
UINT LevelSide(UINT side, UINT level) { return std::max(1u, side >> level); }

// Counts the levels down to 1 x 1. The longer side decides, so 256 x 64 has 9.
UINT FullChain(UINT w, UINT h) {
    UINT levels = 1;
    for (UINT s = std::max(w, h); s > 1; s /= 2) ++levels;
    return levels;
}

// 100 gives 128, and 64 stays 64. The upper limit stops the shift from wrapping p to zero, which
// would make the loop endless.
UINT PowerOfTwoAtLeast(UINT n) {
    UINT p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }

// What the device is asked for, worked out from the request, the file and the device.
struct Plan {
    UINT width, height, levels;
    D3DFORMAT format;
};

// Settles the format first, then the size, then the number of levels, because the length of the
// chain depends on the final size.
HRESULT MakePlan(IDirect3DDevice8* device, const Source& source, UINT width, UINT height, UINT mipLevels,
                 DWORD usage, D3DFORMAT format, D3DCOLOR colorKey, Plan* plan) {
    D3DCAPS8 caps{};
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};
    IDirect3D8* d3d = nullptr;
    // GetDirect3D comes last, so a failure in an earlier call leaves no reference to release.
    if (FAILED(device->GetDeviceCaps(&caps)) || FAILED(device->GetCreationParameters(&creation)) ||
        FAILED(device->GetDisplayMode(&mode)) || FAILED(device->GetDirect3D(&d3d)) || !d3d)
        return D3DERR_INVALIDCALL;

    // D3DX_DEFAULT may come in as the format; it is compared as a number.
    uint32_t rawFormat;
    std::memcpy(&rawFormat, &format, sizeof rawFormat);
    D3DFORMAT wanted = format;
    if (rawFormat == D3DFMT_UNKNOWN || rawFormat == D3DX_DEFAULT) {
        wanted = source.info.Format;
        // A colour key needs alpha to show, but a format that the caller named is not changed for
        // it.
        if (colorKey != 0) wanted = WithAlpha(wanted);
    }
    plan->format = NearestAccepted(wanted, [&](D3DFORMAT f) {
        return IsKnownFormat(f) && SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType,
                                                                     mode.Format, usage, D3DRTYPE_TEXTURE, f));
    });
    d3d->Release();
    if (plan->format == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;

    UINT w = IsDefault(width) ? source.info.Width : width;
    UINT h = IsDefault(height) ? source.info.Height : height;
    // The order matters: 100 x 60 becomes 128 x 64, then 128 x 128 for a square-only device. The
    // device's maximum is applied last, and a maximum of 0 is taken as no limit.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        w = PowerOfTwoAtLeast(w);
        h = PowerOfTwoAtLeast(h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
    plan->width = w;
    plan->height = h;
    const UINT full = FullChain(w, h);
    // A request for more levels than the size allows is cut to the full chain.
    plan->levels = IsDefault(mipLevels) ? full : std::min(mipLevels, full);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) plan->levels = 1;
    return D3D_OK;
}

// Turns texels equal to the key into transparent black. All 32 bits are compared, alpha included,
// so the key 0xFFFF00FF does not match 0x80FF00FF. A key of 0 means that there is none.
void ApplyColourKey(Image* image, D3DCOLOR colorKey) {
    if (colorKey == 0) return;
    for (uint32_t& t : image->texels)
        if (t == colorKey) t = 0;
}

// Locks one level, lets fill write it and unlocks it again. fill receives the pitch and must step
// by it from row to row.
HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, D3DFORMAT format, UINT w,
                   const std::function<void(uint8_t*, size_t)>& fill) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    // A pitch shorter than a row would make the rows overlap and the last one run past the end.
    // The level is unlocked before giving up, since the lock itself succeeded.
    if (!locked.pBits || locked.Pitch < (INT)RowBytes(format, w)) {
        texture->UnlockRect(level);
        return D3DERR_INVALIDCALL;
    }
    fill(static_cast<uint8_t*>(locked.pBits), (size_t)locked.Pitch);
    return texture->UnlockRect(level);
}

// Each level comes from one of three places: the file's bytes as they are, a decoded file level,
// or a reduction of the level above. Stops at the first level that fails.
HRESULT Fill(IDirect3DTexture8* texture, const Source& source, const Plan& plan, DWORD filter, DWORD mipFilter,
             D3DCOLOR colorKey) {
    // After a resize the file's smaller levels no longer match in size, so just its top level is
    // used and the rest are generated.
    const bool resized = plan.width != source.info.Width || plan.height != source.info.Height;
    Image previous;  // the last level written, as ARGB; empty when not decoded yet
    auto decodeFileLevel = [&](UINT i) {
        const UINT w = LevelSide(source.info.Width, i), h = LevelSide(source.info.Height, i);
        Image image = Decode(source.dataFormat, source.levels[i].data(), (size_t)RowBytes(source.dataFormat, w), w, h);
        ApplyColourKey(&image, colorKey);
        return image;
    };
    for (UINT i = 0; i < plan.levels; ++i) {
        const UINT w = LevelSide(plan.width, i), h = LevelSide(plan.height, i);
        const bool fromFile = !resized && i < source.levels.size();
        HRESULT hr;
        // Copying is possible only when nothing has to change; a colour key forces decoding
        // because it must look at the texels.
        if (fromFile && source.dataFormat == plan.format && colorKey == 0) {
            // The file's own texels, row by row into the device's pitch.
            const std::vector<uint8_t>& data = source.levels[i];
            // Counted through RowBytes and RowCount rather than from w and h directly, as the
            // compressed formats store rows of blocks.
            const size_t rowBytes = (size_t)RowBytes(plan.format, w), rows = (size_t)RowCount(plan.format, h);
            hr = WriteLevel(texture, i, plan.format, w, [&](uint8_t* bits, size_t pitch) {
                for (size_t r = 0; r < rows; ++r) std::memcpy(bits + r * pitch, &data[r * rowBytes], rowBytes);
            });
            // Marks that the level above is not decoded. If a file has two levels and four are
            // planned, level 2 finds this empty and decodes file level 1, and level 3 then reduces
            // level 2.
            previous = Image();
        } else {
            Image image;
            if (fromFile) {
                image = decodeFileLevel(i);
            } else if (i == 0) {
                image = Resample(decodeFileLevel(0), w, h, filter);
            } else {
                if (previous.texels.empty()) previous = decodeFileLevel(i - 1);
                // The low byte of mipFilter holds the filter kind. Point sampling is honoured; any
                // other value, D3DX_DEFAULT included, goes to HalfSize.
                image = (mipFilter & 0xFF) == D3DX_FILTER_POINT ? Resample(previous, w, h, D3DX_FILTER_POINT)
                                                                 : HalfSize(previous);
            }
            hr = WriteLevel(texture, i, plan.format, w,
                            [&](uint8_t* bits, size_t pitch) { Encode(image, plan.format, bits, pitch); });
            // The next level is made from this ARGB image and not from the encoded texels, so the
            // loss of a low-depth format does not build up down the chain.
            previous = std::move(image);
        }
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(const char* srcFile, D3DXIMAGE_INFO* srcInfo) {
    if (!srcFile || !srcInfo) return D3DERR_INVALIDCALL;
    Source source;
    const HRESULT hr = ReadSource(srcFile, kSidesWithoutDevice, &source);
    if (SUCCEEDED(hr)) *srcInfo = source.info;
    return hr;
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* /*palette: no palettised textures are made*/,
                                     IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !srcFile) return D3DERR_INVALIDCALL;
    Source source;
    HRESULT hr = ReadSource(srcFile, DeviceSides(device), &source);
    if (FAILED(hr)) return hr;
    Plan plan{};
    hr = MakePlan(device, source, width, height, mipLevels, usage, format, colorKey, &plan);
    if (FAILED(hr)) return hr;
    IDirect3DTexture8* made = nullptr;
    hr = device->CreateTexture(plan.width, plan.height, plan.levels, usage, plan.format, pool, &made);
    if (FAILED(hr)) return hr;
    if (made->GetLevelCount() < plan.levels) plan.levels = made->GetLevelCount();
    hr = Fill(made, source, plan, filter, mipFilter, colorKey);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    if (srcInfo) *srcInfo = source.info;
    *texture = made;
    return D3D_OK;
}

// Takes size and format from the file, asks for a full chain of levels and uses no colour key.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* srcFile, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
