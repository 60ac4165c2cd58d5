/*
 * Opens the DirectSound device, starts its primary buffer in the requested format and, with 3D,
 * fetches the listener from that buffer. The constructor does all this through Initialise, and any
 * failure there releases everything, so the instance lives on with null interfaces. The setters
 * test the interface they need and log only a call that DirectSound refuses. Listener changes
 * either act at once or wait until UpdateListenerParameters commits them together.
 */
#include "audio/DirectSound.h"

#include "audio/CountedInstance.h"
#include "engine/Logger.h"

DirectSound* DirectSound::mActiveObject = nullptr;
int DirectSound::mCount = 0;

namespace {
DWORD Apply(bool immediate) { return immediate ? DS3D_IMMEDIATE : DS3D_DEFERRED; }
}  // namespace

DirectSound* DirectSound::CreateInstance(HWND window, int samplesPerSecond, int channels, int bits, bool use3D) {
    return AcquireCountedInstance(mActiveObject, mCount, [&] {
        return new DirectSound(window, samplesPerSecond, channels, bits, use3D);
    });
}

// The destructor is private, so the delete sits in a lambda inside this member; the shared
// template could not reach it.
void DirectSound::Release() {
    ReleaseCountedInstance(mActiveObject, mCount, [](DirectSound* last) { delete last; });
}

DirectSound::DirectSound(HWND window, int samplesPerSecond, int channels, int bits, bool use3D) {
    comStarted = SUCCEEDED(CoInitialize(nullptr));
    Logger::OutputLine("DirectSound::DirectSound : Initialised COM, creating DirectSound object...");
    Initialise(window, samplesPerSecond, channels, bits, use3D);
    Logger::OutputLine("DirectSound::DirectSound : complete");
}

DirectSound::~DirectSound() {
    // The interfaces must be gone before COM is closed for this thread.
    ReleaseInterfaces();
    if (comStarted) CoUninitialize();
    comStarted = false;
}

// Goes backwards through the order of creation: the listener came from the primary buffer, and
// that came from the device. Initialise also uses it after a failure, when only some of them may
// exist.
void DirectSound::ReleaseInterfaces() {
    if (listener) listener->Release();
    listener = nullptr;
    if (primary) {
        primary->Stop();
        primary->Release();
    }
    primary = nullptr;
    if (device) device->Release();
    device = nullptr;
}

void DirectSound::Initialise(HWND window, int samplesPerSecond, int channels, int bits, bool use3D) {
    device = nullptr;
    primary = nullptr;
    listener = nullptr;
    listenerParameters = DS3DLISTENER{};
    // GetAllParameters needs the size filled in before the call.
    listenerParameters.dwSize = sizeof(DS3DLISTENER);

    const char* failure = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr))) {
        failure = "DirectSound::Initialise : Could not create DirectSound object";
    } else if (FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        failure = "DirectSound::Initialise : Could not set cooperative level";
    } else {
        DSBUFFERDESC description{};
        description.dwSize = sizeof(DSBUFFERDESC);
        // The listener can be had only from a primary buffer made with 3D control. The size and
        // format stay zero, as a primary buffer requires; its format is set further down.
        description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | (use3D ? DSBCAPS_CTRL3D : 0);
        if (FAILED(device->CreateSoundBuffer(&description, &primary, nullptr)))
            failure = "DirectSound::Initialise : Could not create primary buffer";
    }
    // The parameters are read once, here. The setters do not update them, so ListenerParameters
    // keeps giving the values from creation.
    if (!failure && use3D) {
        if (FAILED(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&listener))))
            failure = "DirectSound::Initialise : Could not create 3D Listener";
        else if (FAILED(listener->GetAllParameters(&listenerParameters)))
            failure = "DirectSound::Initialise : Could not get 3D Listener description";
    }
    if (!failure) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = WORD(channels);
        format.nSamplesPerSec = DWORD(samplesPerSecond);
        format.wBitsPerSample = WORD(bits);
        // One frame over all channels: 16 bits and 2 channels give 16 / 8 * 2 = 4 bytes, and at
        // 44100 Hz that makes 176400 bytes a second.
        format.nBlockAlign = WORD(bits / 8 * channels);
        format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
        // SetFormat on the primary buffer needs the priority level set above. Playing it without a
        // break keeps the mixer running between sounds.
        if (FAILED(primary->SetFormat(&format)))
            failure = "DirectSound::Initialise : Could not set playback format";
        else if (FAILED(primary->Play(0, 0, DSBPLAY_LOOPING)))
            failure = "DirectSound::Initialise : Could not start playback for primary buffer";
    }
    // Releasing a half-made device makes GetDevice return null, which is how the sound manager
    // learns of the failure.
    if (failure) {
        Logger::OutputLine(failure);
        ReleaseInterfaces();
        return;
    }
    Logger::OutputLineF("DirectSound::Initialise : Created DirectSound Object %s 3D capabilities. %dHz, %d Channel(s), %dbit",
                        use3D ? "WITH" : "WITHOUT", samplesPerSecond, channels, bits);
}

// Like the other listener setters, this does nothing and logs nothing when the device was made
// without 3D.
void DirectSound::SetPos(float x, float y, float z, bool immediate) {
    if (listener && FAILED(listener->SetPosition(x, y, z, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetPos : error");
}

// The first three values are the front vector, the last three the top vector.
void DirectSound::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, bool immediate) {
    if (listener && FAILED(listener->SetOrientation(fx, fy, fz, tx, ty, tz, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetOrientation : error");
}

// Velocity serves the Doppler effect only; it does not move the listener, so SetPos is still
// needed.
void DirectSound::SetVel(float x, float y, float z, bool immediate) {
    if (listener && FAILED(listener->SetVelocity(x, y, z, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetVel : error");
}

// The factor is the number of metres in one world unit: 0.01 for a world measured in centimetres.
void DirectSound::SetDistanceScale(float factor, bool immediate) {
    if (listener && FAILED(listener->SetDistanceFactor(factor, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetDistanceScale : error");
}

void DirectSound::SetDopplerFactor(float factor, bool immediate) {
    if (listener && FAILED(listener->SetDopplerFactor(factor, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetDopplerFactor : error");
}

void DirectSound::SetRolloffFactor(float factor, bool immediate) {
    if (listener && FAILED(listener->SetRolloffFactor(factor, Apply(immediate))))
        Logger::OutputLine("DirectSound::SetRollOffFactor : error");
}

// Committing several deferred changes together costs one recalculation of the 3D mix instead of
// one for each change.
void DirectSound::UpdateListenerParameters() {
    if (listener && FAILED(listener->CommitDeferredSettings()))
        Logger::OutputLine("DirectSound::UpdateListenerParameters : error");
}

// Tests the primary buffer, not the listener, so it works without 3D too.
void DirectSound::SetVolume(int volume) {
    if (primary && FAILED(primary->SetVolume(volume))) Logger::OutputLine("DirectSound::SetVolume : error");
}

void DirectSound::SetFrequency(int frequency) {
    if (primary && FAILED(primary->SetFrequency(DWORD(frequency)))) Logger::OutputLine("DirectSound::SetFrequency : error");
}
