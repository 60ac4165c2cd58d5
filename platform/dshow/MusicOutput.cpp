// SDL2_mixer's one music channel: who holds it, halts of our own, and the
// end of a track reported as the holder's completion.
#include "platform/mixer/AudioOutput.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/MusicOutput.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <thread>

namespace platform::dshow {

MusicChannel& Channel() {
    static MusicChannel channel;
    return channel;
}

void HaltQuietly() {
    {
        std::lock_guard<std::mutex> lock(Channel().mutex);
        Channel().expectedHalt = true;
        Channel().owner = nullptr;
    }
    // Outside the channel's lock: the hook that this halt may call takes it.
    Mix_HaltMusic();
    std::lock_guard<std::mutex> lock(Channel().mutex);
    Channel().expectedHalt = false;
}

void ReportTrackFinished() {
    HWND window = nullptr;
    UINT message = 0;
    LPARAM instance = 0;
    {
        std::lock_guard<std::mutex> lock(Channel().mutex);
        if (Channel().expectedHalt || !Channel().owner) return;
        if (!Channel().owner->QueueCompletion(&window, &message, &instance)) return;
    }
    // PostMessage is safe from any thread; the game handles it on its own.
    if (window) PostMessage(window, message, 0, instance);
}

}  // namespace platform::dshow

namespace platform::testing {

void FinishMusic() {
    {
        if (!mixer::OutputOpen()) return;
    }
    dshow::FilterGraph* owner;
    {
        std::lock_guard<std::mutex> lock(dshow::Channel().mutex);
        owner = dshow::Channel().owner;
        dshow::Channel().expectedHalt = true;
    }
    if (!owner) {
        std::lock_guard<std::mutex> lock(dshow::Channel().mutex);
        dshow::Channel().expectedHalt = false;
        return;
    }
    Mix_HaltMusic();
    {
        std::lock_guard<std::mutex> lock(dshow::Channel().mutex);
        dshow::Channel().expectedHalt = false;
    }
    std::thread(dshow::ReportTrackFinished).join();
}

namespace {
bool MixerOpen() { return mixer::OutputOpen(); }
}  // namespace

int MusicMixerVolume() { return MixerOpen() ? Mix_VolumeMusic(-1) : 0; }
bool MusicMixerPlaying() { return MixerOpen() && Mix_PlayingMusic() && !Mix_PausedMusic(); }
bool MusicMixerPaused() { return MixerOpen() && Mix_PlayingMusic() && Mix_PausedMusic(); }

}  // namespace platform::testing
