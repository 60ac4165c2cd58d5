// What the DirectSound objects share: the lock that guards every buffer's
// state against the audio thread, the buffers that are mixed, the master
// volume and the listener.
#pragma once

#include "platform/dsound.h"
#include "platform/mixer/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::dsound {

class SoundBuffer;

// The mixer's output: float samples, two channels, at this rate.
constexpr int kOutputRate = mixer::kOutputRate;
constexpr int kOutputChannels = mixer::kOutputChannels;

// Current and pending (deferred) settings of one kind of record.
template <class Record>
struct Deferred {
    Record current{};
    Record pending{};
    bool dirty = false;
    template <class Change>
    void Apply(DWORD apply, Change change) {
        change(pending);
        if (apply == DS3D_IMMEDIATE) change(current);
        else dirty = true;
    }
    void Commit() {
        if (dirty) current = pending;
        dirty = false;
    }
};

struct SoundCore {
    std::recursive_mutex mutex;
    DWORD cooperativeLevel = 0;  // 0 until set
    LONG masterVolume = 0;
    bool primaryPlaying = false;
    WAVEFORMATEX primaryFormat{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    Deferred<DS3DLISTENER> listener;
    std::vector<SoundBuffer*> buffers;  // secondary buffers, mixed in this order
    DWORD splitLocks = 0;               // test hook: first region's size, 0 = whole

    // Adds `frames` stereo frames of the playing buffers to `out` and moves
    // them on. Takes the lock.
    void Mix(float* out, int frames);
};
using CorePtr = std::shared_ptr<SoundCore>;

// Hundredths of a decibel as an amplitude factor; the minimum is silence.
float VolumeGain(LONG hundredthsOfDb);
// The problem with a PCM format (S_OK when the mixer can play it).
HRESULT CheckPcmFormat(const WAVEFORMATEX* format);

}  // namespace platform::dsound
