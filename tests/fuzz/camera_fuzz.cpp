// The camera's saved-game element (its projection, its pose and the target it
// follows): read into a camera, which then follows its target for a few steps.
#include "engine/Camera.h"
#include "tests/fuzz/XmlInput.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    Camera camera;
    // Twice, so that a second target replaces the first.
    if (!fuzzsupport::ReadElement(data, size, [&](TiXmlNode* node) {
            camera.ReadFromXMLFile(node);
            camera.ReadFromXMLFile(node);
        }))
        return 0;
    for (int step = 0; step < 10; ++step) camera.Update(0.02f);
    TiXmlElement parent("GameState");
    camera.WriteToXMLFile(&parent);
    return 0;
}
