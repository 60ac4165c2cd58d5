// Saved games and mission start files: the bytes become the session's saved
// game and a mission state loads it as the loader thread would (GUI, view,
// camera, level with its map, players, objects and paths, goals from the
// campaign), on the null renderer. What loads is stepped for a second of game
// time, drawn and saved again; a refused file must leave nothing behind.
#include "game/GameStateInGame.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/XmlInput.h"

#include <filesystem>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("fuzz.sav", data, size);
    static bool keys[256];
    GameState::TheGameSession.savedGameFile = "fuzz.sav";
    GameStateInGame state(keys, fuzzsupport::D3D(), nullptr, nullptr, nullptr, nullptr);
    state.LoadStart();
    if (!state.LoadContinue()) {
        if (state.level || state.camera || state.GUI || state.view) __builtin_trap();  // a half-built mission
        return 0;
    }
    state.LoadComplete();
    state.Begin();
    for (int i = 0; i < 10; ++i) {
        state.Update(0.1f);
        state.Render();
    }
    state.OnSave(0);
    std::error_code ignored;
    std::filesystem::remove_all("save", ignored);
    return 0;
}
