// What mixing the sound buffers costs on the audio thread: a second of
// output with 32 buffers playing, plain and 3D, through the device's mix.
#include "platform/dsound.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

void MixThirtyTwoBuffers(benchmark::State& state) {
    // The last argument, 0, keeps a driver already set in the environment; the dummy one is only
    // the default.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::testing::SetSoundOutputManual(true);
    IDirectSound8* device = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr))) {
        state.SkipWithError("no audio output");
        return;
    }
    device->SetCooperativeLevel(reinterpret_cast<HWND>(uintptr_t(1)), DSSCL_PRIORITY);
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < 32; ++i) {
        // Odd buffers are mono and 3D, even ones stereo with pan, 16 of each; DirectSound takes 3D
        // control on mono buffers only.
        const bool positioned = i % 2 == 1;
        WAVEFORMATEX f{WAVE_FORMAT_PCM, WORD(positioned ? 1 : 2), 22050, 0, 0, 16, 0};
        // Stereo gives 2 * 2 = 4 bytes a frame and 88200 bytes a second, mono half of both.
        f.nBlockAlign = WORD(f.nChannels * 2);
        f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
        DSBUFFERDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = positioned ? DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME : DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
        d.dwBufferBytes = f.nAvgBytesPerSec;  // one second
        d.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        // A buffer that can't be made is left out, so the "buffers" counter may be below 32.
        if (FAILED(device->CreateSoundBuffer(&d, &b, nullptr))) continue;
        // In hundredths of a decibel: -6 dB, about half the amplitude.
        b->SetVolume(-600);
        // Looping keeps the one-second buffers sounding however many iterations run.
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    for (auto _ : state) benchmark::DoNotOptimize(platform::testing::MixSound(44100));
    state.SetItemsProcessed(state.iterations() * 44100);
    state.counters["buffers"] = double(buffers.size());
    for (IDirectSoundBuffer* b : buffers) b->Release();
    device->Release();
    platform::testing::SetSoundOutputManual(false);
}
BENCHMARK(MixThirtyTwoBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
