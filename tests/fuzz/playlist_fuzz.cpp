// Feeds bytes to the music player as a play list, then plays it, moves on as
// at a track's end and skips through it.
#include "audio/DirectShow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static DirectShow* player = DirectShow::CreateInstance(nullptr, WM_USER);

    const char* name = "fuzz-input.plt";
    if (FILE* file = fopen(name, "wb")) {
        fwrite(data, 1, size, file);
        fclose(file);
    }
    player->LoadPlayList(name);
    player->Play();
    player->SetVolume(-2000);
    player->OnEvent();
    player->SkipNext();
    player->SkipPrevious();
    player->GetPlayState();
    player->EmptyPlayList();
    return 0;
}
