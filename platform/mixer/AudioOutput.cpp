/*
 * Counts users of one shared SDL2_mixer device: the first acquire opens it, and it closes when the
 * count is zero and no hold is set. The device's callbacks are fixed hooks that look up the
 * currently registered functions, so these can be set before opening and survive a reopening.
 */
#include "platform/mixer/AudioOutput.h"
#include "platform/com/audio_internal.h"
#include "platform/internal.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

namespace platform::mixer {

namespace {
std::mutex outputMutex;
int users = 0;
bool held = false;
bool open = false;
bool failureReported = false;  // a machine without sound says so once, not at every track

void ReportFailure(const char* error) {
    if (!failureReported) internal::ReportToStderr("audio", error);
    failureReported = true;
}

// Guarded apart from the output, since the audio thread reads them.
std::mutex mixMutex;
SoundMix soundMix = nullptr;
void* soundContext = nullptr;
void (*musicFinished)() = nullptr;

// Holding the lock during the call means that once SetSoundMix returns, the previous function is
// no longer running and its context can go. The length is in bytes: 8192 / (4 * 2) gives 1024
// frames.
void PostMix(void*, Uint8* stream, int length) {
    std::lock_guard<std::mutex> lock(mixMutex);
    if (soundMix) soundMix(soundContext, reinterpret_cast<float*>(stream), length / int(sizeof(float) * kOutputChannels));
}

void MusicFinishedHook() {
    void (*finished)();
    {
        // Copied and called unlocked, so the callback may itself call SetMusicFinished or
        // SetSoundMix without deadlocking.
        std::lock_guard<std::mutex> lock(mixMutex);
        finished = musicFinished;
    }
    if (finished) finished();
}

// The caller holds outputMutex. Unhooking comes before the halt, which would otherwise report the
// track as finished.
void CloseIfUnused() {
    if (!open || users > 0 || held) return;
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
}
}  // namespace

bool AcquireOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    if (!open) {
        if (internal::InjectedFailure("AudioOutput")) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ReportFailure(SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        // No changes allowed: SDL converts for the hardware, so the mix keeps this format.
        if (Mix_OpenAudioDevice(kOutputRate, AUDIO_F32SYS, kOutputChannels, 1024, nullptr, 0) != 0) {
            ReportFailure(Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_HookMusicFinished(MusicFinishedHook);
        Mix_SetPostMix(PostMix, nullptr);
        open = true;
    }
    // Failures return before this, so they need no release and the next call tries again.
    ++users;
    return true;
}

void ReleaseOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    if (users > 0) --users;
    CloseIfUnused();
}

// A hold never opens the device; dropping it closes an output without users.
void HoldOutput(bool hold) {
    std::lock_guard<std::mutex> lock(outputMutex);
    held = hold;
    CloseIfUnused();
}

void SetSoundMix(SoundMix mix, void* context) {
    std::lock_guard<std::mutex> lock(mixMutex);
    soundMix = mix;
    soundContext = context;
}

void SetMusicFinished(void (*finished)()) {
    std::lock_guard<std::mutex> lock(mixMutex);
    musicFinished = finished;
}

bool OutputOpen() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return open;
}

}  // namespace platform::mixer
