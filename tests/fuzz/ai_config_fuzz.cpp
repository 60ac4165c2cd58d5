// The computer opponent's configuration file, read as a saved game names
// it; then the names the opponent asks for are looked up.
#include "tests/fuzz/XmlInput.h"
#include "world/ai/AIFiles.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("data\\ai\\fuzz_config.xml", data, size);
    ai_files::Parameters parameters;
    if (!ai_files::LoadParameters("data\\ai\\fuzz_config.xml", parameters)) return 0;
    size_t total = 0;
    for (const char* name : {"primary_building", "mine", "unit_construction_level1", "unit_level1", ""})
        total += ai_files::GetParameterVal(parameters, name).size();
    for (const auto& [name, value] : parameters) total += name.size() + value.size();
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
