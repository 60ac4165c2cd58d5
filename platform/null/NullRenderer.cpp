/*
 * Implements the renderer interface without a GPU. Clear writes colour into an in-memory ARGB
 * buffer and ReadBack copies it out, while Draw and Present succeed without touching it.
 */
#include "platform/null/NullRenderer.h"

namespace platform::null {

namespace {

class NullRenderer final : public d3d8::Renderer {
public:
    // Formats other than A8R8G8B8 count as opaque, so pixels start at alpha 0xFF. The buffer's
    // initialiser uses width, height and opaque, which must stay declared before it.
    explicit NullRenderer(const D3DPRESENT_PARAMETERS& pp)
        : width(pp.BackBufferWidth), height(pp.BackBufferHeight), opaque(pp.BackBufferFormat != D3DFMT_A8R8G8B8),
          pixels(size_t(width) * height, opaque ? 0xFF000000u : 0u) {}

    HRESULT Clear(const d3d8::DeviceState&, const std::vector<RECT>& rects, DWORD flags, D3DCOLOR colour, float,
                  DWORD) override {
        if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
        const uint32_t value = opaque ? (colour | 0xFF000000u) : colour;
        // Rectangles must already lie within the buffer, since nothing is clipped here; an empty
        // list clears nothing.
        for (const RECT& r : rects)
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) pixels[size_t(y) * width + size_t(x)] = value;
        return D3D_OK;
    }
    HRESULT Draw(const d3d8::DeviceState&, const d3d8::DrawCall&) override { return D3D_OK; }
    HRESULT Present(const RECT*, const RECT*) override { return D3D_OK; }
    bool ReadBack(std::vector<uint32_t>* out, UINT* w, UINT* h) override {
        if (out) *out = pixels;
        if (w) *w = width;
        if (h) *h = height;
        return true;
    }
    // No per-texture resources are held, so there is nothing to release.
    bool ResourcesReleased(const std::vector<uint64_t>&) override { return true; }

private:
    UINT width, height;
    bool opaque;
    std::vector<uint32_t> pixels;
};

}  // namespace

std::unique_ptr<d3d8::Renderer> CreateRenderer(const D3DPRESENT_PARAMETERS& present) {
    return std::make_unique<NullRenderer>(present);
}

}  // namespace platform::null
