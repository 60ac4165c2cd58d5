// Feeds bytes to the sound manager as a WAV file, then makes buffers of what
// loaded and gives them back.
#include "audio/DirectSoundManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HWND window = reinterpret_cast<HWND>(uintptr_t(1));  // the cooperative level only needs a handle
    // Holds the sound device between inputs, so each manager below only counts a holder.
    static DirectSoundManager* keeper = new DirectSoundManager(window, 22050, 2, 8, true);
    (void)keeper;

    const char* name = "fuzz-input.wav";
    if (FILE* file = fopen(name, "wb")) {
        fwrite(data, 1, size, file);
        fclose(file);
    }
    DirectSoundManager manager(window, 22050, 2, 8, true);
    if (manager.LoadWaveFileToMemory(name, "sound") == 1) {
        DirectSoundBuffer* plain = nullptr;
        DirectSound3DBuffer* positioned = nullptr;
        manager.AllocateSoundBuffer("sound", &plain);
        manager.Allocate3DSoundBuffer("sound", &positioned);
        manager.SetVolume(-1000);
        if (plain) {
            plain->GetBuffer()->Play(0, 0, 0);
            manager.RelinquishSoundBuffer(plain);
        }
        // A positioned buffer left out is freed by the manager's shutdown.
    }
    return 0;
}
