// The sound device: a reference-counted singleton over the DirectSound 8
// device with its primary buffer (playing, looping, while the device lives)
// and, with 3D, its listener. A device that could not be made leaves the
// instance without one; every call then does nothing.
#pragma once

#include "platform/dsound.h"

class DirectSound {
public:
    // The one instance, made on first call with these settings; later calls
    // count one more holder and ignore their arguments.
    static DirectSound* CreateInstance(HWND window, int samplesPerSecond, int channels, int bits, bool use3D);
    // One holder less; the last releases the device and deletes the instance.
    static void Release();

    // Listener settings: immediate, or deferred until UpdateListenerParameters.
    void SetPos(float x, float y, float z, bool immediate);
    void SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ, bool immediate);
    void SetVel(float x, float y, float z, bool immediate);
    void SetDistanceScale(float factor, bool immediate);
    void SetDopplerFactor(float factor, bool immediate);
    void SetRolloffFactor(float factor, bool immediate);
    void UpdateListenerParameters();

    // The primary buffer's volume (hundredths of a decibel) and frequency.
    void SetVolume(int volume);
    void SetFrequency(int frequency);

    // Null when the device could not be made.
    IDirectSound8* GetDevice() const { return device; }
    const DS3DLISTENER& ListenerParameters() const { return listenerParameters; }

    static DirectSound* mActiveObject;
    static int mCount;

private:
    DirectSound(HWND window, int samplesPerSecond, int channels, int bits, bool use3D);
    ~DirectSound();
    void Initialise(HWND window, int samplesPerSecond, int channels, int bits, bool use3D);
    // Releases each interface once and clears it.
    void ReleaseInterfaces();

    IDirectSound8* device = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener8* listener = nullptr;
    DS3DLISTENER listenerParameters{};
    bool comStarted = false;
};
