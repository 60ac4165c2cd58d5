// The movable-object element of saved games (position, rotation, velocities,
// frozen flag): read into an object, which is then moved for a few steps and
// written again.
#include "engine/Updateable.h"
#include "tests/fuzz/XmlInput.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    Updateable object;
    if (!fuzzsupport::ReadElement(data, size, [&](TiXmlNode* node) { object.ReadFromXMLFile(node); })) return 0;
    for (int step = 0; step < 10; ++step) object.Update(0.02f);
    object.PosRot();
    TiXmlElement parent("Root");
    object.WriteToXMLFile(&parent);
    return 0;
}
