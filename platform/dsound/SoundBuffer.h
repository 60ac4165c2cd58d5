// A DirectSound buffer: the primary (format, master volume, the 3D listener)
// or a secondary one (its own memory, frequency, pan, volume, play cursor and
// for 3D buffers the 3D interface). Its reference count is shared with the
// listener or 3D interface it hands out.
#pragma once

#include "platform/dsound/SoundCore.h"

#include <atomic>
#include <vector>

namespace platform::dsound {

class SoundBuffer final : public IDirectSoundBuffer8 {
public:
    SoundBuffer(CorePtr core, const DSBUFFERDESC& description, bool primary);
    ~SoundBuffer() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, DWORD* bytes1, LPVOID* audio2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override;
    HRESULT Restore() override { return DS_OK; }

    // Adds this buffer's sound to `out` for `frames` frames; called under the core's lock.
    void MixInto(float* out, int frames);

private:
    class Listener;
    class Buffer3D;

    bool Has(DWORD control) const { return (flags & control) != 0; }
    // The gain that the 3D settings give, against the listener.
    float DistanceGain() const;

    CorePtr core;
    std::atomic<ULONG> refs{1};
    const bool primary;
    const DWORD flags;
    WAVEFORMATEX format{};
    std::vector<uint8_t> memory;
    DWORD frequency = 0;
    LONG volume = 0;
    LONG pan = 0;
    bool playing = false;
    bool looping = false;
    uint64_t cursor = 0;  // play position in frames, 32.32 fixed point
    Deferred<DS3DBUFFER> settings3D;
    // A split lock's first region, copied into the memory at Unlock.
    std::vector<uint8_t> staging;
    DWORD stagingOffset = 0;
    Listener* listener = nullptr;
    Buffer3D* buffer3D = nullptr;

    friend struct SoundCore;
};

}  // namespace platform::dsound
