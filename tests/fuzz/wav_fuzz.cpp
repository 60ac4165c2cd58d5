// A WAV file read into the sound manager as a game path, then buffers made of
// what loaded (plain and 3D), played, and given back or left for shutdown.
#include "audio/DirectSoundManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    HWND window = reinterpret_cast<HWND>(uintptr_t(1));  // the cooperative level only needs a handle
    // Holds the sound device between inputs, so each manager below only counts a holder.
    static DirectSoundManager keeper(window, 22050, 2, 8, true);

    fuzzsupport::WriteInput("data\\sounds\\fuzz.wav", data, size);
    DirectSoundManager manager(window, 22050, 2, 8, true);
    if (manager.LoadWaveFileToMemory("data\\sounds\\fuzz.wav", "sound") != 1) return 0;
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
    return 0;
}
