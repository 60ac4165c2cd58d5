// One Direct3D resource per adapter (texture, vertex or index buffer, mesh),
// released together with its owner. The owner registers each resource it puts
// in a slot; the container only unregisters what it releases.
#pragma once

#include "engine/Logger.h"

#include <vector>

template <typename T>
class MultiAdapterContainer {
public:
    static constexpr unsigned int ALL_ADAPTERS = 0xFFFFFFFFu;

    explicit MultiAdapterContainer(unsigned int count) : mCount(count) {
        if (mCount == 0) return;
        mElements.assign(mCount, nullptr);
        MemLogger::Add("MultiAdapterContainer.mElements", mElements.data());
    }

    virtual ~MultiAdapterContainer() {
        if (mCount == 0) return;
        Release(ALL_ADAPTERS);
        MemLogger::Remove(mElements.data(), "MultiAdapterContainer.mElements");
    }

    MultiAdapterContainer(const MultiAdapterContainer&) = delete;
    MultiAdapterContainer& operator=(const MultiAdapterContainer&) = delete;

    // Takes over the caller's reference; what the slot held is left alone, so
    // owners release a slot before they fill it again.
    void Set(unsigned int adapter, T* element) {
        if (adapter < mCount) mElements[adapter] = element;
    }

    T* Get(unsigned int adapter) const { return adapter < mCount ? mElements[adapter] : nullptr; }

    // ALL_ADAPTERS releases every slot.
    void Release(unsigned int adapter) {
        if (adapter == ALL_ADAPTERS) {
            for (unsigned int i = 0; i < mCount; ++i) ReleaseSlot(i);
            return;
        }
        if (adapter < mCount) ReleaseSlot(adapter);
    }

    unsigned int GetCount() const { return mCount; }

private:
    void ReleaseSlot(unsigned int adapter) {
        T* element = mElements[adapter];
        if (!element) return;
        MemLogger::Remove(element, "MultiAdapterContainer element");
        element->Release();
        mElements[adapter] = nullptr;
    }

    unsigned int mCount;
    std::vector<T*> mElements;
};
