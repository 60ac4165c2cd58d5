// The one music channel of SDL2_mixer and who holds it: the graph whose
// track is current, and the completion that the audio thread reports for it.
#pragma once

#include "platform/dshow.h"

#include <mutex>

namespace platform::dshow {

class FilterGraph;

struct MusicChannel {
    std::mutex mutex;              // guards owner, expectedHalt and every graph's event queue
    FilterGraph* owner = nullptr;  // the graph whose music SDL2_mixer holds
    bool expectedHalt = false;     // a halt of ours: its finished hook is no completion
};
MusicChannel& Channel();

// Halts whatever plays, without reporting a completion, and forgets the owner.
void HaltQuietly();
// Called by SDL2_mixer's finished hook (audio thread) and by the test hook.
void ReportTrackFinished();

}  // namespace platform::dshow
