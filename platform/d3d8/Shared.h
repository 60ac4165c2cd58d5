// What a device shares with the resources it made: the device's lock, a way
// back to the device while it lives, and the list of resources gone since the
// renderer last looked (their GPU copies are freed on the drawing thread).
#pragma once

#include "platform/d3d8.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::d3d8 {

struct DeviceShared {
    std::recursive_mutex mutex;
    IDirect3DDevice8* device = nullptr;  // null once the device is gone
    std::vector<uint64_t> released;
    uint64_t nextSerial = 1;
};
using SharedPtr = std::shared_ptr<DeviceShared>;

// The resources' common part: reference count, serial number, priority.
template <class Interface>
class ResourceBase : public Interface {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) {
            SharedPtr keep = shared;
            std::lock_guard<std::recursive_mutex> lock(keep->mutex);
            if (keep->device) keep->released.push_back(serial);
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice8** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        *device = shared->device;
        if (!*device) return D3DERR_INVALIDCALL;
        (*device)->AddRef();
        return D3D_OK;
    }
    DWORD SetPriority(DWORD value) override {
        std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        DWORD old = priority;
        priority = value;
        return old;
    }
    DWORD GetPriority() override {
        std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        return priority;
    }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return type; }

    uint64_t Serial() const { return serial; }
    const SharedPtr& Shared() const { return shared; }

protected:
    ResourceBase(SharedPtr owner, D3DRESOURCETYPE resourceType) : shared(std::move(owner)), type(resourceType) {
        std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        serial = shared->nextSerial++;
    }

    SharedPtr shared;

private:
    std::atomic<ULONG> refs{1};
    uint64_t serial = 0;
    DWORD priority = 0;
    D3DRESOURCETYPE type;
};

}  // namespace platform::d3d8
