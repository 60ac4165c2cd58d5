// ID3DXBuffer: a reference-counted block of bytes.
#include "platform/d3dx8.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(DWORD size) : bytes_(size) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Keeps the count in a local, because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return (DWORD)bytes_.size(); }

private:
    // Starts at one, the reference that D3DXCreateBuffer hands to its caller.
    std::atomic<ULONG> refs_{1};
    std::vector<BYTE> bytes_;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    // Turns a failed allocation, of the object or its bytes, into an error code.
    try {
        *buffer = new Buffer(numBytes);
    } catch (const std::bad_alloc&) {
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
