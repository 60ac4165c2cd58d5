// Fuzzes the computer opponent's configuration reader with whole files, then
// looks up the names the opponent asks for.
#include "world/ai/AIFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a game path: a relative name in the working directory.
    const char* path = "ai_config_fuzz_input.xml";
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ai_files::Parameters parameters;
    if (ai_files::LoadParameters(path, parameters)) {
        size_t total = 0;
        for (const char* name : {"primary_building", "mine", "unit_construction_level1", "unit_level1", ""})
            total += ai_files::GetParameterVal(parameters, name).size();
        for (const auto& [name, value] : parameters) total += name.size() + value.size();
        if (total == static_cast<size_t>(-1)) std::puts("");
    }
    std::remove(path);
    return 0;
}
