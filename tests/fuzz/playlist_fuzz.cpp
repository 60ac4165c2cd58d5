// A play list read by the music player, then played, moved on as at a
// track's end, and skipped through.
#include "audio/DirectShow.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    static DirectShow* player = DirectShow::CreateInstance(nullptr, WM_USER);

    fuzzsupport::WriteInput("data\\music\\fuzz.plt", data, size);
    player->LoadPlayList("data\\music\\fuzz.plt");
    player->Play();
    player->SetVolume(-2000);
    player->OnEvent();
    player->SkipNext();
    player->SkipPrevious();
    player->GetPlayState();
    player->EmptyPlayList();
    return 0;
}
