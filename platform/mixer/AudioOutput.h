// The one audio output that sound and music share: SDL2_mixer's device,
// 44100 Hz float stereo, opened on first use. Music plays on its music
// channel; the sound device's buffers are mixed in after it (SDL2_mixer's
// post-mix step), so one device serves both, as drivers that allow a single
// open device (SDL's dummy driver among them) require.
#pragma once

#include <functional>

namespace platform::mixer {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// False when there is no audio output. Each success needs a ReleaseOutput.
bool AcquireOutput();
// The output closes once no user is left and COM is not up.
void ReleaseOutput();
// While COM is up the output stays open between users, so that a new track
// or device does not reopen it.
void HoldOutput(bool hold);

// The function that adds the sound device's mix to the output (null: none):
// called on the audio thread with the output's float samples.
using SoundMix = void (*)(void* context, float* samples, int frames);
void SetSoundMix(SoundMix mix, void* context);

// Called by SDL2_mixer when the music channel's track ends (or is halted).
void SetMusicFinished(void (*finished)());

bool OutputOpen();

}  // namespace platform::mixer
