// The DirectSound device: the shared audio output, into which every playing
// secondary buffer is mixed on the audio thread; the cooperative level and
// the buffers' creation with the checks the original makes.
#include "platform/com/audio_internal.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform::dsound {

namespace {

// While this is set the audio thread's callback adds nothing, which leaves MixSound to pull the
// mix at the caller's own pace.
std::atomic<bool> manualOutput{false};
std::mutex lastCoreMutex;
// The core of the newest device. It is weak, so it doesn't keep a core alive; the device and its
// buffers hold the strong references.
std::weak_ptr<SoundCore> lastCore;

void MixOnAudioThread(void* context, float* samples, int frames) {
    if (!manualOutput) static_cast<SoundCore*>(context)->Mix(samples, frames);
}

// DS3DALG_DEFAULT equals GUID_NULL, so a description with a zeroed algorithm field passes here.
bool Is3DAlgorithm(const GUID& g) {
    return g == DS3DALG_DEFAULT || g == DS3DALG_NO_VIRTUALIZATION || g == DS3DALG_HRTF_FULL || g == DS3DALG_HRTF_LIGHT;
}

class SoundDevice final : public IDirectSound8 {
public:
    explicit SoundDevice(CorePtr shared) : core(std::move(shared)) {}
    ~SoundDevice() override {
        // Buffers still held by the game stay valid but are no longer heard.
        {
            // The lock spans the comparison and the reset, so DirectSoundCreate8 on another thread
            // can't install its mix in between. If a newer device has already taken over, its
            // callback must stay.
            std::lock_guard<std::mutex> lock(lastCoreMutex);
            if (lastCore.lock() == core) mixer::SetSoundMix(nullptr, nullptr);
        }
        mixer::ReleaseOutput();
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is copied before the delete, because the member no longer exists afterwards.
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (HRESULT failure = internal::InjectedFailure("IDirectSound8::SetCooperativeLevel")) return failure;
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        core->cooperativeLevel = level;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* d, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        if (!d || d->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        if (HRESULT failure = internal::InjectedFailure("IDirectSound8::CreateSoundBuffer")) return failure;
        const bool is3D = (d->dwFlags & DSBCAPS_CTRL3D) != 0;
        // A buffer without 3D control may name no algorithm other than the null one.
        if (!Is3DAlgorithm(d->guid3DAlgorithm) || (!is3D && d->guid3DAlgorithm != GUID_NULL)) return DSERR_INVALIDPARAM;
        if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // The primary buffer stands for the output itself: its description must carry no size,
            // no format and no frequency control.
            if (d->dwBufferBytes != 0 || d->lpwfxFormat || (d->dwFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_INVALIDPARAM;
            *out = new SoundBuffer(core, *d, true);
            return DS_OK;
        }
        if (!d->lpwfxFormat || d->dwBufferBytes < DSBSIZE_MIN || d->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        if (HRESULT problem = CheckPcmFormat(d->lpwfxFormat)) return problem;
        // A 3D buffer is placed by its position, so it must be mono and can't have a pan control
        // as well.
        if (is3D && (d->lpwfxFormat->nChannels != 1 || (d->dwFlags & DSBCAPS_CTRLPAN))) return DSERR_INVALIDPARAM;
        *out = new SoundBuffer(core, *d, false);
        // The mixer has no head-related filter: such a buffer gets the plain one.
        bool hrtf = d->guid3DAlgorithm == DS3DALG_HRTF_FULL || d->guid3DAlgorithm == DS3DALG_HRTF_LIGHT;
        // DS_NO_VIRTUALIZATION is a success code: the buffer exists, and callers must test with
        // SUCCEEDED rather than compare with DS_OK.
        return is3D && hrtf ? DS_NO_VIRTUALIZATION : DS_OK;
    }

private:
    CorePtr core;
    std::atomic<ULONG> refs{1};
};

}  // namespace

float VolumeGain(LONG hundredthsOfDb) {
    if (hundredthsOfDb <= DSBVOLUME_MIN) return 0.0f;
    if (hundredthsOfDb >= 0) return 1.0f;
    // Amplitude gain is 10^(dB/20), and the input is in hundredths, hence 2000. For example -2000
    // (-20 dB) gives 0.1 and -600 gives about 0.5.
    return std::pow(10.0f, float(hundredthsOfDb) / 2000.0f);
}

HRESULT CheckPcmFormat(const WAVEFORMATEX* f) {
    if (!f) return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2 || (f->wBitsPerSample != 8 && f->wBitsPerSample != 16))
        return DSERR_BADFORMAT;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_BADFORMAT;
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block
    // of 2 * 16 / 8 = 4 bytes and 176400 bytes per second.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    if (f->nAvgBytesPerSec != f->nBlockAlign * f->nSamplesPerSec) return DSERR_INVALIDPARAM;
    return DS_OK;
}

void SoundCore::Mix(float* out, int frames) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (SoundBuffer* buffer : buffers) buffer->MixInto(out, frames);
    // Clamping waits until the buffers are summed, so that loud and opposite samples can still
    // cancel out.
    for (int i = 0; i < frames * kOutputChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform::dsound

using namespace platform::dsound;

HRESULT DirectSoundCreate8(const GUID*, LPDIRECTSOUND8* out, LPUNKNOWN outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (HRESULT failure = platform::internal::InjectedFailure("DirectSoundCreate8")) return failure;
    // The output acquired here is given back in the device's destructor. The earlier checks return
    // before this point, so they have nothing to undo.
    if (!platform::mixer::AcquireOutput()) return DSERR_NODRIVER;
    auto core = std::make_shared<SoundCore>();
    {
        std::lock_guard<std::mutex> lock(lastCoreMutex);
        lastCore = core;
        // The mixer gets a raw pointer, which keeps nothing alive; the destructor therefore
        // withdraws it while the device still holds the core.
        platform::mixer::SetSoundMix(MixOnAudioThread, core.get());
    }
    *out = new SoundDevice(core);
    return DS_OK;
}

namespace platform::testing {

void SetSoundOutputManual(bool manual) { manualOutput = manual; }

std::vector<float> MixSound(int frames) {
    std::shared_ptr<SoundCore> core;
    {
        std::lock_guard<std::mutex> lock(lastCoreMutex);
        core = lastCore.lock();
    }
    // A zero or negative frame count gives an empty result, and without a live core the requested
    // frames stay silent.
    std::vector<float> out(size_t(std::max(frames, 0)) * kOutputChannels, 0.0f);
    if (core && frames > 0) core->Mix(out.data(), frames);
    return out;
}

void SplitSoundLocks(DWORD firstRegionBytes) {
    std::shared_ptr<SoundCore> core;
    {
        std::lock_guard<std::mutex> lock(lastCoreMutex);
        core = lastCore.lock();
    }
    if (!core) return;
    // lastCoreMutex has been released by now, so the two locks are never held together here.
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    core->splitLocks = firstRegionBytes;
}

}  // namespace platform::testing
