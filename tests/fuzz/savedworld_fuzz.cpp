// The world's part of a saved game: the object table (objects and units) and
// the path finder (paths and path cursors), read child by child as the level
// reads its element, the first thrown text ending the reading; then the world
// is stepped, drawn and written, and cleared for the next input.
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/XmlInput.h"

#include <cstring>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::FuzzWorld& world = fuzzsupport::FuzzWorld::Get();
    if (!world.level) return 0;
    TiXmlDocument doc;
    if (!fuzzsupport::ParseXml(data, size, doc)) return 0;
    TiXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "RTSGameLevel") != 0) return 0;
    try {
        for (TiXmlNode* child = root->FirstChild(); child; child = child->NextSibling()) {
            if (std::strcmp(child->Value(), "RTSGameObjectManager") == 0)
                world.manager->ReadFromXMLFile(child);
            else if (std::strcmp(child->Value(), "PathFinder") == 0)
                world.paths->ReadFromXMLFile(child);
        }
    } catch (const char*) {
        // What the saved-game reader catches: the world keeps what was read before.
    }
    world.Use();
    world.Clear();
    return 0;
}
