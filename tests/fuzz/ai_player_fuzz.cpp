// The computer opponent's part of a saved game: a starting position (the
// "RTSGameLevel" element with its players and objects) read by a fresh level
// on the generated small map, as a saved game is read; then the world plays
// for a minute of game time with the wall clock running fast, so that every
// thought acts (sites, mines, production, attacks on whatever ids were read),
// and the level's element is written.
#include "platform/testing.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/XmlInput.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

namespace {

// Longer than the opponent's wait between goal actions.
constexpr DWORD kTickPerThought = 10241;
constexpr int kSteps = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    TiXmlDocument doc;
    if (!fuzzsupport::ParseXml(data, size, doc)) return 0;
    TiXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "RTSGameLevel") != 0) return 0;

    DWORD now = 1000;
    platform::testing::SetTickSource([&now] { return now; });
    RTSGameObject::NextObjectID = 1;
    auto level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
    if (level->D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) && level->LoadData() &&
        level->LoadFromFile("small")) {
        bool read = true;
        try {
            level->ReadFromXMLFile(root);
        } catch (const char*) {
            // The saved-game reader keeps what was read before.
        } catch (const std::string&) {
            // The in-game state fails the load: nothing is played.
            read = false;
        }
        for (int step = 0; read && step < kSteps; ++step) {
            if (step % 5 == 0) {
                now += kTickPerThought;
                level->LowFrequencyUpdate();
            }
            level->Update(0.02f);
        }
        if (read) fuzzsupport::WrittenLevel(level.get());
    }
    level.reset();
    platform::testing::SetTickSource(nullptr);
    return 0;
}
