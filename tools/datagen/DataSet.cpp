#include "tools/datagen/DataSet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace datagen {

namespace {
std::vector<NamedGenerator>& Registry() {
    static std::vector<NamedGenerator> registry;
    return registry;
}
}  // namespace

Registration::Registration(const char* name, Generator generator) { Registry().push_back({name, generator}); }

std::vector<NamedGenerator> Generators() {
    auto list = Registry();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return list;
}

std::string Output::PathFor(const std::string& gamePath) const {
    std::string relative = gamePath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::filesystem::path full = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(full.parent_path());
    return full.string();
}

bool Output::WriteBytes(const std::string& gamePath, const std::vector<uint8_t>& bytes) const {
    std::ofstream file(PathFor(gamePath), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool Output::WriteText(const std::string& gamePath, const std::string& text) const {
    std::ofstream file(PathFor(gamePath), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

bool GenerateAll(const std::string& root) {
    Output out(root);
    bool ok = true;
    for (const auto& g : Generators()) {
        if (!g.generator(out)) {
            fprintf(stderr, "datagen: %s failed\n", g.name.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace datagen
